#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "cli/convert.h"
#include "cli/message_table.h"
#include "cli/option_scanner.h"
#include "cli/option_table.h"
#include "cli/settings.h"
#include "platform/console.h"
#include "platform/system.h"
#include "reader/record_reader.h"
#include "reader/text.h"
#include "writer/journal_names.h"

namespace refmill {

// Every run ends here, the converted text first: it is complete before the
// summary that reports it. A message channel that fails makes the status 1.
[[noreturn]] static void end_run(int status) {
  close_text(output_stream);
  close_text(input_stream);
  if (!flush_text(standard_output)) status = 1;
  std::exit(status);
}

// Ends the run with status 1 after the message line made of parts.
[[noreturn]] static void fatal(std::initializer_list<std::string_view> parts) {
  put_line(parts);
  end_run(1);
}

[[noreturn]] static void print_usage() {
  put_text(standard_output, USAGE);
  end_run(1);
}

[[noreturn]] static void refuse_unknown_option(const char* option) {
  fatal({"refmill: unknown option ", option,
         "; refmill --help lists the options"});
}

// "-" stands for standard input as the input and for standard output as the
// output; a file of that name is "./-".
static bool is_standard_stream(const char* name) {
  return std::strcmp(name, "-") == 0;
}

static FileIdentity identify(const char* name, int standard_fd) {
  return is_standard_stream(name) ? identify_descriptor(standard_fd)
                                  : identify_file(name);
}

// The element that ended the options by being consumed ("--"), or null.
static constinit const char* options_end_element = nullptr;

// Hands each result of a scan from the first element but the end to act.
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

// The operands: the input, null when not given; the output as named, else
// "-" under -M or CONSOLE_DEVICE itself (told by its address); and whether
// more follow.
static constinit const char* input_file = nullptr;
static constinit const char* output_file = CONSOLE_DEVICE;
static constinit bool surplus_operand = false;

// The first letter that the scanner rejected, as typed ("-" alone while
// there is none): refused under -M.
static constinit char rejected_option[] = "-\0";

// Finds the operands and the first rejected letter and sets the flags and
// the output form, in a silent scan before a word is written: the message
// channel depends on -M.
static void find_operands(int argc, char** argv) {
  scan_options(argc, argv, false, [](char letter) {
    for (const auto& option : FLAG_OPTIONS) {
      if (letter == option.letter) settings.*option.flag = option.value;
    }
    if (letter == 'B' || letter == 'P') settings.output_format = letter;
    if (letter == 0 && rejected_option[1] == '\0') {
      rejected_option[1] = static_cast<char>(option_letter);
    }
  });
  int index = option_index;
  if (index < argc) input_file = argv[index++];
  if (index < argc) {
    output_file = argv[index++];
  } else if (settings.modern_fields) {
    output_file = "-";
  }
  surplus_operand = index < argc;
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
  fatal({"Messages would go into the input file ", input_file,
         "; nothing done."});
}

// The letters that act where the scanner's messages are told: -? and -A.
// 'j' is read after the file checks; 'f' and 'o' do nothing.
static void apply_option(char letter) {
  if (letter == '?') print_usage();
  if (letter != 'A') return;
  if (settings.bibliography_count == Settings::MAX_BIBLIOGRAPHIES) {
    fatal({"Too many bibliographies given with -A."});
  }
  settings.bibliography_names[settings.bibliography_count++] = option_argument;
}

static void apply_options(int argc, char** argv) {
  scan_options(argc, argv, true, apply_option);
  if (!settings.modern_fields) return;
  // A slip such as -m for -M must not pass for a run of what was asked: the
  // scanner's line scrolls away above the count.
  if (rejected_option[1] != '\0') refuse_unknown_option(rejected_option);
  // Phys. Rev. keeps the export's commas.
  if (settings.output_format == 'B') settings.commas_to_and = true;
}

// An output file named like an option is an option typed too late; an
// element such as --modern would run another conversion than the one asked.
static void refuse_misplaced_options() {
  if (output_file[0] == '-' && !is_standard_stream(output_file)) {
    fatal({"Options go before the file names: ", output_file});
  }
  const char* element = options_end_element;
  if (element == nullptr || element[1] != '-' || element[2] == '\0') return;
  std::string_view name = element;
  if (name != "--help" && name != "--version") refuse_unknown_option(element);
}

// Whether bytes hold a line of an export: a record's tag in columns 2 to
// 10, white space dropped as the reader drops it and a zero byte ending it,
// and a space in column 11. CRs are dropped too; a line cut off by the end
// of the bytes counts as it is.
static bool holds_export_line(std::string_view bytes) {
  constexpr std::size_t TAG_END = VALUE_COLUMN - 1;
  char line[VALUE_COLUMN];  // Columns 1 to 11 are all that is looked at.
  std::size_t length = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\n') {
      if (bytes[i] != '\r' && length < sizeof line) line[length++] = bytes[i];
      continue;
    }
    if (length == sizeof line && line[TAG_END] == ' ') {
      std::size_t tag_length = 0;
      for (std::size_t j = 1; j < TAG_END && line[j] != '\0'; ++j) {
        if (!is_white(line[j])) line[tag_length++] = line[j];
      }
      if (is_record_tag(line, tag_length)) return true;
    }
    length = 0;
  }
  return false;
}

// An output that the run needs is refused: two names of one file; standard
// input and output when they are one regular file (a terminal is fine); a
// named output that is a bibliography of -A (standard output appended to it
// with >> adds to it, as meant) or holds an export in its first 4 KiB
// (refmill a.ccod b.ccod, meant for two exports).
static void refuse_output_file() {
  if (output_file == CONSOLE_DEVICE) return;
  bool named_output = !is_standard_stream(output_file);
  FileIdentity input = identify(input_file, STANDARD_INPUT);
  FileIdentity output = identify(output_file, STANDARD_OUTPUT);
  bool named = named_output && !is_standard_stream(input_file);
  bool same = (named || input.regular) && is_same_file(input, output);
  for (int i = 0; named_output && i < settings.bibliography_count; ++i) {
    same = same ||
           is_same_file(output, identify_file(settings.bibliography_names[i]));
  }
  if (same) fatal({"Input and output file are the same."});
  if (!named_output) return;
  static char probe[4096];
  std::string_view start(probe,
                         read_file_start(output_file, probe, sizeof probe));
  if (start.starts_with(BYTE_ORDER_MARK)) {
    start.remove_prefix(BYTE_ORDER_MARK_SIZE);
  }
  if (holds_export_line(start)) {
    fatal({"Output file ", output_file,
           " holds an export; it is not overwritten."});
  }
}

// A .bib, a text file or an export with CR line ends alone would give an
// empty output and status 0; an export's header, white space and an empty
// input are fine. The look reads up to 64 KiB, a Ctrl-Z or the first whole
// line with a tag, so a pipe or a terminal is read no further than it must.
static void refuse_input_not_an_export() {
  constexpr std::size_t LOOK_SIZE = 65536;
  std::string_view look;
  while (look.size() < LOOK_SIZE && read_ahead(input_stream)) {
    look = {input_stream.data + input_stream.position,
            std::min(input_stream.size - input_stream.position, LOOK_SIZE)};
    std::size_t end = look.find(DOS_END_OF_FILE);
    look = look.substr(0, end);
    if (end != look.npos ||
        holds_export_line(look.substr(0, look.rfind('\n') + 1))) {
      break;
    }
  }
  // A failing read is the conversion's to report.
  if (input_stream.failed || trimmed(look).empty()) return;
  if (look.find('\r') != look.npos && look.find('\n') == look.npos) {
    fatal({"Input file ", input_file,
           " has CR line ends only: convert them to CR LF or LF."});
  }
  if (holds_export_line(look) || look.starts_with("CCoD search export")) {
    return;
  }
  fatal({"Input file ", input_file,
         " is not a CCoD export: no tagged line in its first 64 KB."});
}

// The -j tables, read in the order given so that a later one wins.
static void load_journal_tables(int argc, char** argv) {
  scan_options(argc, argv, false, [](char letter) {
    if (letter != 'j') return;
    TableLoad load = load_journal_table(option_argument);
    if (load.kind == TableLoad::cannot_open) {
      fatal({"Cannot open journal table ", option_argument});
    }
    if (load.kind == TableLoad::bad_line) {
      put_place(option_argument, load.line);
      fatal({": expected \"ABBREVIATION = Form\""});
    }
  });
}

// The checks come in this order, all before the output is opened, which
// would empty it: a slip on the command line must not cost a file.
static void open_streams(int argc, char** argv) {
  if (input_file == nullptr) fatal({"Input file not given."});
  settings.input_name = input_file;
  refuse_misplaced_options();
  bool opened = is_standard_stream(input_file)
                    ? attach_text_input(input_stream, STANDARD_INPUT)
                    : open_text_input(input_stream, input_file);
  if (!opened) fatal({"Cannot open input file ", input_file});
  refuse_input_not_an_export();
  if (surplus_operand) fatal({"Too much parameters."});
  refuse_output_file();
  load_journal_tables(argc, argv);
  if (!load_bibliographies()) end_run(1);
  if (is_standard_stream(output_file)) {
    attach_text_output(output_stream, STANDARD_OUTPUT);
  } else if (!open_text_output(output_stream, output_file)) {
    fatal({"Cannot open output file ", output_file});
  }
}

// Ends the output, and fails the run when a read or write was lost. Text
// on a terminal gets a line end when it stops inside a line, so that the
// summary begins on a line of its own.
static void finish_streams() {
  bool on_terminal =
      output_file == CONSOLE_DEVICE ||
      (is_standard_stream(output_file) && is_terminal(STANDARD_OUTPUT));
  if (on_terminal && ends_inside_line(output_stream)) {
    put_char(output_stream, '\n');
  }
  if (input_stream.failed) fatal({"Cannot read input file ", input_file});
  close_text(input_stream);
  // Closed here, not only at exit: a file system may report a lost write
  // only when the file is closed.
  if (!close_text(output_stream)) {
    fatal({"Cannot write output file ", output_file});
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

// refmill: one CCoD export in, BibTeX entries or Phys. Rev. items out.
int main(int argc, char** argv) {
  using namespace refmill;
  reserve_message_descriptors();
  ignore_write_signals();
  find_operands(argc, argv);
  int channel =
      is_standard_stream(output_file) ? STANDARD_ERROR : STANDARD_OUTPUT;
  refuse_messages_into_input(channel);
  attach_text_output(standard_output, channel);
  // -M writes for today's systems: lines end with LF, the messages' too.
  if (settings.modern_fields) use_line_feed_ends(standard_output);
  // --help and --version count only alone; elsewhere they end the options
  // like "--". The help comes before the banner: it says what refmill is.
  std::string_view sole = argc == 2 ? argv[1] : "";
  if (sole == "--help") {
    put_text(standard_output, HELP);
    end_run(0);
  }
  put_text(standard_output, BANNER);
  if (argc == 1) print_usage();
  if (sole == "--version") end_run(0);
  apply_options(argc, argv);
  open_streams(argc, argv);
  if (settings.modern_fields) use_line_feed_ends(output_stream);
  std::uint64_t item_count = convert_records();
  finish_streams();
  print_summary(item_count);
  end_run(0);
}
