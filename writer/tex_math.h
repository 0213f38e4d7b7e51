#ifndef REFMILL_WRITER_TEX_MATH_H_
#define REFMILL_WRITER_TEX_MATH_H_

#include <cstddef>
#include <cstdint>

namespace refmill {

// The check of math: whether TeX takes a formula without an error (braces
// that pair, every script and argument there and no script doubled, only
// commands that plain LaTeX knows in math). What the check knows of one
// group of the formula:
struct MathLevel {
  std::uint8_t wanted = 0;    // Arguments the last operator still wants.
  bool wants_script = false;  // That operator is "^" or "_".
  bool after_primes = false;  // A "^" the primes took: a macro reads its
                              // argument, one token or a group.
  bool superscript = false;   // The symbol before has one already,
  bool subscript = false;     // and a subscript;
  bool after_prime = false;   // a prime came just now.
};

constexpr std::size_t MATH_DEPTH = 32;  // Deeper groups make a formula text.

struct MathCheck {
  MathLevel levels[MATH_DEPTH];
  std::size_t depth = 0;
  bool good = true;
  bool empty = true;
};

// Gives check the formula text[begin] to text[end], after a space: once for
// each line of a formula, whose line ends count as spaces.
void read_math(MathCheck& check, const char* text, std::size_t begin,
               std::size_t end);

// Whether what check was given is a whole formula that TeX takes.
bool is_whole_formula(const MathCheck& check);

// Where a math-only command at text[i] outside math ends when it is put in
// math: after its arguments, which must be there in braces on this line of
// length bytes, and after the scripts that follow it at once; 0 when it
// cannot be put in math.
std::size_t math_command_end(const char* text, std::size_t i,
                             std::size_t length);

}  // namespace refmill

#endif  // REFMILL_WRITER_TEX_MATH_H_
