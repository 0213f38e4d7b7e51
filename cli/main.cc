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
    "refmill converts a CCoD export into BibTeX entries or Phys. Rev. items.\n"
    "\n"
    "Usage: refmill [options] INPUT [OUTPUT]\n"
    "\n"
    "INPUT is the export (DOS text, code page 850); \"-\" is standard input.\n"
    "OUTPUT is the file to write; \"-\" is standard output, the messages then\n"
    "going to standard error. Without OUTPUT the text goes to the terminal,\n"
    "with -M to standard output.\n"
    "\n"
    "Output form:\n"
    "  -M       BibTeX for today's styles (plain, apsrev4-2, biblatex): "
    "@article,\n"
    "           keys, spaced initials, month, doi, issn, whole page ranges,\n"
    "           LaTeX-safe text, protected titles, -w; with -P, for Phys. Rev.\n"
    "  -B       BibTeX entries (the default)\n"
    "  -P       Phys. Rev. items, one LaTeX \\item per article\n"
    "  -K       a citation key for every entry (moran1995diffuse)\n"
    "Fields:\n"
    "  -k       keywords (BibTeX only)\n"
    "  -a       abstract: BibTeX note, or abstract with -n; Phys. Rev. "
    "paragraph\n"
    "  -d       address (BibTeX only)\n"
    "  -n       call the BibTeX abstract field abstract, not note\n"
    "  -t       leave the title out of Phys. Rev. items\n"
    "  -p       the whole page range, not only the first page\n"
    "  -j FILE  journal names from FILE, lines such as PHYS REV D = Phys. Rev. "
    "D\n"
    "Names:\n"
    "  -,       authors separated by \" and\", as BibTeX wants them\n"
    "  -.       no dots after the initials\n"
    "Text:\n"
    "  -e       LaTeX-safe text in plain ASCII\n"
    "  -u       text in UTF-8; with -e, letters in UTF-8, not as commands\n"
    "Checks:\n"
    "  -w       a warning for records that lose data (NAME:LINE: what)\n"
    "  -D       leave out an article already written in this run\n"
    "  -A FILE  leave out the articles of the .bib FILE, make keys new to it\n"
    "           (implies -D)\n"
    "Other:\n"
    "  -?       the usage text of the first version\n"
    "  -f NAME, -o NAME  accepted and ignored\n"
    "  --help   this text;  --version  the version line\n"
    "\n"
    "Examples:\n"
    "  refmill -M export.ccod refs.bib       BibTeX for bibtex or biber\n"
    "  refmill -M -P export.ccod items.tex   \\bibitem lines for LaTeX\n"
    "  refmill -M -u export.ccod > refs.bib  UTF-8 text, to standard output\n"
    "\n"
    "Exit status: 0 when the run is complete, 1 after an error or -?.\n"
    "The manual page: man refmill (man -l doc/refmill.1 in the sources).\n";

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

static void print_banner() { put_text(standard_output, BANNER); }

// The name that stands for standard input as the input file and for
// standard output as the output file. A file of that name is "./-".
static bool is_standard_stream(const char* name) {
  return std::strcmp(name, "-") == 0;
}

// The message channel, found before a word is written: standard error when
// the converted text takes standard output ("-" as the output, or -M with
// none named), the banner and the scanner's own lines included; else
// standard output. The scan that finds the file names prints nothing; the
// scanner then starts afresh for the scan that acts. input_name becomes the
// input operand, or null; modern tells whether -M is given.
static int find_message_channel(int argc, char** argv,
                                const char*& input_name, bool& modern) {
  option_error_report = 0;
  modern = false;
  for (char letter;
       (letter = next_option(argc, argv, OPTION_STRING)) != OPTION_END;) {
    if (letter == 'M') modern = true;
  }
  int input_index = option_index;
  reset_option_scanner();
  input_name = input_index < argc ? argv[input_index] : nullptr;
  bool output_named = input_index + 1 < argc;
  bool text_to_standard_output =
      output_named ? is_standard_stream(argv[input_index + 1]) : modern;
  return text_to_standard_output ? STANDARD_ERROR : STANDARD_OUTPUT;
}

// refmill in.ccod out.bib >> in.ccod would append the report of the run to
// the export it reads: refused on the other channel, before the banner, and
// in silence when that one is the input too.
static void refuse_messages_into_input(const char* input_name, int channel) {
  if (input_name == nullptr) return;
  FileIdentity input = is_standard_stream(input_name)
                           ? identify_descriptor(STANDARD_INPUT)
                           : identify_file(input_name);
  if (!input.regular || !is_same_file(input, identify_descriptor(channel))) {
    return;
  }
  int other = channel == STANDARD_OUTPUT ? STANDARD_ERROR : STANDARD_OUTPUT;
  if (is_same_file(input, identify_descriptor(other))) end_run(1);
  attach_text_output(standard_output, other);
  fatal("Messages would go into the input file ", input_name,
        "; nothing done.");
}

// "--help" and "--version" as the only argument; anywhere else they end the
// options like "--". --help comes before the banner: its first line says
// what refmill is.
static void answer_help(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") != 0) return;
  put_text(standard_output, HELP);
  end_run(0);
}

static void answer_version(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) end_run(0);
}

// The element that ended the options by being consumed ("--" and the like),
// or null.
static constinit const char* options_end_element = nullptr;

// The first letter that the scanner rejected, as typed: refused under -M.
static constinit char rejected_option[] = "-?";
static constinit bool option_rejected = false;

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
    int index_before = option_index;
    char letter = next_option(argc, argv, OPTION_STRING);
    switch (letter) {
      case OPTION_END:
        if (option_index > index_before) {
          options_end_element = argv[index_before];
        }
        if (!settings.modern_fields) return;
        // A slip such as -m for -M must not pass for a run of what was
        // asked: the scanner's line scrolls away above the count.
        if (option_rejected) refuse_unknown_option(rejected_option);
        apply_modern_options();
        return;
      case 0:
        if (!option_rejected) {
          option_rejected = true;
          rejected_option[1] = static_cast<char>(option_letter);
        }
        break;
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
      case 'j':
        // Read after the checks of the file names: load_journal_tables().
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
        // 'f' and 'o' only take their argument.
        break;
    }
  }
}

// The output as named: the output file argument, "-" for standard output
// (-M's choice when none is named), or null for the console.
static constinit const char* output_file = nullptr;

static const char* output_name() {
  return output_file == nullptr ? CONSOLE_DEVICE : output_file;
}

// An output file name that begins with "-" is an option typed too late:
// written, it would leave a file named like an option.
static void refuse_option_as_output() {
  if (output_file == nullptr) return;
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

static void open_input(char** argv) {
  const char* input_name = argv[settings.input_arg_index];
  bool opened = is_standard_stream(input_name)
                    ? attach_text_input(input_stream, STANDARD_INPUT)
                    : open_text_input(input_stream, input_name);
  if (!opened) fatal("Cannot open input file ", input_name);
}

// The bytes of an input's text looked at to tell an export.
constexpr std::size_t INPUT_LOOK_SIZE = 65536;

constexpr char EXPORT_HEADER[] = "CCoD search export";

// Two names are refused when they reach one file of any kind. Standard
// input and output are refused only when they are one regular file, which
// the run would read while it empties or grows it: a terminal or /dev/null
// on both sides is fine.
static void refuse_same_file(char** argv) {
  if (output_file == nullptr) return;
  const char* input_name = argv[settings.input_arg_index];
  const char* output = output_file;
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
// an output file that holds an export is left alone.
static void refuse_export_as_output() {
  if (output_file == nullptr || is_standard_stream(output_file)) return;
  static char probe[EXPORT_PROBE_SIZE];
  std::size_t count = read_file_start(output_file, probe, sizeof probe);
  std::size_t mark =
      count >= BYTE_ORDER_MARK_SIZE &&
              std::memcmp(probe, BYTE_ORDER_MARK, BYTE_ORDER_MARK_SIZE) == 0
          ? BYTE_ORDER_MARK_SIZE
          : 0;
  if (holds_export_line(probe + mark, count - mark)) {
    fatal("Output file ", output_file,
          " holds an export; it is not overwritten.");
  }
}

// What the look at the start of an input found: count bytes of text, up to
// INPUT_LOOK_SIZE, a Ctrl-Z or the end; whether a line ended by a line feed
// is an export's; and where the line not so ended starts.
struct InputLook {
  std::size_t count = 0;
  std::size_t last_line = 0;
  bool tagged = false;
};

// Reads the start of the input into its buffer. Stops at the first tagged
// line, so that a pipe or a terminal is read no further than it must be.
// After a failing read, which the conversion reports, the look is empty.
static InputLook look_at_input() {
  InputLook look;
  while (look.count < INPUT_LOOK_SIZE) {
    if (!read_ahead(input_stream)) {
      if (input_stream.failed) return InputLook{};
      break;
    }
    const char* text = input_stream.data + input_stream.position;
    std::size_t size = input_stream.size - input_stream.position;
    look.count = size < INPUT_LOOK_SIZE ? size : INPUT_LOOK_SIZE;
    const void* end = std::memchr(text, DOS_END_OF_FILE, look.count);
    if (end != nullptr) look.count = static_cast<const char*>(end) - text;
    const char* line = text + look.last_line;
    const void* last = memrchr(line, '\n', look.count - look.last_line);
    if (last != nullptr) {
      std::size_t next = static_cast<const char*>(last) - text + 1;
      look.tagged = holds_export_line(line, next - look.last_line);
      look.last_line = next;
    }
    if (look.tagged || end != nullptr) break;
  }
  return look;
}

// A .bib, a RIS file or a text file named as the input would give an empty
// output, the output file emptied, and status 0; so would an export whose
// lines end in CR alone. The export's header alone, white space alone and
// an empty input convert as they are. The look's last line counts too,
// when it is not cut by the end of the look.
static void refuse_input_not_an_export(const char* input_name) {
  InputLook look = look_at_input();
  if (look.tagged) return;
  const char* text = input_stream.data + input_stream.position;
  std::size_t i = 0;
  while (i < look.count && is_white(text[i])) ++i;
  if (i == look.count) return;
  if (std::memchr(text, '\r', look.count) != nullptr &&
      std::memchr(text, '\n', look.count) == nullptr) {
    fatal("Input file ", input_name,
          " has CR line ends only: convert them to CR LF or LF.");
  }
  std::size_t header = sizeof EXPORT_HEADER - 1;
  if (holds_export_line(text + look.last_line, look.count - look.last_line) ||
      (look.count >= header && std::memcmp(text, EXPORT_HEADER, header) == 0)) {
    return;
  }
  fatal("Input file ", input_name,
        " is not a CCoD export: no tagged line in its first 64 KB.");
}

static void open_output() {
  bool opened;
  if (output_file == nullptr) {
    opened = open_console(output_stream);
  } else if (is_standard_stream(output_file)) {
    attach_text_output(output_stream, STANDARD_OUTPUT);
    opened = true;
  } else {
    opened = open_text_output(output_stream, output_file);
  }
  if (!opened) fatal("Cannot open output file ", output_name());
}

// The -j tables, found by a silent second scan of the options, read in the
// order given, so that a later one wins.
static void load_journal_tables(int argc, char** argv) {
  int operand_index = option_index;
  reset_option_scanner();
  option_error_report = 0;
  for (char letter; (letter = next_option(argc, argv, OPTION_STRING)) !=
                    OPTION_END;) {
    if (letter != 'j') continue;
    const char* name = option_argument;
    TableLoad load = load_journal_table(name);
    if (load.kind == TableLoad::cannot_open) {
      fatal("Cannot open journal table ", name);
    }
    if (load.kind == TableLoad::bad_line) {
      put_text(standard_output, name);
      put_char(standard_output, ':');
      put_number(standard_output, load.line);
      fatal(": expected \"ABBREVIATION = Form\"\n");
    }
  }
  option_index = operand_index;
}

// The checks come in this order, and all of them before the output is
// opened, which would empty it: a slip on the command line must not cost a
// file.
static void open_streams(int argc, char** argv) {
  if (option_index >= argc) fatal("Input file not given.\n");
  settings.input_arg_index = option_index++;
  settings.input_name = argv[settings.input_arg_index];
  if (option_index < argc) settings.output_arg_index = option_index++;
  if (settings.output_arg_index >= 0) {
    output_file = argv[settings.output_arg_index];
  } else if (settings.modern_fields) {
    output_file = "-";
  }

  refuse_option_as_output();
  refuse_unknown_long_option();
  open_input(argv);
  refuse_input_not_an_export(settings.input_name);
  if (option_index != argc) fatal("Too much parameters.\n");
  refuse_same_file(argv);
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
  bool on_terminal =
      output_file == nullptr ||
      (is_standard_stream(output_file) && is_terminal(STANDARD_OUTPUT));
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
    fatal("Cannot write output file ", output_name());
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
  const char* input_name;
  bool modern;
  int channel = find_message_channel(argc, argv, input_name, modern);
  refuse_messages_into_input(input_name, channel);
  attach_text_output(standard_output, channel);
  // -M writes for today's systems: lines end with LF, the messages' too.
  if (modern) use_line_feed_ends(standard_output);
  answer_help(argc, argv);
  print_banner();
  if (argc == 1) print_usage();
  answer_version(argc, argv);
  apply_options(argc, argv);
  open_streams(argc, argv);
  if (settings.modern_fields) use_line_feed_ends(output_stream);
  std::uint64_t item_count = convert_records();
  end_terminal_line();
  check_streams(argv);
  print_summary(item_count);
  end_run(0);
}
