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
// may be read. Exports are in code page 850, but some have been through an
// editor that saved them as UTF-8: a byte sequence that is valid UTF-8 (two
// to four bytes in their shortest form, no surrogate, at most U+10FFFF) is
// one letter; any other byte is one letter of code page 850, bytes below 128
// being ASCII. Never fails; a zero byte is the letter 0. No byte after one
// that cannot go on a sequence is read, so a zero-terminated text may be
// given a length of 4.
Letter decode_letter(const char* text, std::size_t length);

// The code point of a byte of code page 850.
char32_t code_page_letter(unsigned char byte);

// Writes code as UTF-8 to out, which needs room for 4 bytes, and returns the
// number of bytes written. A code beyond U+10FFFF or a surrogate, which
// decode_letter() never gives, is written as '?'.
std::size_t put_utf8(char32_t code, char* out);

// The lower-case ASCII letters that stand for code in a citation key: the
// letter itself for "a" to "z", its lower case for "A" to "Z", the base
// letter for an accented Latin letter ("o" for U+00F6 and U+00F8), two
// letters for the ligatures and for a few letters without a base ("ss" for
// U+00DF, "ae" for U+00E6, "th" for U+00FE). An empty string for anything
// else, digits included. The text is static.
const char* key_letters(char32_t code);

// How LaTeX writes a letter beyond ASCII.
enum class LatexKind : unsigned char {
  none,  // No meaning in text (box drawing, controls, unknown letters).
  text,  // A text form: {\"o}, {\ss}, --.
  math,  // A math form, to stand in math: \mu, ^\circ.
};

// The LaTeX form of one letter: form is static text, "?" when kind is none.
struct LatexLetter {
  const char* form;
  LatexKind kind;
  // The form holds the nearest plain letters, braced, for a letter that
  // plain LaTeX cannot typeset ("{d}" for the eth): its fonts lack it, and
  // so does LaTeX's reading of UTF-8.
  bool approximate;
  // The letter is its accent command ("{\\.a}" for U+0227), which stands in
  // UTF-8 text too: LaTeX's utf8 input with T1 fonts does not define it.
  bool command_only = false;
};

// The LaTeX form of code, a code point of U+0080 or above (ASCII is the
// caller's). Text forms of accented letters are braced, {\"o}, so that
// bibtex sorts and abbreviates them as one letter, and all work with plain
// LaTeX's OT1 fonts. A math form is one token, or a group, or begins with
// "^" (a superscript without a base: the caller braces it inside math).
// Latin-1, Latin Extended-A, Greek, the common punctuation and math symbols
// have forms, and so have the letters of ACCENT_LETTERS; anything else is
// kind none.
LatexLetter latex_letter(char32_t code);

// The longest form latex_letter() gives, in bytes.
constexpr std::size_t LATEX_FORM_MAX = 20;

}  // namespace refmill

#endif  // REFMILL_PLATFORM_CODE_PAGE_H_
