#include "reader/line_reader.h"

#include <cstring>

#include "platform/dos_text.h"
#include "reader/text.h"

namespace refmill {

static_assert(LINE_BUFFER_SIZE > LINE_READ_LENGTH &&
                  LINE_READ_LENGTH > VALUE_COLUMN && VALUE_COLUMN <= SCAN_BLOCK,
              "a read and its zero fit the buffer; one block holds a head");

// Column of the space that ends the tag area, and the tag area's width.
constexpr std::size_t TAG_END_COLUMN = VALUE_COLUMN - 1;
constexpr std::size_t TAG_WIDTH = TAG_END_COLUMN - 1;

constexpr LineState START{
    "", 0, FieldTag::other, 0, false, false, Loss::short_line, 0, 1, {}};
constinit LineState line_state = START;
constinit bool bad_line = false;

// The rule that a malformed line breaks: its first wrong column, a tab
// named as such (an editor's tab is the likeliest fault).
static Loss broken_rule(const char* line, std::size_t length) {
  if (line[0] != ' ') {
    return line[0] == '\t' ? Loss::tab_in_column_1 : Loss::no_space_in_column_1;
  }
  if (length < VALUE_COLUMN) return Loss::short_line;
  return line[TAG_END_COLUMN] == '\t' ? Loss::tab_in_column_11
                                      : Loss::no_space_in_column_11;
}

// The tag of the text at tag, up to a zero or width characters, less its
// white space; with bare_word, text holding white space or longer than the
// tag area is none.
static FieldTag tag_of_text(const char* tag, std::size_t width,
                            bool bare_word) {
  char head[VALUE_COLUMN];
  std::memset(head, ' ', VALUE_COLUMN);
  std::size_t length = 0;
  for (std::size_t i = 0; i < width && tag[i] != '\0'; ++i) {
    if (!is_white(tag[i]) && length < TAG_WIDTH) {
      head[1 + length++] = tag[i];
    } else if (bare_word) {
      return FieldTag::other;
    }
  }
  return tag_of_head(head);
}

void read_line_in_buffer() {
  char* line = line_state.line_buffer;
  std::size_t length = read_text_line(input_stream, line, LINE_READ_LENGTH);
  line_state.line_number = line_state.next_line_number;
  if (length != LINE_READ_LENGTH) ++line_state.next_line_number;
  // A short line's zero serves as its empty value; a zero ends the value.
  line_state.line_value =
      line + (length < VALUE_COLUMN ? length : VALUE_COLUMN);
  line_state.line_value_length = std::strlen(line_state.line_value);
  line_state.blank_line = length == 0;
  line_state.malformed = false;
  line_state.tag = FieldTag::other;
  if (length == 0) {
    line_state.tag_char = 0;
    return;
  }
  // Only the space itself frames the tag area.
  if (length < VALUE_COLUMN || line[0] != ' ' || line[TAG_END_COLUMN] != ' ') {
    if (!bad_line) line_state.bad_line_loss = broken_rule(line, length);
    bad_line = true;
    line_state.malformed = true;
    line_state.tag = tag_of_text(line, LINE_READ_LENGTH, true);
    return;
  }
  line_state.tag = tag_of_text(line + 1, TAG_WIDTH, false);
  const char* tag = line + 1;
  while (tag < line + TAG_END_COLUMN && is_white(*tag)) ++tag;
  line_state.tag_char = tag < line + TAG_END_COLUMN ? *tag : '\0';
}

void reset_line_reader() {
  line_state = START;
  bad_line = false;
}

}  // namespace refmill
