#ifndef REFMILL_WRITER_TEX_MATH_H_
#define REFMILL_WRITER_TEX_MATH_H_

#include <cstddef>
#include <cstdint>

namespace refmill {

// The check of math: whether TeX takes a formula without an error.

// TeX's rules for the scripts and arguments of one group of a formula.
struct MathLevel {
  std::uint8_t wanted = 0;    // Arguments the last operator still wants.
  bool wants_script = false;  // That operator is "^" or "_".
  bool after_primes = false;  // A "^" the primes took: a macro reads its
                              // argument, one token or a group.
  bool superscript = false;   // The symbol before has one already,
  bool subscript = false;     // and a subscript;
  bool after_prime = false;   // a prime came just now.
};

// Deeper groups than this make a formula text.
static constexpr std::size_t MATH_DEPTH = 32;

// Follows a formula part by part and finds whether TeX takes it without an
// error: braces that pair, no double script, every script and argument
// there, only commands that plain LaTeX knows in math.
struct MathCheck {
  MathLevel levels[MATH_DEPTH];
  std::size_t depth = 0;
  bool good = true;
  bool empty = true;
};

// A part of a formula, as the check sees it.
enum class MathPart : unsigned char {
  skip,      // White space.
  argument,  // One token that may stand as an argument or a script.
  scripted,  // One that may stand as a script only ("+" in "K^+").
  atom,      // A symbol that may carry scripts but is no argument.
  declaration,
  open,
  close,
  superscript,
  subscript,
  prime,
  command,           // Wants args arguments.
  scripted_command,  // The same, and may stand as a script.
  bad,
};

// Gives the check the next part of the formula, with the arguments a
// command part wants.
void feed_math(MathCheck& check, MathPart part, std::uint8_t args = 0);

// Whether what the check was given is a whole formula that TeX takes.
bool is_whole_formula(const MathCheck& check);

// Reads the formula part at text[i] (length bytes in the line), gives it to
// check with the arguments it wants, and returns the bytes it took.
std::size_t read_math_part(MathCheck& check, const char* text, std::size_t i,
                           std::size_t length);

// Where a math-only command at text[i] outside math ends when it is put in
// math: after its arguments, which must be there in braces on this line,
// and after the scripts that follow it at once. 0 when it cannot be.
std::size_t math_command_end(const char* text, std::size_t i,
                             std::size_t length);

}  // namespace refmill

#endif  // REFMILL_WRITER_TEX_MATH_H_
