#ifndef REFMILL_READER_LINE_READER_H_
#define REFMILL_READER_LINE_READER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/byte_scan.h"
#include "platform/console.h"
#include "platform/dos_text.h"
#include "reader/article_record.h"

namespace refmill {

// Characters one read takes of a line; a longer line arrives in pieces.
constexpr std::size_t LINE_READ_LENGTH = 510;
// The line buffer: a read fills at most LINE_READ_LENGTH + 1 of it.
constexpr std::size_t LINE_BUFFER_SIZE = 523;
// Column (counted from 0) where the value of a line begins: the columns
// before it are the head of a line, a space, the tag area and a space.
constexpr std::size_t VALUE_COLUMN = 11;
// The longest value of a line.
constexpr std::size_t MAX_VALUE_LENGTH = LINE_READ_LENGTH - VALUE_COLUMN;

// The head that a well-formed line with the tag tag has once the white
// space is dropped from its tag area: a space, the tag, spaces to column
// 11. As two words, the head's bytes 0 to 7 and 3 to 10, so that two
// comparisons tell a tag.
struct LineHead {
  std::uint64_t front;
  std::uint64_t back;
};

consteval LineHead head_of(std::string_view tag) {
  struct Word {
    char bytes[8];
  } front{}, back{};
  auto column = [tag](std::size_t i) {
    return i >= 1 && i - 1 < tag.size() ? tag[i - 1] : ' ';
  };
  for (std::size_t i = 0; i < 8; ++i) {
    front.bytes[i] = column(i);
    back.bytes[i] = column(i + 3);
  }
  // In memory order, as has_head() loads them.
  return {std::bit_cast<std::uint64_t>(front),
          std::bit_cast<std::uint64_t>(back)};
}

// Whether the VALUE_COLUMN bytes at head are expected.
inline bool has_head(const char* head, LineHead expected) {
  std::uint64_t front;
  std::uint64_t back;
  std::memcpy(&front, head, sizeof front);
  std::memcpy(&back, head + 3, sizeof back);
  return front == expected.front && back == expected.back;
}

// The reader state: what read_line() left of the current line.
struct LineState {
  // The VALUE_COLUMN bytes of the head of the current line: that of a
  // well-formed line, the white space of the tag area dropped (head_of()); a
  // malformed line has the head of its text when that is one word of at most
  // 9 characters, no white space in it, and one that is no tag's otherwise,
  // as a blank line has.
  const char* line_head;
  // The value: the text from column 12 on, unaltered (trailing spaces
  // included), up to a zero in it; empty for a blank line and for a line
  // shorter than 12 characters. A view, valid only until the next read, into
  // the input stream's buffer or into line_buffer, with no zero after it:
  // line_value_length tells where it ends. At most MAX_VALUE_LENGTH
  // characters.
  const char* line_value;
  std::size_t line_value_length;
  // The first character of the tag; 0 for a continuation line or a blank
  // line. A malformed line leaves it unchanged.
  char tag_char;
  // Set when the current line is empty; set or cleared by every read.
  bool blank_line;
  // The rule that the malformed line which set bad_line broke: the first
  // one since its users last cleared bad_line. Meaningless while bad_line is
  // clear.
  Loss bad_line_loss;
  // The number of the input line that the current line was read from,
  // counted from 1 by the line feeds read before it: the pieces of a line
  // longer than LINE_READ_LENGTH share its number, and a CR is no line end.
  // 0 before the first read.
  std::uint64_t line_number;
  // The number of the line the next read takes: line_number once more
  // while the current line has not ended, one past it after its line feed.
  std::uint64_t next_line_number;
  // A line that the input stream does not offer in place (peek_line()), as
  // read, and the head made of it: line_head is malformed_head exactly when
  // the current line is malformed.
  char line_buffer[LINE_BUFFER_SIZE];
  char head_buffer[VALUE_COLUMN];
  char malformed_head[VALUE_COLUMN];
};

extern constinit LineState line_state;

// Set by every malformed line; read_line() never clears it, its users (the
// record loop before each record) do.
extern constinit bool bad_line;

// A plain line: one that the input stream offers in place (peek_line()),
// empty, or at least 11 characters long and framed, its tag area blank (a
// continuation line) or one run of characters from column 2 on, so that its
// first columns are its head as they stand. Nearly every line of an export
// is one.
struct PlainLine {
  TextLine line;
  bool continuation;
};

// The bits of a block's space marks for the tag area, the frame, and the
// whole head of a continuation line.
constexpr unsigned TAG_COLUMNS = ((1u << (VALUE_COLUMN - 2)) - 1) << 1;
constexpr unsigned FRAME_COLUMNS = 1u | 1u << (VALUE_COLUMN - 1);
constexpr unsigned HEAD_COLUMNS = (1u << VALUE_COLUMN) - 1;

// Whether the bytes from text to end, which the input stream buffers, begin
// with a plain line: then sets plain.
[[gnu::always_inline]] inline bool find_plain_line(const char* text,
                                                   const char* end,
                                                   PlainLine& plain) {
  if (end - text < std::ptrdiff_t{SCAN_BLOCK} ||
      !find_line(text, static_cast<std::size_t>(end - text), LINE_READ_LENGTH,
                 plain.line)) {
    return false;
  }
  plain.continuation = false;
  if (plain.line.length == 0) return true;
  unsigned spaces = marks_of(flag_bytes_equal(text, ' '));
  plain.continuation = (spaces & HEAD_COLUMNS) == HEAD_COLUMNS;
  // The tag's columns: one run from column 2 on, which adding the run's
  // lowest bit closes up.
  unsigned tag = ~spaces & TAG_COLUMNS;
  return plain.line.length >= VALUE_COLUMN &&
         (plain.continuation || ((spaces & FRAME_COLUMNS) == FRAME_COLUMNS &&
                                 (tag & (tag + 2)) == 0));
}

// The head of a blank line, and of a malformed one that is no tag: no
// head_of() is all zeros.
inline constexpr char NO_HEAD[VALUE_COLUMN] = {};

// The two ends of read_lines_while(): reads a plain line that
// find_plain_line() found where the stream's unread bytes begin; reads any
// other line into line_buffer and classifies it.
inline void take_plain_line(const PlainLine& plain) {
  const TextLine& line = plain.line;
  skip_line(input_stream, line);
  line_state.line_number = line_state.next_line_number++;
  line_state.blank_line = line.length == 0;
  if (line_state.blank_line) {
    line_state.line_head = NO_HEAD;
    line_state.line_value = NO_HEAD;
    line_state.line_value_length = 0;
    line_state.tag_char = 0;
    return;
  }
  line_state.line_head = line.text;
  line_state.line_value = line.text + VALUE_COLUMN;
  line_state.line_value_length = line.length - VALUE_COLUMN;
  line_state.tag_char = plain.continuation ? '\0' : line.text[1];
}
void read_line_in_buffer();

// Reads the next lines of input_stream while each is a plain line that
// pass(plain) passes over, and then the first other line, which becomes the
// current line. The reader state is what read_line() on each line in turn
// would leave; the lines passed over set no flag.
template <typename Pass>
inline void read_lines_while(Pass pass) {
  PlainLine plain;
  bool found = false;
  if (!input_stream.at_end) {
    const char* at = input_stream.data + input_stream.position;
    const char* end = input_stream.data + input_stream.size;
    const char* last = nullptr;  // The last line passed over.
    std::uint64_t passed = 0;
    while ((found = find_plain_line(at, end, plain)) && pass(plain)) {
      last = at;
      at = plain.line.next;
      ++passed;
    }
    if (last != nullptr) {
      skip_line(input_stream, {at, 0, at});
      line_state.next_line_number += passed;
      // What a malformed line after them keeps.
      line_state.tag_char = last[1] != ' ' ? last[1] : '\0';
    }
  }
  if (found) return take_plain_line(plain);
  read_line_in_buffer();
}

// Reads the next line of input_stream, at most LINE_READ_LENGTH characters
// of it (a longer line arrives in pieces, each classified on its own), and
// classifies it: blank (empty), malformed (shorter than 11 characters, or no
// space character in column 1 or column 11), tagged (a tag in columns 2 to
// 10, white space dropped from it) or continuation (only white space there).
// Never fails and never prints: a malformed line sets bad_line. The read
// that meets the end of the input (or a Ctrl-Z) sets input_stream.at_end and
// still delivers what it found, such as a last line without a line feed;
// every read after it delivers a blank line.
inline void read_line() {
  read_lines_while([](const PlainLine&) { return false; });
}

// Gives the reader state its initial values again: an empty line, no tag,
// both flags clear, line numbers from 1 again (tests and fuzzers run many
// inputs in one process).
void reset_line_reader();

}  // namespace refmill

#endif  // REFMILL_READER_LINE_READER_H_
