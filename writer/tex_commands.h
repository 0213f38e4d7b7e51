#ifndef REFMILL_WRITER_TEX_COMMANDS_H_
#define REFMILL_WRITER_TEX_COMMANDS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace refmill {

// Commands. What refmill knows of a TeX command decides what it does with
// it; the lists are written down once, here, and a command not on them is
// a backslash that prints as one.

// What a command is outside math.
enum class InText : unsigned char {
  other,   // Not known in text: written as \textbackslash{} and its name.
  keep,    // A text command, kept when its argument is there.
  accent,  // An accent, kept when a letter follows (\v s, \c{c}).
  wrap,    // Known in math only: put in math, with its arguments.
};

// What a command is inside math.
enum class InMath : unsigned char {
  bad,               // Not known in math: the "$" pair holding it is text.
  symbol,            // One token: may stand as a script or as an argument.
  atom,              // A symbol of several tokens (\notin, \int, \log, \ldots).
  space,             // Glue or a kern (\quad): nothing a script may follow.
  declaration,       // A font change (\rm): no symbol at all.
  command,           // Takes args arguments (\sqrt, \bar).
  scripted_command,  // The same, and may stand as a script (\mathrm, \frac).
};

struct Command {
  const char* name;
  InText text;
  InMath math;
  std::uint8_t args;
};

// The command of the name of length bytes, or nullptr.
const Command* find_command(const char* name, std::size_t length);

// A backslash and what belongs to it.
struct ControlSequence {
  std::size_t length;      // The backslash included.
  const Command* command;  // A known control word's, or nullptr.
  char symbol;             // A control symbol's character; 0 for a control
                           // word or a backslash alone.
};

// Reads the control sequence at text[0], a backslash, of which length bytes
// are there (a zero ends them too): a control word (letters), a control
// symbol (one ASCII character), or a backslash alone before the end of the
// text or a letter beyond ASCII. The one reading of a backslash for every
// part of the writer. With look_up off the command of a control word is left
// null, for a scan that wants only where a control sequence ends.
ControlSequence read_control(const char* text, std::size_t length,
                             bool look_up = true);

// Text accents that take a letter: \'e, \"{o}, \^\i.
bool is_accent_symbol(char c);

// Control symbols kept in text as they stand, whatever follows. Not "\/"
// and "\@", which TeX refuses where a paragraph has not begun yet.
bool is_text_symbol(char c);

// Control symbols that stand in math as a symbol of their own or a space.
bool is_math_symbol(char c);

// Whether a command whose name starts with a capital takes what follows
// it: amsmath's capital accents (\Hat, \Vec, ...) and the names that start
// with "Big" or "Make".
bool capital_command_takes_argument(std::string_view name);

}  // namespace refmill

#endif  // REFMILL_WRITER_TEX_COMMANDS_H_
