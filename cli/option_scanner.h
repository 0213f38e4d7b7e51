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

// Reads the next option letter of argument_vector, whose element 0 is the
// program's name. option_string lists the letters, each followed by ':',
// ';' or '!' when it takes one, two or three arguments (these three are
// never letters). Letters are grouped behind '-'; an element that begins
// otherwise ("/tmp/in" too) and "-" alone end the options and are operands;
// "--" (any element whose second character is '-' or '/') ends them and is
// consumed. A letter takes the rest of its group as its first argument,
// then whole elements, whatever they begin with.
// Returns the letter when accepted; 0 when rejected (an illegal letter, or
// too few arguments), after one message line on standard_output unless
// option_error_report is zero; OPTION_END when the options have ended, and
// on every call after. Never reads an element at or beyond argument_count,
// never moves option_index beyond it, never writes into the vector.
char next_option(int argument_count, char* const* argument_vector,
                 const char* option_string);

// Puts the scanner back into its initial state, for another vector.
void reset_option_scanner();

}  // namespace refmill

#endif  // REFMILL_CLI_OPTION_SCANNER_H_
