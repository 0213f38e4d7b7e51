#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cli/convert.h"
#include "cli/known_articles.h"
#include "cli/option_scanner.h"
#include "cli/settings.h"
#include "platform/console.h"
#include "platform/dos_text.h"
#include "platform/system.h"
#include "reader/line_reader.h"
#include "reader/record_reader.h"
#include "reader/text.h"

namespace refmill {

static constexpr char BANNER[] =
    "refmill 1.0 (converter of CCoD exports to BibTeX and LaTeX, 2026)\n";

static constexpr char USAGE[] =
    "Usage:  refmill  [options]  input_file  [output_file]\n"
    "Options:-B BibTeX format (default)\n"
    "\t-P Phys. Rev. format\n"
    "\t-p whole page range printed; default: only beginning page\n"
    "\t-k write keywords to BibTeX file\n"
    "\t-a write abstract\n"
    "\t-d write address\n"
    "\t-n abstract's title will be called note\n"
    "\t-t write also the title in Phys. Rev. format\n"
    "\t-, replace commas by \" and\" string in the author list\n"
    "\t-. do not expand first names of the authors\n"
    "Input format required: ASCII, Full, Full + Abstract\n"
    "\t-K write a citation key into every entry\n"
    "\t-e write text that LaTeX and BibTeX take whole (plain ASCII)\n"
    "\t-u write the text in UTF-8; with -e, letters in UTF-8, not as "
    "commands\n"
    "\t-M modern: -p -K -e (and -, for BibTeX), @article, month, doi, issn,\n"
    "\t   names with spaced initials, protected titles, and -w\n"
    "\t-w warn of every record that loses data (NAME:LINE: what)\n"
    "File name -: standard input as input_file; as output_file standard "
    "output,\n"
    "\tand the messages go to standard error\n"
    "refmill --help shows this text, refmill --version the version line\n";

static constexpr char BIBTEX_HINT[] =
    "Now use your favourite editor or awk skript to find the string\n"
    "\"@ARTICLE{\" after which you write the label of each article.\n";

static constexpr char OPTION_STRING[] = "f:o:PB?pkadt.,nKeuMwA:D";

// Every run ends here, completed or not: the converted text first, so that
// it is complete before the summary that reports it is let out. A message
// channel that fails makes the status 1: the report of the run is lost.
[[noreturn]] static void end_run(int status) {
  close_text(output_stream);
  close_text(input_stream);
  if (!flush_text(standard_output)) status = 1;
  std::exit(status);
}

// Ends the run with status 1 after one message line on the message channel:
// message alone when it carries its own line end, else message, name, rest
// (when given) and a line end.
[[noreturn]] static void fatal(const char* message, const char* name = nullptr,
                               const char* rest = nullptr) {
  put_text(standard_output, message);
  if (name != nullptr) {
    put_text(standard_output, name);
    if (rest != nullptr) put_text(standard_output, rest);
    put_char(standard_output, '\n');
  }
  end_run(1);
}

[[noreturn]] static void print_usage(int status = 1) {
  put_text(standard_output, USAGE);
  end_run(status);
}

static void print_banner() { put_text(standard_output, BANNER); }

// The name that stands for standard input as the input file and for
// standard output as the output file. A file of that name is "./-".
static bool is_standard_stream(const char* name) {
  return std::strcmp(name, "-") == 0;
}

// Whether the converted text goes to standard output, found before a word
// is written: the messages then take standard error, the banner and the
// scanner's own lines included. The scan that finds the file names prints
// nothing; the scanner then starts afresh for the scan that acts.
static bool text_to_standard_output(int argc, char** argv) {
  option_error_report = 0;
  while (next_option(argc, argv, OPTION_STRING) != OPTION_END) {
  }
  int output_index = option_index + 1;
  bool to_standard_output =
      output_index < argc && is_standard_stream(argv[output_index]);
  reset_option_scanner();
  return to_standard_output;
}

// "--help" and "--version" as the only argument; anywhere else they end the
// options like any element that begins with "--".
static void answer_long_option(int argc, char** argv) {
  if (argc != 2) return;
  if (std::strcmp(argv[1], "--help") == 0) print_usage(0);
  if (std::strcmp(argv[1], "--version") == 0) end_run(0);
}

// What -M turns on besides its own fields, once all options are read: the
// whole page range, keys, LaTeX-safe text and warnings, and for BibTeX the
// names separated by "and". Phys. Rev. keeps the export's commas.
static void apply_modern_options() {
  settings.first_page_only = false;
  settings.write_keys = true;
  settings.latex_safe_text = true;
  settings.warn = true;
  if (settings.output_format == 'B') settings.commas_to_and = true;
}

static void apply_options(int argc, char** argv) {
  for (;;) {
    char letter = next_option(argc, argv, OPTION_STRING);
    switch (letter) {
      case OPTION_END:
        if (settings.modern_fields) apply_modern_options();
        return;
      case ',':
        settings.commas_to_and = true;
        break;
      case '.':
        settings.dot_initials = false;
        break;
      case '?':
        print_usage();
      case 'A':
        if (settings.bibliography_count == Settings::MAX_BIBLIOGRAPHIES) {
          fatal("Too many bibliographies given with -A.\n");
        }
        settings.bibliography_names[settings.bibliography_count++] =
            option_argument;
        settings.find_duplicates = true;
        break;
      case 'B':
        settings.output_format = 'B';
        break;
      case 'D':
        settings.find_duplicates = true;
        break;
      case 'K':
        settings.write_keys = true;
        break;
      case 'M':
        settings.modern_fields = true;
        break;
      case 'P':
        settings.output_format = 'P';
        break;
      case 'a':
        settings.write_abstract = true;
        break;
      case 'd':
        settings.write_address = true;
        break;
      case 'e':
        settings.latex_safe_text = true;
        break;
      case 'k':
        settings.write_keywords = true;
        break;
      case 'n':
        settings.use_abstract_label = true;
        break;
      case 'p':
        settings.first_page_only = false;
        break;
      case 't':
        settings.physrev_title = false;
        break;
      case 'u':
        settings.utf8_text = true;
        break;
      case 'w':
        settings.warn = true;
        break;
      default:
        // 'f' and 'o' only take their argument; 0 is a rejected option,
        // already reported by the scanner.
        break;
    }
  }
}

static const char* output_name(char** argv) {
  return settings.output_arg_index < 0 ? CONSOLE_DEVICE
                                       : argv[settings.output_arg_index];
}

// An output file name that begins with "-" is an option typed too late:
// written, it would leave a file named like an option.
static void refuse_option_as_output(char** argv) {
  if (settings.output_arg_index < 0) return;
  const char* name = output_name(argv);
  if (name[0] == '-' && !is_standard_stream(name)) {
    fatal("Options go before the file names: ", name);
  }
}

static void open_input(char** argv) {
  const char* input_name = argv[settings.input_arg_index];
  bool opened = is_standard_stream(input_name)
                    ? attach_text_input(input_stream, STANDARD_INPUT)
                    : open_text_input(input_stream, input_name);
  if (!opened) fatal("Cannot open input file ", input_name);
}

// Two names are refused when they reach one file of any kind. Standard
// input and output are refused only when they are one regular file, which
// the run would read while it empties or grows it: a terminal or /dev/null
// on both sides is fine.
static void refuse_same_file(char** argv) {
  if (settings.output_arg_index < 0) return;
  const char* input_name = argv[settings.input_arg_index];
  const char* output = output_name(argv);
  bool same;
  if (!is_standard_stream(input_name) && !is_standard_stream(output)) {
    same = is_same_file(input_stream, output);
  } else {
    FileIdentity input = is_standard_stream(input_name)
                             ? identify_descriptor(STANDARD_INPUT)
                             : identify_file(input_name);
    FileIdentity written = is_standard_stream(output)
                               ? identify_descriptor(STANDARD_OUTPUT)
                               : identify_file(output);
    same = input.regular && is_same_file(input, written);
  }
  // An output that is a bibliography of -A would lose it; standard output
  // appended to it (>>) adds to it, as meant.
  if (!is_standard_stream(output)) same = same || is_bibliography(output);
  if (same) fatal("Input and output file are the same.\n");
}

// The bytes of an existing output file that are read to tell an export.
constexpr std::size_t EXPORT_PROBE_SIZE = 4096;

// Column 11, counted from 0: the space after the tag area.
constexpr std::size_t TAG_END = VALUE_COLUMN - 1;

// The line's tag, columns 2 to 10 with white space dropped as the line
// reader takes it, is a record's (is_record_tag()); the line must reach
// column 11, and hold a space there. A zero byte ends the tag.
static bool is_export_line(const char* line, std::size_t length) {
  if (length <= TAG_END || line[TAG_END] != ' ') return false;
  char tag[TAG_END];
  std::size_t tag_length = 0;
  for (std::size_t i = 1; i < TAG_END; ++i) {
    if (!is_white(line[i])) tag[tag_length++] = line[i];
  }
  tag[tag_length] = '\0';
  return is_record_tag(tag, std::strlen(tag));
}

// Whether the first bytes of a file hold a line of an export. CRs are
// dropped, as the reader drops them; a line cut off by the end of the bytes
// counts with what it has.
static bool holds_export_line(const char* bytes, std::size_t count) {
  if (count >= BYTE_ORDER_MARK_SIZE &&
      std::memcmp(bytes, BYTE_ORDER_MARK, BYTE_ORDER_MARK_SIZE) == 0) {
    bytes += BYTE_ORDER_MARK_SIZE;
    count -= BYTE_ORDER_MARK_SIZE;
  }
  char line[TAG_END + 1];  // Columns 1 to 11 are all that is looked at.
  std::size_t length = 0;
  for (std::size_t i = 0; i <= count; ++i) {
    if (i == count || bytes[i] == '\n') {
      if (is_export_line(line, length)) return true;
      length = 0;
    } else if (bytes[i] != '\r' && length < sizeof line) {
      line[length++] = bytes[i];
    }
  }
  return false;
}

// refmill a.ccod b.ccod, meant for two exports, would empty the second:
// an output file that holds an export is left alone.
static void refuse_export_as_output(char** argv) {
  if (settings.output_arg_index < 0) return;
  const char* name = output_name(argv);
  if (is_standard_stream(name)) return;
  static char probe[EXPORT_PROBE_SIZE];
  std::size_t count = read_file_start(name, probe, sizeof probe);
  if (holds_export_line(probe, count)) {
    fatal("Output file ", name, " holds an export; it is not overwritten.");
  }
}

static void open_output(char** argv) {
  bool opened;
  if (settings.output_arg_index < 0) {
    opened = open_console(output_stream);
  } else if (is_standard_stream(output_name(argv))) {
    attach_text_output(output_stream, STANDARD_OUTPUT);
    opened = true;
  } else {
    opened = open_text_output(output_stream, output_name(argv));
  }
  if (!opened) fatal("Cannot open output file ", output_name(argv));
}

// The checks come in this order, and all of them before the output is
// opened, which would empty it: a slip on the command line must not cost a
// file.
static void open_streams(int argc, char** argv) {
  if (option_index >= argc) fatal("Input file not given.\n");
  settings.input_arg_index = option_index++;
  settings.input_name = argv[settings.input_arg_index];
  if (option_index < argc) settings.output_arg_index = option_index++;

  refuse_option_as_output(argv);
  open_input(argv);
  if (option_index != argc) fatal("Too much parameters.\n");
  refuse_same_file(argv);
  refuse_export_as_output(argv);
  if (!load_bibliographies()) end_run(1);
  open_output(argv);
}

// The console's text, and standard output's on a terminal, get a line end
// when they stop inside a line (after a BibTeX entry's brace), so that the
// summary that follows on the terminal begins on a line of its own. Files
// and pipes get their text exactly as it is.
static void end_terminal_line(char** argv) {
  bool on_terminal =
      settings.output_arg_index < 0 ||
      (is_standard_stream(output_name(argv)) && is_terminal(STANDARD_OUTPUT));
  if (on_terminal && ends_inside_line(output_stream)) {
    put_char(output_stream, '\n');
  }
}

// A lost read or write must not end in a summary that reports success.
static void check_streams(char** argv) {
  if (input_stream.failed) {
    fatal("Cannot read input file ", argv[settings.input_arg_index]);
  }
  close_text(input_stream);
  // Closed here, not only at exit: a file system may report a lost write
  // only when the file is closed.
  if (!close_text(output_stream)) {
    fatal("Cannot write output file ", output_name(argv));
  }
}

static void print_summary(std::uint64_t item_count) {
  put_text(standard_output, "Items proceeded: ");
  put_number(standard_output, item_count);
  if (settings.find_duplicates) {
    put_text(standard_output, " (");
    put_number(standard_output, duplicate_count);
    put_text(standard_output, duplicate_count == 1 ? " duplicate left out)"
                                                   : " duplicates left out)");
  }
  put_char(standard_output, '\n');
  if (settings.output_format == 'B' && !settings.write_keys) {
    put_text(standard_output, BIBTEX_HINT);
  }
}

}  // namespace refmill

// refmill: one export file in, one BibTeX entry or Phys. Rev. item per record
// out.
int main(int argc, char** argv) {
  using namespace refmill;
  reserve_message_descriptors();
  ignore_write_signals();
  if (text_to_standard_output(argc, argv)) {
    attach_text_output(standard_output, STANDARD_ERROR);
  } else {
    open_standard_output();
  }
  print_banner();
  if (argc == 1) print_usage();
  answer_long_option(argc, argv);
  apply_options(argc, argv);
  open_streams(argc, argv);
  std::uint64_t item_count = convert_records();
  end_terminal_line(argv);
  check_streams(argv);
  print_summary(item_count);
  end_run(0);
}
