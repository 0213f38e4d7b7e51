#include "reader/line_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "cli/settings.h"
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
char tag_char = 0;
bool blank_line = false;
bool bad_line = false;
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

// Characters of the tag area: columns 2 to 10, after the framing space.
constexpr std::size_t TAG_WIDTH = TAG_END_COLUMN - 1;
static_assert(TAG_WIDTH == 9, "a word and one more character");

// Compacts the tag area of a framed line the quick way when it holds what
// nearly every line holds: nothing but spaces (a continuation line), or one
// run of characters above the space followed by spaces only. Moving the
// whole area one column left and ending the run leaves line_buffer exactly
// as strip_spaces() would. Returns false, touching nothing, for any other
// tag area. Word arithmetic in place of a loop over the characters keeps
// the tag's length, which changes from line to line, out of the branches.
static bool compact_plain_tag() {
  if constexpr (std::endian::native != std::endian::little) return false;
  constexpr std::uint64_t ONES = 0x0101010101010101u;
  constexpr std::uint64_t HIGHS = 0x8080808080808080u;
  const char* tag = line_buffer + 1;
  std::uint64_t word;  // Columns 2 to 9; column 10 is tag[8].
  std::memcpy(&word, tag, sizeof word);
  // The lowest byte not above a space is exact: borrows only run upwards.
  std::uint64_t low = (word - ONES * 0x21) & ~word & HIGHS;
  auto run = static_cast<std::size_t>(std::countr_zero(low)) / 8;
  std::uint64_t after_run = run < 8 ? ~std::uint64_t{0} << (8 * run) : 0;
  if (((word ^ ONES * ' ') & after_run) != 0) return false;
  char last = tag[TAG_WIDTH - 1];
  if (last != ' ') {
    if (run < 8 || static_cast<unsigned char>(last) <= ' ') return false;
    run = TAG_WIDTH;
  }
  // A copy of fixed size through a temporary compiles to a few moves.
  char moved[TAG_WIDTH];
  std::memcpy(moved, tag, TAG_WIDTH);
  std::memcpy(line_buffer, moved, TAG_WIDTH);
  line_buffer[run] = '\0';
  return true;
}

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
  if (length == 0) {
    blank_line = true;
    tag_char = 0;
    return;
  }
  blank_line = false;
  if (!is_framed(length)) {
    bad_line = true;
    return;
  }
  line_buffer[TAG_END_COLUMN] = '\0';
  if (!compact_plain_tag()) strip_spaces(line_buffer);
  tag_char = line_buffer[0];
}

// What a continuation line holds before its value.
constexpr char CONTINUATION_START[] = "           ";
static_assert(sizeof CONTINUATION_START == VALUE_COLUMN + 1,
              "the tag area and both framing spaces");

bool read_continuation_value(char* value) {
  std::size_t length;
  if (!read_plain_line_rest(input_stream, CONTINUATION_START, VALUE_COLUMN,
                            LINE_READ_LENGTH, value, length)) {
    return false;
  }
  line_number = next_line_number++;
  line_buffer[0] = '\0';
  line_value = line_buffer;
  tag_char = 0;
  blank_line = false;
  return true;
}

void strip_spaces(char* text) {
  char* out = text;
  for (const char* in = text; *in != '\0'; ++in) {
    if (!is_white(*in)) *out++ = *in;
  }
  *out = '\0';
}

void reset_line_reader() {
  line_buffer[0] = '\0';
  line_value = line_buffer;
  tag_char = 0;
  blank_line = false;
  bad_line = false;
  line_number = 0;
  next_line_number = 1;
}

}  // namespace refmill
