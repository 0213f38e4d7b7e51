#ifndef REFMILL_CLI_OPTION_SCANNER_H_
#define REFMILL_CLI_OPTION_SCANNER_H_

namespace refmill {

// The result that ends the options: 0xFF, -1 as a signed character.
constexpr char OPTION_END = static_cast<char>(0xFF);

// The scanner's state, for the caller to read between calls.
extern int option_index;         // After OPTION_END, the first operand.
extern int option_error_report;  // Rejections are reported unless zero.
extern int option_letter;        // The latest letter, as its unsigned code.
// The arguments of the latest accepted letter, views into the vector, null
// beyond its count; a rejection leaves them.
extern const char* option_argument;
extern const char* option_argument_2;
extern const char* option_argument_3;
extern const char* option_cursor;  // The next letter of the current group.

// Reads the next option letter of argument_vector (element 0: the program's
// name). option_string lists the letters, each followed by ':', ';' or '!'
// when it takes one, two or three arguments (the three are never letters).
// Letters are grouped behind '-'; any other element and "-" alone end the
// options as operands; an element whose second character is '-' or '/' ends
// them and is consumed. An argument is the rest of the group, then whole
// elements. Returns the letter; 0 for an illegal letter or too few
// arguments, after a message line unless option_error_report is zero;
// OPTION_END at the end and after it. Reads no element at or beyond
// argument_count, never writes into the vector.
char next_option(int argument_count, char* const* argument_vector,
                 const char* option_string);

// Puts the scanner back into its initial state, for another vector.
void reset_option_scanner();

}  // namespace refmill

#endif  // REFMILL_CLI_OPTION_SCANNER_H_
