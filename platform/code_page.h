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
// may be read: valid UTF-8 (which an editor may have made of an export) is
// one letter, any other byte one letter of code page 850. Never fails; reads
// no byte after one that cannot go on a sequence, so a zero-terminated text
// may be given a length of 4.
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
  // Braced plain letters for one LaTeX cannot typeset ("{d}" for the eth).
  bool approximate;
  // An accent command to keep in UTF-8 text too: LaTeX's utf8 input with T1
  // fonts lacks the letter.
  bool command_only = false;
};

// The LaTeX form of code, at least U+0080, for Latin-1, Latin Extended-A,
// Greek, common punctuation and math symbols and ACCENT_LETTERS. Accented
// letters are braced, {\"o}, for bibtex to take as one letter, and work with
// OT1 fonts. A math form is one token, a group, or begins with "^" (for the
// caller to brace in math).
LatexLetter latex_letter(char32_t code);

// The longest form latex_letter() gives, in bytes.
constexpr std::size_t LATEX_FORM_MAX = 20;

}  // namespace refmill

#endif  // REFMILL_PLATFORM_CODE_PAGE_H_
