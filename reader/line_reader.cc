#include "reader/line_reader.h"

#include <bit>
#include <cstring>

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

constinit LineState line_state{{}, line_state.line_buffer, 0, 0, false,
                               Loss::short_line, 0, 1};
constinit bool bad_line = false;

// Only the space itself frames the tag area: a tab in column 1 or 11 is as
// wrong as a letter there.
static bool is_framed(std::size_t length) {
  return length >= VALUE_COLUMN && line_state.line_buffer[0] == ' ' &&
         line_state.line_buffer[TAG_END_COLUMN] == ' ';
}

// The rule that a line of length characters, not framed, breaks: the first
// column that is wrong, a tab named as such, since an editor's tab is the
// likeliest fault.
static Loss broken_rule(std::size_t length) {
  if (line_state.line_buffer[0] != ' ') {
    return line_state.line_buffer[0] == '\t' ? Loss::tab_in_column_1
                                  : Loss::no_space_in_column_1;
  }
  if (length < VALUE_COLUMN) return Loss::short_line;
  return line_state.line_buffer[TAG_END_COLUMN] == '\t' ? Loss::tab_in_column_11
                                             : Loss::no_space_in_column_11;
}

// Characters of the tag area: columns 2 to 10, after the framing space.
constexpr std::size_t TAG_WIDTH = TAG_END_COLUMN - 1;

// Reads a line into line_buffer and classifies it. The record reader takes
// nearly every line the quick way below; this is the exact way for the rest.
void read_line() {
  std::size_t length =
      read_text_line(input_stream, line_state.line_buffer, LINE_READ_LENGTH);
  // A read that stops at LINE_READ_LENGTH leaves the rest of its line, line
  // feed and all, to the next read.
  line_state.line_number = line_state.next_line_number;
  if (length != LINE_READ_LENGTH) ++line_state.next_line_number;
  // A short line has no value column; its terminating zero serves as the
  // empty value, so the view never reaches text an earlier line left behind.
  line_state.line_value = line_state.line_buffer + (length < VALUE_COLUMN ? length : VALUE_COLUMN);
  // A zero in the line ends the value.
  line_state.line_value_length = std::strlen(line_state.line_value);
  if (length == 0) {
    line_state.blank_line = true;
    line_state.tag_char = 0;
    return;
  }
  line_state.blank_line = false;
  if (!is_framed(length)) {
    if (!bad_line) line_state.bad_line_loss = broken_rule(length);
    bad_line = true;
    return;
  }
  line_state.line_buffer[TAG_END_COLUMN] = '\0';
  strip_spaces(line_state.line_buffer);
  line_state.tag_char = line_state.line_buffer[0];
}

// The quick path of the record reader: plain lines, those that nearly every
// line of an export is, taken straight from the input stream's buffer.
//
// A plain line is one that peek_line() offers, at least 11 characters long,
// framed, with a tag area that is blank or one run of characters from column
// 2 on. Its first block, which must be buffered, tells which.
struct PlainLine {
  TextLine line;
  unsigned spaces;  // The spaces among the first SCAN_BLOCK bytes.
};

constexpr unsigned TAG_COLUMNS = ((1u << TAG_WIDTH) - 1) << 1;
// The spaces of a continuation line's tag area and frame.
constexpr unsigned CONTINUATION_SPACES = (1u << VALUE_COLUMN) - 1;

static bool is_continuation(const PlainLine& plain) {
  return (plain.spaces & CONTINUATION_SPACES) == CONTINUATION_SPACES;
}

// Whether the line that peek_line() offered is plain: its first 11 columns
// hold no byte below the space, so only the spaces among them count.
static bool is_plain(const TextStream& stream, PlainLine& plain) {
  const TextLine& line = plain.line;
  if (line.length < VALUE_COLUMN ||
      stream.data + stream.size - line.text < std::ptrdiff_t{SCAN_BLOCK}) {
    return false;
  }
  plain.spaces = marks_of(flag_bytes_equal(line.text, ' '));
  if (is_continuation(plain)) return true;
  constexpr unsigned FRAME = 1u | 1u << TAG_END_COLUMN;
  // The tag's columns: one run from column 2 on, which adding the run's
  // lowest bit closes up.
  unsigned tag = ~plain.spaces & TAG_COLUMNS;
  return (plain.spaces & FRAME) == FRAME && (tag & (tag + 2)) == 0;
}

// Takes the line that peek_line() offered, leaving its value in place.
static void take_line(const TextLine& line) {
  skip_line(input_stream, line);
  line_state.line_number = line_state.next_line_number++;
  line_state.blank_line = line.length == 0;
  line_state.line_value = line_state.blank_line ? line_state.line_buffer
                                      : line.text + VALUE_COLUMN;
  line_state.line_value_length = line_state.blank_line ? 0 : line.length - VALUE_COLUMN;
}

// Reads the plain line, or the empty line, just looked at.
static void take_plain_line(const PlainLine& plain) {
  take_line(plain.line);
  if (line_state.blank_line || is_continuation(plain)) {
    line_state.line_buffer[0] = '\0';
    line_state.tag_char = 0;
    return;
  }
  // The compacted tag: the run of characters from column 2.
  std::memcpy(line_state.line_buffer, plain.line.text + 1, TAG_WIDTH);
  line_state.line_buffer[std::countr_zero((plain.spaces | ~TAG_COLUMNS) >> 1)] =
      '\0';
  line_state.tag_char = line_state.line_buffer[0];
}

// Looks at the next line: true for a plain line or an empty one, which
// take_plain_line() reads.
static bool look_at_next_line(PlainLine& plain) {
  return peek_line(input_stream, LINE_READ_LENGTH, plain.line) &&
         (plain.line.length == 0 || is_plain(input_stream, plain));
}

void read_next_line() {
  PlainLine plain;
  if (look_at_next_line(plain)) {
    take_plain_line(plain);
    return;
  }
  read_line();
}

bool read_continuation_value(char* value) {
  PlainLine plain;
  if (!look_at_next_line(plain)) {
    read_line();
    return false;
  }
  take_plain_line(plain);
  if (line_state.blank_line || !is_continuation(plain) ||
      plain.line.length == VALUE_COLUMN) {
    return false;
  }
  if (value != nullptr) {
    std::memcpy(value, line_state.line_value, line_state.line_value_length);
    value[line_state.line_value_length] = '\0';
  }
  line_state.line_value = line_state.line_buffer;
  line_state.line_value_length = 0;
  return true;
}

// Whether a plain line starts with one of the stops.
static bool is_stop(const PlainLine& plain, const LineStart* stops,
                    std::size_t stop_count) {
  if (is_continuation(plain)) return false;
  LineStart start;
  std::memcpy(&start, plain.line.text, sizeof start);
  for (std::size_t i = 0; i < stop_count; ++i) {
    if (start == stops[i]) return true;
  }
  return false;
}

void pass_over_lines(const LineStart* stops, std::size_t stop_count) {
  PlainLine plain;
  const char* last = nullptr;  // The start of the last line passed over.
  while (peek_line(input_stream, LINE_READ_LENGTH, plain.line) &&
         is_plain(input_stream, plain) && !is_stop(plain, stops, stop_count)) {
    skip_line(input_stream, plain.line);
    last = plain.line.text;
    ++line_state.next_line_number;
  }
  if (last != nullptr) {
    line_state.line_number = line_state.next_line_number - 1;
    line_state.tag_char = last[1] != ' ' ? last[1] : '\0';
  }
  read_next_line();
}

void reset_line_reader() {
  line_state = LineState{};
  line_state.line_value = line_state.line_buffer;
  line_state.next_line_number = 1;
  bad_line = false;
}

}  // namespace refmill
