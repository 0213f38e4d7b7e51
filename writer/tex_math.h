#ifndef REFMILL_WRITER_TEX_MATH_H_
#define REFMILL_WRITER_TEX_MATH_H_

#include <cstddef>
#include <span>
#include <string_view>

namespace refmill {

// The check of math: whether TeX takes a formula without an error (braces
// that pair, every script and argument there and no script doubled, only
// commands that plain LaTeX knows in math).

// Whether TeX takes the formula that runs from lines.front()[begin] to the
// next "$" of the lines, its line ends counting as spaces; false without a
// "$".
bool is_good_math(std::span<const std::string_view> lines, std::size_t begin);

// Where a math-only command at text[i] outside math ends when it is put in
// math: after its arguments, which must be there in braces on this line of
// length bytes, and after the scripts that follow it at once; 0 when it
// cannot be put in math.
std::size_t math_command_end(const char* text, std::size_t i,
                             std::size_t length);

}  // namespace refmill

#endif  // REFMILL_WRITER_TEX_MATH_H_
