#include <cstdint>
#include <cstdlib>

#include "cli/convert.h"
#include "cli/option_scanner.h"
#include "cli/settings.h"
#include "platform/console.h"
#include "platform/dos_text.h"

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
    "\t-K write a citation key into every entry\n";

static constexpr char BIBTEX_HINT[] =
    "Now use your favourite editor or awk skript to find the string\n"
    "\"@ARTICLE{\" after which you write the label of each article.\n";

static constexpr char OPTION_STRING[] = "f:o:PB?pkadt.,nK";

// Runs at every exit, normal or fatal: the converted text first, so that it
// is complete before the summary that reports it is let out.
static void close_streams() {
  close_text(output_stream);
  close_text(input_stream);
  flush_text(standard_output);
}

// Ends the run with status 1 after one message line on standard output:
// message alone when it carries its own line end, else message, name and a
// line end. std::exit() runs close_streams().
[[noreturn]] static void fatal(const char* message,
                               const char* name = nullptr) {
  put_text(standard_output, message);
  if (name != nullptr) {
    put_text(standard_output, name);
    put_char(standard_output, '\n');
  }
  std::exit(1);
}

[[noreturn]] static void print_usage() {
  put_text(standard_output, USAGE);
  std::exit(1);
}

static void print_banner() { put_text(standard_output, BANNER); }

static void apply_options(int argc, char** argv) {
  for (;;) {
    char letter = next_option(argc, argv, OPTION_STRING);
    switch (letter) {
      case OPTION_END:
        return;
      case ',':
        settings.commas_to_and = true;
        break;
      case '.':
        settings.dot_initials = false;
        break;
      case '?':
        print_usage();
      case 'B':
        settings.output_format = 'B';
        break;
      case 'K':
        settings.write_keys = true;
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

static void open_streams(int argc, char** argv) {
  if (option_index >= argc) fatal("Input file not given.\n");
  settings.input_arg_index = option_index++;
  if (option_index < argc) settings.output_arg_index = option_index++;

  const char* input_name = argv[settings.input_arg_index];
  if (!open_text_input(input_stream, input_name)) {
    fatal("Cannot open input file ", input_name);
  }
  // Both refusals come before the output is opened, which would empty it:
  // a surplus argument or a mistyped output name must not cost a file.
  if (option_index != argc) fatal("Too much parameters.\n");
  if (settings.output_arg_index >= 0 &&
      is_same_file(input_stream, output_name(argv))) {
    fatal("Input and output file are the same.\n");
  }
  bool opened = settings.output_arg_index < 0
                    ? open_console(output_stream)
                    : open_text_output(output_stream, output_name(argv));
  if (!opened) fatal("Cannot open output file ", output_name(argv));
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
  open_standard_output();
  std::atexit(close_streams);
  print_banner();
  if (argc == 1) print_usage();
  apply_options(argc, argv);
  open_streams(argc, argv);
  std::uint64_t item_count = convert_records();
  check_streams(argv);
  print_summary(item_count);
  return 0;
}
