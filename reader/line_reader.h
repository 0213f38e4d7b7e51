#ifndef REFMILL_READER_LINE_READER_H_
#define REFMILL_READER_LINE_READER_H_

#include <cstddef>

namespace refmill {

// Characters one read takes of a line; a longer line arrives in pieces.
constexpr std::size_t LINE_READ_LENGTH = 510;
// The line buffer: a read fills at most LINE_READ_LENGTH + 1 of it.
constexpr std::size_t LINE_BUFFER_SIZE = 523;
// Column (counted from 0) where the value of a line begins.
constexpr std::size_t VALUE_COLUMN = 11;

// The reader state: what read_line() left of the current line.

// The current line. A well-formed line: its compacted tag, zero-terminated,
// with the value still in place from column 12 on. A malformed line: the
// line as read. A blank line: empty.
extern char line_buffer[LINE_BUFFER_SIZE];
// Points into line_buffer at the value's first column, or at an empty string.
// A view, not a copy: valid only until the next read_line().
extern const char* line_value;
// The first character of the compacted tag; 0 for a continuation line or a
// blank line. A malformed line leaves it unchanged.
extern char tag_char;
// Set when the current line is empty; set or cleared by every read.
extern bool blank_line;
// Set by every malformed line; read_line() never clears it, its users do.
extern bool bad_line;

// Reads the next line of input_stream and classifies it as blank, malformed
// (shorter than 11 characters, or no space in column 1 or column 11), tagged
// or continuation. Never fails and never prints: a malformed line sets
// bad_line; the end of input shows on input_stream.at_end, and every read
// after it delivers a blank line.
void read_line();

// Removes every white-space character of text in place; the other
// characters close up in their order.
void strip_spaces(char* text);

// Empties the reader state (tests and fuzzers).
void reset_line_reader();

}  // namespace refmill

#endif  // REFMILL_READER_LINE_READER_H_
