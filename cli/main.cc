#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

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
#include "writer/journal_names.h"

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

// refmill's own help, for --help alone; the usage text above is the first
// version's, kept as its users know it.
static constexpr char HELP[] =
    R"(refmill converts a CCoD export into BibTeX entries or Phys. Rev. items.

Usage: refmill [options] INPUT [OUTPUT]

INPUT is the export (DOS text, code page 850); "-" is standard input.
OUTPUT is the file to write; "-" is standard output, the messages then
going to standard error. Without OUTPUT the text goes to the terminal,
with -M to standard output.

Output form:
  -M       BibTeX for today's styles (plain, apsrev4-2, biblatex): @article,
           keys, spaced initials, month, doi, issn, whole page ranges,
           LaTeX-safe text, protected titles, -w; with -P, for Phys. Rev.
  -B       BibTeX entries (the default)
  -P       Phys. Rev. items, one LaTeX \item per article
  -K       a citation key for every entry (moran1995diffuse)
Fields:
  -k       keywords (BibTeX only)
  -a       abstract: BibTeX note, or abstract with -n; Phys. Rev. paragraph
  -d       address (BibTeX only)
  -n       call the BibTeX abstract field abstract, not note
  -t       leave the title out of Phys. Rev. items
  -p       the whole page range, not only the first page
  -j FILE  journal names from FILE, lines such as PHYS REV D = Phys. Rev. D
Names:
  -,       authors separated by " and", as BibTeX wants them
  -.       no dots after the initials
Text:
  -e       LaTeX-safe text in plain ASCII
  -u       text in UTF-8; with -e, letters in UTF-8, not as commands
Checks:
  -w       a warning for records that lose data (NAME:LINE: what)
  -D       leave out an article already written in this run
  -A FILE  leave out the articles of the .bib FILE, make keys new to it
           (implies -D)
Other:
  -?       the usage text of the first version
  -f NAME, -o NAME  accepted and ignored
  --help   this text;  --version  the version line

Examples:
  refmill -M export.ccod refs.bib       BibTeX for bibtex or biber
  refmill -M -P export.ccod items.tex   \bibitem lines for LaTeX
  refmill -M -u export.ccod > refs.bib  UTF-8 text, to standard output

Exit status: 0 when the run is complete, 1 after an error or -?.
The manual page: man refmill (man -l doc/refmill.1 in the sources).
)";

static constexpr char BIBTEX_HINT[] =
    "Now use your favourite editor or awk skript to find the string\n"
    "\"@ARTICLE{\" after which you write the label of each article.\n";

static constexpr char OPTION_STRING[] = "f:o:PB?pkadt.,nKeuMwj:A:D";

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

[[noreturn]] static void print_usage() {
  put_text(standard_output, USAGE);
  end_run(1);
}

// The refusal of an option that refmill does not know, named as typed.
[[noreturn]] static void refuse_unknown_option(const char* option) {
  fatal("refmill: unknown option ", option,
        "; refmill --help lists the options");
}

// "--help" and "--version" are answered only as the sole argument; anywhere
// else they end the options like "--".
static bool is_sole_argument(int argc, char** argv, const char* word) {
  return argc == 2 && std::strcmp(argv[1], word) == 0;
}

// The name that stands for standard input as the input file and for
// standard output as the output file. A file of that name is "./-".
static bool is_standard_stream(const char* name) {
  return std::strcmp(name, "-") == 0;
}

// The file that name stands for: standard_fd for "-".
static FileIdentity identify(const char* name, int standard_fd) {
  return is_standard_stream(name) ? identify_descriptor(standard_fd)
                                  : identify_file(name);
}

// The element that ended the options by being consumed ("--" and the
// like), or null.
static constinit const char* options_end_element = nullptr;

// Scans the options from the first element, handing each result but the
// end to act; silent unless report. Every scan of one vector finds the same
// options and operands.
template <typename Act>
static void scan_options(int argc, char** argv, bool report, Act act) {
  reset_option_scanner();
  option_error_report = report ? 1 : 0;
  for (int before = option_index;; before = option_index) {
    char letter = next_option(argc, argv, OPTION_STRING);
    if (letter == OPTION_END) {
      if (option_index > before) options_end_element = argv[before];
      return;
    }
    act(letter);
  }
}

// The operands: the input as named, null when not given; the output as
// named, else the console or, under -M, "-" (standard output); and whether
// more follow.
static constinit const char* input_file = nullptr;
static constinit const char* output_file = CONSOLE_DEVICE;
static constinit bool to_console = false;
static constinit bool surplus_operand = false;

// Finds the operands and whether -M is given, in a silent scan before a
// word is written: the message channel depends on them.
static bool find_operands(int argc, char** argv) {
  bool modern = false;
  scan_options(argc, argv, false,
               [&](char letter) { modern = modern || letter == 'M'; });
  int index = option_index;
  if (index < argc) input_file = argv[index++];
  if (index < argc) {
    output_file = argv[index++];
  } else if (modern) {
    output_file = "-";
  } else {
    to_console = true;
  }
  surplus_operand = index < argc;
  return modern;
}

// Standard error when the converted text takes standard output, else
// standard output: every message goes there, the banner and the scanner's
// own lines included.
static int message_channel() {
  return is_standard_stream(output_file) ? STANDARD_ERROR : STANDARD_OUTPUT;
}

// refmill in.ccod out.bib >> in.ccod would append the report of the run to
// the export it reads: refused on the other channel, before the banner, and
// in silence when that one is the input too.
static void refuse_messages_into_input(int channel) {
  if (input_file == nullptr) return;
  FileIdentity input = identify(input_file, STANDARD_INPUT);
  if (!input.regular || !is_same_file(input, identify_descriptor(channel))) {
    return;
  }
  int other = channel == STANDARD_OUTPUT ? STANDARD_ERROR : STANDARD_OUTPUT;
  if (is_same_file(input, identify_descriptor(other))) end_run(1);
  attach_text_output(standard_output, other);
  fatal("Messages would go into the input file ", input_file,
        "; nothing done.");
}

// The first letter that the scanner rejected, as typed ("-" alone while
// there is none): refused under -M.
static constinit char rejected_option[] = "-\0";

// The letters that set or clear a flag of the settings and do nothing else.
static constexpr struct {
  char letter;
  bool Settings::*flag;
  bool value;
} FLAG_OPTIONS[] = {
    {',', &Settings::commas_to_and, true},
    {'.', &Settings::dot_initials, false},
    {'D', &Settings::find_duplicates, true},
    {'K', &Settings::write_keys, true},
    {'M', &Settings::modern_fields, true},
    {'a', &Settings::write_abstract, true},
    {'d', &Settings::write_address, true},
    {'e', &Settings::latex_safe_text, true},
    {'k', &Settings::write_keywords, true},
    {'n', &Settings::use_abstract_label, true},
    {'p', &Settings::first_page_only, false},
    {'t', &Settings::physrev_title, false},
    {'u', &Settings::utf8_text, true},
    {'w', &Settings::warn, true},
};

static void apply_option(char letter) {
  for (const auto& option : FLAG_OPTIONS) {
    if (letter == option.letter) settings.*option.flag = option.value;
  }
  switch (letter) {
    case 0:
      if (rejected_option[1] == '\0') {
        rejected_option[1] = static_cast<char>(option_letter);
      }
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
    case 'P':
      settings.output_format = letter;
      break;
    default:
      // 'j' is read after the checks of the file names (load_journal_tables);
      // 'f' and 'o' only take their argument.
      break;
  }
}

static void apply_options(int argc, char** argv) {
  scan_options(argc, argv, true, apply_option);
  if (!settings.modern_fields) return;
  // A slip such as -m for -M must not pass for a run of what was asked: the
  // scanner's line scrolls away above the count.
  if (rejected_option[1] != '\0') refuse_unknown_option(rejected_option);
  // What -M turns on besides its own fields: the whole page range, keys,
  // LaTeX-safe text and warnings, and for BibTeX the names separated by
  // "and". Phys. Rev. keeps the export's commas.
  settings.first_page_only = false;
  settings.write_keys = true;
  settings.latex_safe_text = true;
  settings.warn = true;
  if (settings.output_format == 'B') settings.commas_to_and = true;
}

// An output file name that begins with "-" is an option typed too late:
// written, it would leave a file named like an option.
static void refuse_option_as_output() {
  if (output_file[0] == '-' && !is_standard_stream(output_file)) {
    fatal("Options go before the file names: ", output_file);
  }
}

// An element such as --modern ends the options; taken for one, it would
// run a conversion other than the one asked for. "--" keeps its meaning.
static void refuse_unknown_long_option() {
  const char* element = options_end_element;
  if (element == nullptr || element[1] != '-' || element[2] == '\0') return;
  if (std::strcmp(element, "--help") == 0) return;
  if (std::strcmp(element, "--version") == 0) return;
  refuse_unknown_option(element);
}

static void open_input() {
  bool opened = is_standard_stream(input_file)
                    ? attach_text_input(input_stream, STANDARD_INPUT)
                    : open_text_input(input_stream, input_file);
  if (!opened) fatal("Cannot open input file ", input_file);
}

// Two names are refused when they reach one file of any kind. Standard
// input and output are refused only when they are one regular file, which
// the run would read while it empties or grows it: a terminal or /dev/null
// on both sides is fine.
static void refuse_same_file() {
  if (to_console) return;
  bool named =
      !is_standard_stream(input_file) && !is_standard_stream(output_file);
  FileIdentity input = identify(input_file, STANDARD_INPUT);
  bool same = (named || input.regular) &&
              is_same_file(input, identify(output_file, STANDARD_OUTPUT));
  // An output that is a bibliography of -A would lose it; standard output
  // appended to it (>>) adds to it, as meant.
  if (!is_standard_stream(output_file)) {
    same = same || is_bibliography(output_file);
  }
  if (same) fatal("Input and output file are the same.\n");
}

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

// Whether the count bytes at bytes hold a line of an export. CRs are
// dropped, as the reader drops them; a line cut off by the end of the bytes
// counts with what it has.
static bool holds_export_line(const char* bytes, std::size_t count) {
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
// an output file whose first 4 KiB hold an export line is left alone.
static void refuse_export_as_output() {
  if (to_console || is_standard_stream(output_file)) return;
  static char probe[4096];
  std::size_t count = read_file_start(output_file, probe, sizeof probe);
  std::string_view start(probe, count);
  if (start.starts_with(BYTE_ORDER_MARK)) {
    start.remove_prefix(BYTE_ORDER_MARK_SIZE);
  }
  if (holds_export_line(start.data(), start.size())) {
    fatal("Output file ", output_file,
          " holds an export; it is not overwritten.");
  }
}

// Reads the start of the input's text into its buffer: up to 64 KiB, a
// Ctrl-Z or the end. Returns how many bytes it holds, 0 after a failing
// read, which the conversion reports. Stops at the first tagged line, so
// that a pipe or a terminal is read no further than it must be.
static std::size_t look_at_input() {
  constexpr std::size_t LOOK_SIZE = 65536;
  std::size_t count = 0;
  std::size_t unread_line = 0;  // The first line not yet looked at.
  while (count < LOOK_SIZE && read_ahead(input_stream)) {
    const char* text = input_stream.data + input_stream.position;
    count = std::min(input_stream.size - input_stream.position, LOOK_SIZE);
    const void* end = std::memchr(text, DOS_END_OF_FILE, count);
    if (end != nullptr) count = static_cast<const char*>(end) - text;
    const void* last = memrchr(text + unread_line, '\n', count - unread_line);
    if (last != nullptr) {
      std::size_t next = static_cast<const char*>(last) - text + 1;
      if (holds_export_line(text + unread_line, next - unread_line)) break;
      unread_line = next;
    }
    if (end != nullptr) break;
  }
  return input_stream.failed ? 0 : count;
}

// A .bib, a RIS file or a text file named as the input would give an empty
// output, the output file emptied, and status 0; so would an export whose
// lines end in CR alone. The export's header alone, white space alone and
// an empty input convert as they are. A line cut by the end of the look
// counts too, once the look has CRs with line feeds.
static void refuse_input_not_an_export() {
  std::size_t count = look_at_input();
  const char* text = input_stream.data + input_stream.position;
  std::string_view look(text, count);
  if (look.find_first_not_of(" \t\n\v\f\r") == look.npos) return;
  if (look.find('\r') != look.npos && look.find('\n') == look.npos) {
    fatal("Input file ", input_file,
          " has CR line ends only: convert them to CR LF or LF.");
  }
  if (holds_export_line(text, count) ||
      look.starts_with("CCoD search export")) {
    return;
  }
  fatal("Input file ", input_file,
        " is not a CCoD export: no tagged line in its first 64 KB.");
}

// The -j tables, found by a silent scan of their own, read in the order
// given, so that a later one wins.
static void load_journal_tables(int argc, char** argv) {
  scan_options(argc, argv, false, [](char letter) {
    if (letter != 'j') return;
    TableLoad load = load_journal_table(option_argument);
    if (load.kind == TableLoad::cannot_open) {
      fatal("Cannot open journal table ", option_argument);
    }
    if (load.kind == TableLoad::bad_line) {
      put_place(option_argument, load.line);
      fatal(": expected \"ABBREVIATION = Form\"\n");
    }
  });
}

static void open_output() {
  if (is_standard_stream(output_file)) {
    attach_text_output(output_stream, STANDARD_OUTPUT);
  } else if (!open_text_output(output_stream, output_file)) {
    fatal("Cannot open output file ", output_file);
  }
}

// The checks come in this order, and all of them before the output is
// opened, which would empty it: a slip on the command line must not cost a
// file.
static void open_streams(int argc, char** argv) {
  if (input_file == nullptr) fatal("Input file not given.\n");
  settings.input_name = input_file;
  refuse_option_as_output();
  refuse_unknown_long_option();
  open_input();
  refuse_input_not_an_export();
  if (surplus_operand) fatal("Too much parameters.\n");
  refuse_same_file();
  refuse_export_as_output();
  load_journal_tables(argc, argv);
  if (!load_bibliographies()) end_run(1);
  open_output();
}

// The console's text, and standard output's on a terminal, get a line end
// when they stop inside a line (after a BibTeX entry's brace), so that the
// summary that follows on the terminal begins on a line of its own. Files
// and pipes get their text exactly as it is.
static void end_terminal_line() {
  bool on_terminal = to_console || (is_standard_stream(output_file) &&
                                    is_terminal(STANDARD_OUTPUT));
  if (on_terminal && ends_inside_line(output_stream)) {
    put_char(output_stream, '\n');
  }
}

// A lost read or write must not end in a summary that reports success.
static void check_streams() {
  if (input_stream.failed) fatal("Cannot read input file ", input_file);
  close_text(input_stream);
  // Closed here, not only at exit: a file system may report a lost write
  // only when the file is closed.
  if (!close_text(output_stream)) {
    fatal("Cannot write output file ", output_file);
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
  bool modern = find_operands(argc, argv);
  int channel = message_channel();
  refuse_messages_into_input(channel);
  attach_text_output(standard_output, channel);
  // -M writes for today's systems: lines end with LF, the messages' too.
  if (modern) use_line_feed_ends(standard_output);
  // --help comes before the banner: its first line says what refmill is.
  if (is_sole_argument(argc, argv, "--help")) {
    put_text(standard_output, HELP);
    end_run(0);
  }
  put_text(standard_output, BANNER);
  if (argc == 1) print_usage();
  if (is_sole_argument(argc, argv, "--version")) end_run(0);
  apply_options(argc, argv);
  open_streams(argc, argv);
  if (modern) use_line_feed_ends(output_stream);
  std::uint64_t item_count = convert_records();
  end_terminal_line();
  check_streams();
  print_summary(item_count);
  end_run(0);
}
