#ifndef REFMILL_PLATFORM_CODE_PAGE_H_
#define REFMILL_PLATFORM_CODE_PAGE_H_

#include <cstddef>

namespace refmill {

// One letter of the input: its Unicode code point and the bytes it took.
struct Letter {
  char32_t code = 0;
  std::size_t length = 1;
};

// Decodes the letter that starts text, of which length bytes (at least one)
// may be read: valid UTF-8 (an editor may have made it of an export) is one
// letter, any other byte one letter of code page 850. Reads no byte after
// one that cannot go on a sequence: a zero-ended text may give length 4.
Letter decode_letter(const char* text, std::size_t length);

// Writes code as UTF-8 to out (room for 4 bytes) and returns its length; a
// code that decode_letter() never gives is written as '?'.
std::size_t put_utf8(char32_t code, char* out);

// The lower-case ASCII letters for code in a citation key: "a" to "z" for
// either case, the base letter of an accented Latin letter, two for a
// ligature or a letter without a base ("ss", "ae", "th"); "" for anything
// else, digits included. Static text.
const char* key_letters(char32_t code);

enum class LatexKind : unsigned char {
  none,  // No meaning in text (box drawing, controls, unknown letters).
  text,  // A text form: {\"o}, {\ss}, --.
  math,  // A math form, to stand in math: \mu, ^\circ.
};

struct LatexLetter {
  const char* form;  // Static; "?" for kind none.
  LatexKind kind;
  bool approximate;           // The nearest plain letters: "{d}" for eth.
  bool command_only = false;  // A command in UTF-8 text too: T1 lacks it.
};

// The LaTeX form of code, at least U+0080, for Latin-1, Latin Extended-A,
// Greek, common punctuation and math symbols and ACCENT_LETTERS. Accented
// letters are braced, {\"o}, for bibtex to take as one letter, and work with
// OT1 fonts. A math form is one token, a group, or begins with "^" (for the
// caller to brace in math).
LatexLetter latex_letter(char32_t code);

// The longest form latex_letter() gives, in bytes.
constexpr std::size_t LATEX_FORM_MAX = 20;

// Latin Extended-A pairs its letters capital first, but from U+0139 to
// U+0148 and from U+0179 to U+017E the odd codes are the capitals. U+0138,
// U+0149 and U+017F have no capital; U+0178 is the capital of U+00FF.
constexpr bool is_extended_a_capital(char32_t code) {
  if (code == 0x0178) return true;
  if (code == 0x0138 || code == 0x0149 || code == 0x017F) return false;
  bool odd_capitals = (code >= 0x0139 && code <= 0x0148) || code >= 0x0179;
  return ((code & 1) != 0) == odd_capitals;
}

// The case of a code point in ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic, which hold the letters of code page 850 and of exports' names
// and titles. Anything else is neither.
constexpr bool is_capital_letter(char32_t code) {
  if (code < 0x80) return code >= 'A' && code <= 'Z';
  if (code >= 0x00C0 && code <= 0x00DE) return code != 0x00D7;
  if (code >= 0x0100 && code <= 0x017F) return is_extended_a_capital(code);
  return (code >= 0x0391 && code <= 0x03A9 && code != 0x03A2) ||
         (code >= 0x0400 && code <= 0x042F);
}

constexpr bool is_small_letter(char32_t code) {
  if (code < 0x80) return code >= 'a' && code <= 'z';
  if (code == 0x00B5) return true;  // The micro sign is a small mu.
  if (code >= 0x00DF && code <= 0x00FF) return code != 0x00F7;
  if (code >= 0x0100 && code <= 0x017F) return !is_extended_a_capital(code);
  return (code >= 0x03AC && code <= 0x03CE) ||
         (code >= 0x0430 && code <= 0x045F);
}

}  // namespace refmill

#endif  // REFMILL_PLATFORM_CODE_PAGE_H_
