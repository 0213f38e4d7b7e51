#ifndef REFMILL_PLATFORM_LETTER_CASE_H_
#define REFMILL_PLATFORM_LETTER_CASE_H_

namespace refmill {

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

#endif  // REFMILL_PLATFORM_LETTER_CASE_H_
