#include "reader/line_reader.h"

#include "platform/byte_scan.h"
#include "platform/console.h"
#include "platform/dos_text.h"
#include "reader/text.h"

namespace refmill {

static_assert(LINE_BUFFER_SIZE > LINE_READ_LENGTH,
              "a read stores LINE_READ_LENGTH characters and a zero");
static_assert(LINE_READ_LENGTH > VALUE_COLUMN,
              "a full read reaches the value column");
static_assert(VALUE_COLUMN <= SCAN_BLOCK, "one block holds a line's head");

// Column (counted from 0) of the space that ends the tag area.
constexpr std::size_t TAG_END_COLUMN = VALUE_COLUMN - 1;
// Characters of the tag area: columns 2 to 10, after the framing space.
constexpr std::size_t TAG_WIDTH = TAG_END_COLUMN - 1;

constinit LineState line_state{
    NO_HEAD, NO_HEAD, 0, 0, false, Loss::short_line, 0, 1, {}, {}, {}};
constinit bool bad_line = false;

// The rule that a line of length characters, not framed, breaks: the first
// column that is wrong, a tab named as such, since an editor's tab is the
// likeliest fault.
static Loss broken_rule(const char* line, std::size_t length) {
  if (line[0] != ' ') {
    return line[0] == '\t' ? Loss::tab_in_column_1 : Loss::no_space_in_column_1;
  }
  if (length < VALUE_COLUMN) return Loss::short_line;
  return line[TAG_END_COLUMN] == '\t' ? Loss::tab_in_column_11
                                      : Loss::no_space_in_column_11;
}

// Makes head the head of a line whose tag is the text at tag up to its first
// zero or the end of width characters, less its white space; when word is
// set, one with white space in it, or none at all, or more than TAG_WIDTH
// characters of it, makes it all zeros, as NO_HEAD is.
static const char* make_head(char* head, const char* tag, std::size_t width,
                             bool word) {
  std::memset(head, ' ', VALUE_COLUMN);
  std::size_t length = 0;
  for (std::size_t i = 0; i < width && tag[i] != '\0'; ++i) {
    if (!is_white(tag[i]) && length < TAG_WIDTH) {
      head[1 + length++] = tag[i];
    } else if (word) {
      length = 0;
      break;
    }
  }
  if (word && length == 0) std::memset(head, 0, VALUE_COLUMN);
  return head;
}

void read_line_in_buffer() {
  char* line = line_state.line_buffer;
  std::size_t length = read_text_line(input_stream, line, LINE_READ_LENGTH);
  // A read that stops at LINE_READ_LENGTH leaves the rest of its line, line
  // feed and all, to the next read.
  line_state.line_number = line_state.next_line_number;
  if (length != LINE_READ_LENGTH) ++line_state.next_line_number;
  // A short line has no value column: its terminating zero serves as the
  // empty value.
  line_state.line_value =
      line + (length < VALUE_COLUMN ? length : VALUE_COLUMN);
  // A zero in the line ends the value.
  line_state.line_value_length = std::strlen(line_state.line_value);
  line_state.blank_line = length == 0;
  if (length == 0) {
    line_state.line_head = NO_HEAD;
    line_state.tag_char = 0;
    return;
  }
  // Only the space itself frames the tag area: a tab in column 1 or 11 is as
  // wrong as a letter there.
  if (length < VALUE_COLUMN || line[0] != ' ' || line[TAG_END_COLUMN] != ' ') {
    if (!bad_line) line_state.bad_line_loss = broken_rule(line, length);
    bad_line = true;
    // A malformed line that is a bare tag is taken for that tag's line.
    line_state.line_head =
        make_head(line_state.malformed_head, line, LINE_READ_LENGTH, true);
    return;
  }
  line_state.line_head =
      make_head(line_state.head_buffer, line + 1, TAG_WIDTH, false);
  line_state.tag_char =
      line_state.line_head[1] != ' ' ? line_state.line_head[1] : '\0';
}

void reset_line_reader() {
  line_state = LineState{};
  line_state.line_head = NO_HEAD;
  line_state.line_value = NO_HEAD;
  line_state.next_line_number = 1;
  bad_line = false;
}

}  // namespace refmill
