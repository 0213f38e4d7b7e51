#ifndef REFMILL_READER_LINE_READER_H_
#define REFMILL_READER_LINE_READER_H_

#include <cstddef>
#include <cstdint>

#include "reader/article_record.h"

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
// The value: the text of line_buffer from column 12 on, unaltered (trailing
// spaces included); empty for a blank line and for a line shorter than 12
// characters. A view into line_buffer, not a copy: valid only until the next
// read_line(). At most LINE_READ_LENGTH - VALUE_COLUMN characters.
extern const char* line_value;
// The length of line_value: its characters before its first zero.
extern std::size_t line_value_length;
// The first character of the compacted tag; 0 for a continuation line or a
// blank line. A malformed line leaves it unchanged.
extern char tag_char;
// Set when the current line is empty; set or cleared by every read.
extern bool blank_line;
// Set by every malformed line; read_line() never clears it, its users do.
extern bool bad_line;
// The rule that the malformed line which set bad_line broke: the first one
// since its users last cleared bad_line. Meaningless while bad_line is clear.
extern Loss bad_line_loss;
// The number of the input line that the current line was read from, counted
// from 1 by the line feeds read before it: the pieces of a line longer than
// LINE_READ_LENGTH share its number, and a CR is no line end. 0 before the
// first read.
extern std::uint64_t line_number;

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

// The room read_continuation_value() needs for a value.
constexpr std::size_t CONTINUATION_VALUE_SIZE = LINE_READ_LENGTH - VALUE_COLUMN;

// Reads the next line as read_line() does, but for the commonest line of a
// record: a continuation line with a value that the input stream offers
// whole (see peek_line(); a line with a control byte, say, is not offered).
// Such a line's value goes, zero-terminated, to value unless that is null,
// and not to line_buffer: the reader state is left as read_line() would
// leave it but for line_buffer and line_value, which are emptied, and true
// is returned. value must have room for CONTINUATION_VALUE_SIZE bytes. Any
// other line is read by read_line(), and false is returned.
bool read_continuation_value(char* value);

// Gives the reader state its initial values again: an empty line, no tag,
// both flags clear, line numbers from 1 again (tests and fuzzers run many
// inputs in one process).
void reset_line_reader();

}  // namespace refmill

#endif  // REFMILL_READER_LINE_READER_H_
