#ifndef REFMILL_CLI_SETTINGS_H_
#define REFMILL_CLI_SETTINGS_H_

namespace refmill {

// The options of the run, set by main in command-line order and turned by
// convert_records() into what the reader and the writers take.
struct Settings {
  char output_format = 'B';         // 'B': BibTeX (-B); 'P': Phys. Rev. (-P).
  bool write_address = false;       // -d: the reader keeps "Address".
  bool write_keywords = false;      // -k: the reader keeps "KeyWords+".
  bool write_abstract = false;      // -a: the reader keeps "Abstract".
  bool use_abstract_label = false;  // -n: BibTeX label "abstract", not "note".
  bool first_page_only = true;      // -p clears: pages cut at their first "-".
  bool commas_to_and = false;       // -,: author commas become " and".
  bool dot_initials = true;         // -. clears: dots after initials.
  bool physrev_title = true;        // -t clears: Phys. Rev. writes the title.
  bool write_keys = false;          // -K: a citation key for every entry.
  bool latex_safe_text = false;     // -e: text that LaTeX and BibTeX take.
  bool utf8_text = false;           // -u: text in UTF-8.
  bool modern_fields = false;       // -M: names, fields and types for today.
  bool warn = false;                // -w: a warning for each loss of data.
  bool find_duplicates = false;     // -D, -A: articles written once only.
  // -A: the bibliographies whose articles count as written, in order.
  static constexpr int MAX_BIBLIOGRAPHIES = 64;
  const char* bibliography_names[MAX_BIBLIOGRAPHIES] = {};
  int bibliography_count = 0;
  const char* input_name = "-";  // The input file as named, for warnings.
};

inline constinit Settings settings;

}  // namespace refmill

#endif  // REFMILL_CLI_SETTINGS_H_
