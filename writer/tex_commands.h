#ifndef REFMILL_WRITER_TEX_COMMANDS_H_
#define REFMILL_WRITER_TEX_COMMANDS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace refmill {

// What refmill knows of TeX's commands: one that is not in its table is a
// backslash that prints as one. What a command is outside math:
enum class InText : unsigned char {
  other,   // Unknown in text: written as \textbackslash{} and its name.
  keep,    // A text command, kept when its argument is there.
  accent,  // An accent, kept when a letter follows (\v s, \c{c}).
  wrap,    // Known in math only: put in math, with its arguments.
};

// A part of a formula, as the check of math sees it, a command's too.
enum class MathPart : unsigned char {
  skip,         // White space.
  argument,     // One token that may stand as an argument or a script.
  scripted,     // One that may stand as a script only ("+" in "K^+").
  atom,         // May carry scripts but is no argument (\int, \log, \quad).
  declaration,  // A font change (\rm).
  open,
  close,
  superscript,
  subscript,
  prime,
  command,           // Takes args arguments (\sqrt, \bar).
  scripted_command,  // The same, and may stand as a script (\frac).
  bad,               // Not known in math: the formula is text.
};

struct Command {
  std::string_view name;
  InText text;
  MathPart math;
  std::uint8_t args;
};

// The command of that name, or nullptr.
const Command* find_command(std::string_view name);

// A backslash and what belongs to it: a control word and its command (or
// nullptr), a control symbol and its character, or a backslash alone.
struct ControlSequence {
  std::size_t length;  // The backslash included.
  const Command* command;
  char symbol;  // 0 for a control word or a backslash alone.
};

// Reads the control sequence at text[0], a backslash, of which length bytes
// are there (a zero ends them too); a backslash at their end or before a
// byte beyond ASCII is alone. Without look_up, command stays null.
ControlSequence read_control(const char* text, std::size_t length,
                             bool look_up = true);

// Whether c is one of set: a loop the compiler unrolls for a constant set,
// where find() would call memchr().
constexpr bool is_one_of(char c, std::string_view set) {
  for (char member : set) {
    if (member == c) return true;
  }
  return false;
}

// Control symbols that are accents and take a letter (\'e, \"{o}, \^\i);
// that stand in text whatever follows (not "\/" and "\@", which TeX
// refuses before a paragraph has begun); that stand in math as a symbol.
constexpr std::string_view ACCENT_SYMBOLS = "'`^\"~=.";
constexpr std::string_view TEXT_SYMBOLS = "&%#$_-";
constexpr std::string_view MATH_SYMBOLS = "&%#$_ ,;:!>|{}";

// Whether a command whose name starts with a capital takes what follows
// it: amsmath's capital accents (\Hat, \Vec, ...) and "Big...", "Make...".
bool capital_command_takes_argument(std::string_view name);

}  // namespace refmill

#endif  // REFMILL_WRITER_TEX_COMMANDS_H_
