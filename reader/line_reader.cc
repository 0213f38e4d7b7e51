#include "reader/line_reader.h"

#include <bit>
#include <cstring>

#include "cli/settings.h"
#include "platform/console.h"
#include "platform/byte_scan.h"
#include "platform/dos_text.h"
#include "reader/text.h"

namespace refmill {

static_assert(LINE_BUFFER_SIZE > LINE_READ_LENGTH,
              "a read stores LINE_READ_LENGTH characters and a zero");
static_assert(LINE_READ_LENGTH > VALUE_COLUMN,
              "a full read reaches the value column");

// Column (counted from 0) of the space that ends the tag area.
constexpr std::size_t TAG_END_COLUMN = VALUE_COLUMN - 1;

char line_buffer[LINE_BUFFER_SIZE];
const char* line_value = line_buffer;
std::size_t line_value_length = 0;
char tag_char = 0;
bool blank_line = false;
bool bad_line = false;
Loss bad_line_loss = Loss::short_line;
std::uint64_t line_number = 0;

// The number of the line the next read takes: line_number once more while
// the current line has not ended, one past it after its line feed.
static std::uint64_t next_line_number = 1;

// Only the space itself frames the tag area: a tab in column 1 or 11 is as
// wrong as a letter there.
static bool is_framed(std::size_t length) {
  return length >= VALUE_COLUMN && line_buffer[0] == ' ' &&
         line_buffer[TAG_END_COLUMN] == ' ';
}

// The rule that a line of length characters, not framed, breaks: the first
// column that is wrong, a tab named as such, since an editor's tab is the
// likeliest fault.
static Loss broken_rule(std::size_t length) {
  if (line_buffer[0] != ' ') {
    return line_buffer[0] == '\t' ? Loss::tab_in_column_1
                                  : Loss::no_space_in_column_1;
  }
  if (length < VALUE_COLUMN) return Loss::short_line;
  return line_buffer[TAG_END_COLUMN] == '\t' ? Loss::tab_in_column_11
                                             : Loss::no_space_in_column_11;
}

// Characters of the tag area: columns 2 to 10, after the framing space.
constexpr std::size_t TAG_WIDTH = TAG_END_COLUMN - 1;

// Reads a line into line_buffer and classifies it. The record reader takes
// nearly every line the quick way below; this is the exact way for the rest.
void read_line() {
  std::size_t length =
      read_text_line(input_stream, line_buffer, LINE_READ_LENGTH);
  // A read that stops at LINE_READ_LENGTH leaves the rest of its line, line
  // feed and all, to the next read.
  line_number = next_line_number;
  if (length != LINE_READ_LENGTH) ++next_line_number;
  // A short line has no value column; its terminating zero serves as the
  // empty value, so the view never reaches text an earlier line left behind.
  line_value = line_buffer + (length < VALUE_COLUMN ? length : VALUE_COLUMN);
  // A zero in the line ends the value.
  line_value_length = std::strlen(line_value);
  if (length == 0) {
    blank_line = true;
    tag_char = 0;
    return;
  }
  blank_line = false;
  if (!is_framed(length)) {
    if (!bad_line) bad_line_loss = broken_rule(length);
    bad_line = true;
    return;
  }
  line_buffer[TAG_END_COLUMN] = '\0';
  strip_spaces(line_buffer);
  tag_char = line_buffer[0];
}

// The quick path of the record reader: plain lines, those that nearly every
// line of an export is, taken straight from the input stream's buffer.
//
// A plain line is one that peek_line() would offer (the bytes up to the
// first below the space, fewer than LINE_READ_LENGTH, all buffered, and a
// line feed or CR LF there), at least 11 characters long, framed, with a tag
// area that is blank or one run of characters from column 2 on. Its first
// block, which must be buffered, tells all of that but where the line ends.
struct PlainLine {
  const char* text;
  std::size_t length;
  const char* next;
  unsigned spaces;  // The spaces among the first SCAN_BLOCK bytes.
};

constexpr unsigned TAG_COLUMNS = ((1u << TAG_WIDTH) - 1) << 1;
// The spaces of a continuation line's tag area and frame.
constexpr unsigned CONTINUATION_SPACES = (1u << VALUE_COLUMN) - 1;

static bool is_continuation(const PlainLine& line) {
  return (line.spaces & CONTINUATION_SPACES) == CONTINUATION_SPACES;
}

// CR LF as the two bytes load.
struct BytePair {
  char bytes[2];
};
constexpr std::uint16_t CR_LF =
    std::bit_cast<std::uint16_t>(BytePair{'\r', '\n'});

// Looks at the line at text, with available bytes buffered from there on.
static inline bool look_at_plain_line(const char* text, std::size_t available,
                                      PlainLine& line) {
  if (available < SCAN_BLOCK) return false;
  unsigned controls = mark_bytes_below(text, ' ');
  unsigned spaces = marks_of(flag_bytes_equal(text, ' '));
  if ((spaces & CONTINUATION_SPACES) != CONTINUATION_SPACES) {
    constexpr unsigned FRAME = 1u | 1u << TAG_END_COLUMN;
    // The tag's columns: one run from column 2 on, which adding the run's
    // lowest bit closes up. A control byte there or before column 12 makes
    // the line short or odd.
    unsigned tag = ~spaces & TAG_COLUMNS;
    if ((controls & CONTINUATION_SPACES) != 0 || (spaces & FRAME) != FRAME ||
        (tag & (tag + 2)) != 0) {
      return false;
    }
  }
  std::size_t limit =
      available < LINE_READ_LENGTH ? available : LINE_READ_LENGTH;
  std::size_t end = controls != 0
                        ? static_cast<std::size_t>(std::countr_zero(controls))
                        : SCAN_BLOCK + find_byte_below(text + SCAN_BLOCK,
                                                       limit - SCAN_BLOCK, ' ');
  if (end >= limit) return false;
  std::uint16_t pair;
  if (end + 1 < available &&
      (std::memcpy(&pair, text + end, sizeof pair), pair == CR_LF)) {
    line = {text, end, text + end + 2, spaces};
    return true;
  }
  if (text[end] != '\n') return false;
  line = {text, end, text + end + 1, spaces};
  return true;
}

static inline bool look_at_next_line(PlainLine& line) {
  const TextStream& stream = input_stream;
  return !stream.at_end &&
         look_at_plain_line(stream.data + stream.position,
                            stream.size - stream.position, line);
}

// Reads the plain line just looked at, leaving its value in place.
static inline void take_plain_line(const PlainLine& line) {
  input_stream.position =
      static_cast<std::size_t>(line.next - input_stream.data);
  line_number = next_line_number++;
  line_value = line.text + VALUE_COLUMN;
  line_value_length = line.length - VALUE_COLUMN;
  blank_line = false;
  if (is_continuation(line)) {
    line_buffer[0] = '\0';
    tag_char = 0;
    return;
  }
  // The compacted tag: the run of characters from column 2.
  std::memcpy(line_buffer, line.text + 1, TAG_WIDTH);
  line_buffer[std::countr_zero((line.spaces | ~TAG_COLUMNS) >> 1)] = '\0';
  tag_char = line_buffer[0];
}

// Reads an empty line, ended by a line feed or CR LF, the quick way: the
// blank line that ends every record. Returns false, reading nothing, for
// any other line.
static bool read_empty_line() {
  const TextStream& stream = input_stream;
  const char* text = stream.data + stream.position;
  std::size_t available = stream.size - stream.position;
  std::size_t ending = 0;
  if (available >= 1 && text[0] == '\n') {
    ending = 1;
  } else if (available >= 2 && text[0] == '\r' && text[1] == '\n') {
    ending = 2;
  }
  if (stream.at_end || ending == 0) return false;
  input_stream.position += ending;
  line_number = next_line_number++;
  line_buffer[0] = '\0';
  line_value = line_buffer;
  line_value_length = 0;
  blank_line = true;
  tag_char = 0;
  return true;
}

void read_next_line() {
  PlainLine line;
  if (look_at_next_line(line)) {
    take_plain_line(line);
    return;
  }
  if (!read_empty_line()) read_line();
}

bool read_continuation_value(char* value) {
  PlainLine line;
  if (!look_at_next_line(line)) {
    if (!read_empty_line()) read_line();
    return false;
  }
  take_plain_line(line);
  if (!is_continuation(line) || line.length == VALUE_COLUMN) return false;
  if (value != nullptr) {
    std::memcpy(value, line_value, line_value_length);
    value[line_value_length] = '\0';
  }
  line_value = line_buffer;
  line_value_length = 0;
  return true;
}

void pass_over_lines(const LineStart* stops, std::size_t stop_count) {
  TextStream& stream = input_stream;
  const char* text = stream.data + stream.position;
  const char* const end = stream.data + stream.size;
  const char* last = nullptr;  // The start of the last line passed over.
  std::uint64_t passed = 0;
  PlainLine line;
  while (!stream.at_end &&
         look_at_plain_line(text, static_cast<std::size_t>(end - text), line)) {
    if (!is_continuation(line)) {
      LineStart start;
      std::memcpy(&start, text, sizeof start);
      std::size_t i = 0;
      while (i < stop_count && start != stops[i]) ++i;
      if (i < stop_count) break;
    }
    last = text;
    text = line.next;
    ++passed;
  }
  if (passed != 0) {
    stream.position = static_cast<std::size_t>(text - stream.data);
    next_line_number += passed;
    line_number = next_line_number - 1;
    tag_char = last[1] != ' ' ? last[1] : '\0';
  }
  read_next_line();
}

void reset_line_reader() {
  line_buffer[0] = '\0';
  line_value = line_buffer;
  line_value_length = 0;
  tag_char = 0;
  blank_line = false;
  bad_line = false;
  line_number = 0;
  next_line_number = 1;
}

}  // namespace refmill
