#ifndef REFMILL_READER_LINE_READER_H_
#define REFMILL_READER_LINE_READER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reader/article_record.h"

namespace refmill {

// Characters one read takes of a line; a longer line arrives in pieces.
constexpr std::size_t LINE_READ_LENGTH = 510;
// The line buffer: a read fills at most LINE_READ_LENGTH + 1 of it.
constexpr std::size_t LINE_BUFFER_SIZE = 523;
// Column (counted from 0) where the value of a line begins.
constexpr std::size_t VALUE_COLUMN = 11;

// The reader state: what read_line() left of the current line. One object,
// so that a run has one place to reset.
struct LineState {
  // The current line. A well-formed line: its compacted tag,
  // zero-terminated, with the value still in place from column 12 on. A
  // malformed line: the line as read. A blank line: empty.
  char line_buffer[LINE_BUFFER_SIZE];
  // The value: the text of line_buffer from column 12 on, unaltered
  // (trailing spaces included); empty for a blank line and for a line
  // shorter than 12 characters. A view into line_buffer, not a copy (after
  // read_next_line(), a view into the input stream's buffer): valid only
  // until the next read. At most LINE_READ_LENGTH - VALUE_COLUMN characters.
  const char* line_value;
  // The length of line_value: its characters before its first zero, or the
  // whole value that read_next_line() left in the input stream's buffer.
  std::size_t line_value_length;
  // The first character of the compacted tag; 0 for a continuation line or
  // a blank line. A malformed line leaves it unchanged.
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
};

extern constinit LineState line_state;

// Set by every malformed line; read_line() never clears it, its users (the
// record loop before each record) do.
extern constinit bool bad_line;

// Reads the next line of input_stream, at most LINE_READ_LENGTH characters
// of it (a longer line arrives in pieces, each classified on its own), and
// classifies it: blank (empty), malformed (shorter than 11 characters, or no
// space character in column 1 or column 11), tagged (a tag in columns 2 to
// 10, white space dropped from it) or continuation (only white space there).
// Never fails and never prints: a malformed line sets bad_line. The read
// that meets the end of the input (or a Ctrl-Z) sets input_stream.at_end and
// still delivers what it found, such as a last line without a line feed;
// every read after it delivers a blank line.
void read_line();

// A plain line: one that the input stream offers whole (see peek_line()),
// at least 11 characters long, framed, with a tag area that is blank (a
// continuation line) or one run of characters from column 2 on, spaces
// after it; the first 16 bytes from its start must be buffered. Nearly every
// line of an export is one.

// Reads the next line as read_line() does, but a plain line the quick way:
// its value stays in the input stream's buffer, line_value views it there
// (no zero after it: line_value_length tells where it ends) until the next
// read, and line_buffer holds its compacted tag alone. Every other line is
// read by read_line().
void read_next_line();

// The room read_continuation_value() needs for a value.
constexpr std::size_t CONTINUATION_VALUE_SIZE = LINE_READ_LENGTH - VALUE_COLUMN;

// Reads the next line as read_next_line() does, but for the commonest line
// of a record, a plain continuation line with a value: its
// value goes, zero-terminated, to value unless that is null, line_buffer
// and line_value are emptied, the rest of the reader state is left as
// read_line() would leave it, and true is returned. value must have room
// for CONTINUATION_VALUE_SIZE bytes. For any other line false is returned.
bool read_continuation_value(char* value);

// The first LINE_START_SIZE bytes of a line, column 1 and the first columns
// of the tag area, as one number in memory order: what line_start_of() makes
// of a tag.
constexpr std::size_t LINE_START_SIZE = 8;
using LineStart = std::uint64_t;

// The line start of a framed line whose tag area holds tag from column 2
// on, spaces after it.
constexpr LineStart line_start_of(std::string_view tag) {
  struct {
    char bytes[LINE_START_SIZE];
  } start{};
  for (std::size_t i = 0; i < LINE_START_SIZE; ++i) {
    start.bytes[i] = i >= 1 && i - 1 < tag.size() ? tag[i - 1] : ' ';
  }
  return std::bit_cast<LineStart>(start);
}

// Reads lines as read_next_line() does for as long as each is one that a
// reader looking for the lines that start with one of stops would pass
// over: a plain line whose line start is none of the stop_count stops
// (every continuation line is one). Then reads the next line, the first
// that is not such a line, with read_next_line(). The reader state is what
// the reads leave; no line passed over is malformed, so bad_line stays as it
// was.
void pass_over_lines(const LineStart* stops, std::size_t stop_count);

// Gives the reader state its initial values again: an empty line, no tag,
// both flags clear, line numbers from 1 again (tests and fuzzers run many
// inputs in one process).
void reset_line_reader();

}  // namespace refmill

#endif  // REFMILL_READER_LINE_READER_H_
