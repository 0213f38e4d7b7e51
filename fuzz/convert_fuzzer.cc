// Runs the whole conversion, in process, over arbitrary bytes: the loop that
// users run (convert_records), with the settings taken from the first bytes
// and the rest as the export. The sanitizers watch every buffer; the checks
// below watch what the program promises about its output.
//
// Input layout:
//   byte 0, bit 0  -P (else BibTeX)     byte 1, bit 0  -t
//           bit 1  -d                           bit 1  an output sink of only
//           bit 2  -k                                  byte 2 bytes, so that
//           bit 3  -a                                  writes are dropped
//           bit 4  -n                           bit 2  read the export again
//           bit 5  -p                                  from a file, with the
//           bit 6  -,                                  stream's first refill
//           bit 7  -.                                  at export byte
//                                                      byte 2 * 32 +
//                                                      (byte 1 >> 3)
//                                               bit 3  -e, bit 4 -u (both
//                                                      also count toward
//                                                      that byte)
//   bytes 3 onwards: the export, read exactly as a file holding them.
// A missing settings byte counts as 0.
//
// Every input is converted twice, and the second run must write what the
// first wrote: from memory both times, or, with byte 1 bit 2, from a file the
// second time, through the stream's refills, which memory input never needs.
// A third run adds -K: it must write the same records with a key in each,
// of small letters, digits and a hyphen only, no key twice. Then -M, and
// -M -D, which leaves out only records it counts.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "cli/convert.h"
#include "cli/option_scanner.h"
#include "cli/settings.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/dos_text.h"
#include "reader/line_reader.h"
#include "writer/citation_key.h"
#include "writer/latex_text.h"

namespace {

using namespace refmill;

// Room for the output of any input libFuzzer is likely to make; a run that
// needs more is still checked for faults, only not for its output's form.
constexpr std::size_t SINK_SIZE = 16 << 20;
// Every record takes at least an " Author    " line and its line feed: a
// last line without one is never looked at.
constexpr std::size_t MIN_RECORD_BYTES = 12;
// Settings bytes before the export.
constexpr std::size_t HEADER_SIZE = 3;
// The longest output line: a Phys. Rev. citation line with a journal of 511
// characters and three 19-character numbers is below 600; the same line
// grows at most LATEX_GROWTH times with -e or -u.
constexpr std::size_t MAX_OUTPUT_LINE = 1024;
constexpr std::size_t MAX_LATEX_LINE =
    MAX_OUTPUT_LINE + latex_text_room(SOURCE_WIDTH + 3 * NUMBER_WIDTH);

char first_output[SINK_SIZE];
char second_output[SINK_SIZE];
char keyed_output[SINK_SIZE];
char modern_output[SINK_SIZE];
char unique_output[SINK_SIZE];
char message_sink[4096];

struct Run {
  std::uint64_t item_count = 0;
  std::size_t size = 0;
  bool complete = false;  // The sink held everything written.
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "convert_fuzzer: %s\n", what);
  std::abort();
}

void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

void apply_settings(std::uint8_t flags, std::uint8_t more_flags) {
  settings = Settings();
  settings.output_format = (flags & 0x01) != 0 ? 'P' : 'B';
  settings.write_address = (flags & 0x02) != 0;
  settings.write_keywords = (flags & 0x04) != 0;
  settings.write_abstract = (flags & 0x08) != 0;
  settings.use_abstract_label = (flags & 0x10) != 0;
  settings.first_page_only = (flags & 0x20) == 0;
  settings.commas_to_and = (flags & 0x40) != 0;
  settings.dot_initials = (flags & 0x80) == 0;
  settings.physrev_title = (more_flags & 0x01) == 0;
  settings.latex_safe_text = (more_flags & 0x08) != 0;
  settings.utf8_text = (more_flags & 0x10) != 0;
}

// A file that exists only in memory, made once, refilled for every input
// that asks for file reading.
int input_file = -1;
char input_path[64];

// Writes the export to the input file behind padding that puts the stream's
// first refill at export byte boundary: lines of spaces, which hold no record
// (no tag), each ended by a line feed, so the export still starts a line. A
// byte-order mark that opens the export goes before the padding, since only
// at the very start of the file is it skipped as it is in memory.
void write_input_file(const char* text, std::size_t size,
                      std::size_t boundary) {
  static char padding[TEXT_BUFFER_SIZE];
  if (input_file < 0) {
    input_file = memfd_create("convert_fuzzer", 0);
    check(input_file >= 0, "memfd_create failed");
    std::snprintf(input_path, sizeof input_path, "/proc/self/fd/%d",
                  input_file);
  }
  std::size_t pad = TEXT_BUFFER_SIZE - boundary;
  std::memset(padding, ' ', pad);
  for (std::size_t i = 509; i < pad; i += 510) padding[i] = '\n';
  padding[pad - 1] = '\n';
  check(ftruncate(input_file, 0) == 0, "ftruncate failed");
  std::size_t mark =
      size >= BYTE_ORDER_MARK_SIZE &&
              std::memcmp(text, BYTE_ORDER_MARK, BYTE_ORDER_MARK_SIZE) == 0
          ? BYTE_ORDER_MARK_SIZE
          : 0;
  check(pwrite(input_file, text, mark, 0) == static_cast<ssize_t>(mark),
        "writing the byte-order mark failed");
  check(pwrite(input_file, padding, pad, static_cast<off_t>(mark)) ==
            static_cast<ssize_t>(pad),
        "writing the padding failed");
  std::size_t done = mark;
  while (done < size) {
    ssize_t written = pwrite(input_file, text + done, size - done,
                             static_cast<off_t>(pad + done));
    check(written > 0, "writing the export failed");
    done += static_cast<std::size_t>(written);
  }
}

// One conversion as main runs it, from a fresh reader onwards; from the
// input file when from_file is set, else from memory.
Run convert(const char* text, std::size_t size, bool from_file, char* sink,
            std::size_t capacity) {
  reset_option_scanner();
  reset_line_reader();
  open_text_output_memory(standard_output, message_sink, sizeof message_sink);
  if (from_file) {
    check(open_text_input(input_stream, input_path), "cannot open the file");
  } else {
    open_text_input_memory(input_stream, text, size);
  }
  open_text_output_memory(output_stream, sink, capacity);
  Run run;
  run.item_count = convert_records();
  check(input_stream.at_end, "the loop ended before the end of the input");
  check(!input_stream.failed, "reading the input failed");
  close_text(input_stream);
  run.complete = close_text(output_stream);
  run.size = output_stream.memory_size;
  check(run.size <= capacity, "the sink was overrun");
  flush_text(standard_output);
  check(settings.warn || standard_output.memory_size == 0,
        "the conversion wrote to standard output");
  return run;
}

bool starts_with(const char* text, std::size_t size, const char* prefix) {
  std::size_t length = std::strlen(prefix);
  return size >= length && std::memcmp(text, prefix, length) == 0;
}

// Line ends are CR LF and nothing else; input CRs are dropped, input NULs
// end a value and Ctrl-Z ends the input, so none of them reaches the output.
// Returns the number of lines that begin with prefix.
std::size_t check_lines(const char* out, std::size_t size, const char* prefix) {
  const std::size_t MAX_LINE = settings.latex_safe_text || settings.utf8_text
                                   ? MAX_LATEX_LINE
                                   : MAX_OUTPUT_LINE;
  std::size_t matches = 0;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < size; ++i) {
    char c = out[i];
    check(c != '\0', "a NUL byte in the output");
    check(c != '\x1A', "a Ctrl-Z in the output");
    if (c == '\r') {
      check(i + 1 < size && out[i + 1] == '\n', "a CR without its LF");
      check(i - line_start <= MAX_LINE, "an output line too long");
      if (starts_with(out + line_start, i - line_start, prefix)) ++matches;
      line_start = i + 2;
      ++i;
      continue;
    }
    check(c != '\n', "an LF without its CR");
  }
  check(size - line_start <= MAX_LINE, "an output line too long");
  if (starts_with(out + line_start, size - line_start, prefix)) ++matches;
  return matches;
}

// With -e the output is plain ASCII, or UTF-8 throughout with -u, and its
// braces pair, as BibTeX counts them, whatever the export held.
void check_latex_safe(const char* out, std::size_t size) {
  long depth = 0;
  for (std::size_t i = 0; i < size;) {
    Letter letter = decode_letter(out + i, size - i);
    auto byte = static_cast<unsigned char>(out[i]);
    if (byte >= 0x80) {
      check(settings.utf8_text, "a byte beyond ASCII with -e");
      check(letter.length > 1, "a byte that is not UTF-8 with -e -u");
    }
    if (byte == '{') ++depth;
    if (byte == '}') check(--depth >= 0, "a brace without its partner");
    i += letter.length;
  }
  check(depth == 0, "a brace left open");
}

// Every record written shows as exactly one entry opening: values never
// start an output line, since continuation lines are indented.
void check_form(const Run& run, const char* out) {
  if (settings.latex_safe_text) check_latex_safe(out, run.size);
  if (settings.output_format == 'B') {
    std::size_t openings = check_lines(out, run.size, "@");
    check(openings == run.item_count, "entries written != records counted");
    if (run.item_count == 0) return;
    check(starts_with(out, run.size, "\r\n@"), "output opens wrongly");
    check(out[run.size - 1] == '}', "an entry does not end with '}'");
    return;
  }
  std::size_t items = check_lines(out, run.size, "\\item {");
  check(items == run.item_count, "items written != records counted");
  if (run.item_count == 0) return;
  check(starts_with(out, run.size, "\\item {"), "output opens wrongly");
  check(run.size >= 4 && std::memcmp(out + run.size - 4, "\r\n\r\n", 4) == 0,
        "an item does not end with an empty line");
}

bool is_key_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// The output of a -K run must be the plain output with a key added to every
// entry or item: takes the keys out of keyed, checks each, and compares what
// is left with plain.
void check_keys(const char* keyed, std::size_t keyed_size, const char* plain,
                std::size_t plain_size) {
  const bool bibtex = settings.output_format == 'B';
  std::set<std::string> keys;
  std::string rest;
  std::size_t line_start = 0;
  while (line_start < keyed_size) {
    const char* line = keyed + line_start;
    const char* end = static_cast<const char*>(
        std::memchr(line, '\n', keyed_size - line_start));
    std::size_t length = end != nullptr
                             ? static_cast<std::size_t>(end - line) + 1
                             : keyed_size - line_start;
    std::string text(line, length);
    std::string key;
    if (bibtex && text[0] == '@') {
      // "@TYPE{KEY," and the line end; the key holds no brace or comma.
      std::size_t key_end = text.rfind(',');
      std::size_t key_start = text.rfind('{', key_end);
      check(key_start != std::string::npos, "an entry opening without a key");
      key = text.substr(key_start + 1, key_end - key_start - 1);
      text.erase(key_start + 1, key.size());
    } else if (!bibtex && text.rfind("\\bibitem{", 0) == 0) {
      // "\bibitem{KEY} {" for "\item {".
      std::size_t key_end = text.find('}');
      check(key_end != std::string::npos, "an item opening without a key");
      key = text.substr(9, key_end - 9);
      text = "\\item" + text.substr(key_end + 1);
    } else {
      rest += text;
      line_start += length;
      continue;
    }
    check(!key.empty(), "an empty key");
    for (char c : key) check(is_key_character(c), "a key of other characters");
    check(keys.insert(key).second, "a key written twice");
    rest += text;
    line_start += length;
  }
  check(rest.size() == plain_size &&
            std::memcmp(rest.data(), plain, plain_size) == 0,
        "-K changed more than the keys");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::uint8_t header[HEADER_SIZE] = {};
  std::size_t skip = size < HEADER_SIZE ? size : HEADER_SIZE;
  std::memcpy(header, data, skip);
  const char* text = reinterpret_cast<const char*>(data) + skip;
  std::size_t text_size = size - skip;
  std::size_t capacity = (header[1] & 0x02) != 0 ? header[2] : SINK_SIZE;
  bool from_file = (header[1] & 0x04) != 0;
  std::size_t boundary = header[2] * std::size_t{32} + (header[1] >> 3);

  apply_settings(header[0], header[1]);
  Run first = convert(text, text_size, false, first_output, capacity);
  check(first.item_count <= text_size / MIN_RECORD_BYTES,
        "more records than the input can hold");
  if (first.complete) {
    check(first.size == 0 || first.item_count > 0, "output without a record");
    check_form(first, first_output);
  }

  // The same export again, after a run that left its traces in every static
  // buffer: anything read from an earlier line, record or run shows here.
  if (from_file) write_input_file(text, text_size, boundary);
  apply_settings(header[0], header[1]);
  Run second = convert(text, text_size, from_file, second_output, capacity);
  check(second.item_count == first.item_count, "the count changed on rerun");
  check(second.size == first.size &&
            std::memcmp(first_output, second_output, first.size) == 0,
        "the output changed on rerun");

  apply_settings(header[0], header[1]);
  settings.write_keys = true;
  reset_conversion();
  Run keyed = convert(text, text_size, false, keyed_output, SINK_SIZE);
  check(keyed.item_count == first.item_count, "-K changed the count");
  if (first.complete && capacity == SINK_SIZE && keyed.complete) {
    check_keys(keyed_output, keyed.size, first_output, first.size);
  }

  // -M as apply_options() sets it: each record opening one entry or item,
  // the text LaTeX-safe, warnings on the message channel only.
  apply_settings(header[0], header[1]);
  settings.modern_fields = true;
  settings.first_page_only = false;
  settings.write_keys = true;
  settings.latex_safe_text = true;
  settings.warn = true;
  if (settings.output_format == 'B') settings.commas_to_and = true;
  reset_conversion();
  // Its count may differ: -M drops a record for a malformed line among the
  // fields before its Author line, and keeps a last Author line without its
  // line end.
  Run modern = convert(text, text_size, false, modern_output, SINK_SIZE);
  if (modern.complete) {
    check_latex_safe(modern_output, modern.size);
    const char* opening = settings.output_format == 'B' ? "@" : "\\bibitem{";
    check(check_lines(modern_output, modern.size, opening) == modern.item_count,
          "-M: entries written != records counted");
  }

  // -M -D: every record is written or left out as a duplicate; with none
  // left out the output is that of -M.
  settings.find_duplicates = true;
  reset_conversion();
  Run unique = convert(text, text_size, false, unique_output, SINK_SIZE);
  check(unique.item_count + duplicate_count == modern.item_count,
        "-D: records written and left out != records read");
  if (unique.complete && modern.complete) {
    const char* opening = settings.output_format == 'B' ? "@" : "\\bibitem{";
    check(check_lines(unique_output, unique.size, opening) == unique.item_count,
          "-D: entries written != records counted");
    check(duplicate_count != 0 ||
              (unique.size == modern.size &&
               std::memcmp(unique_output, modern_output, modern.size) == 0),
          "-D changed the output with no record left out");
  }
  return 0;
}
