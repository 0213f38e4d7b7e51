#ifndef REFMILL_PLATFORM_LETTER_CASE_H_
#define REFMILL_PLATFORM_LETTER_CASE_H_

namespace refmill {

// The case of a letter, as decode_letter() gives it: ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic, which hold the letters of code page 850
// and of the names and titles of exports. Any other code, digits and
// symbols included, is neither capital nor small.
bool is_capital_letter(char32_t code);
bool is_small_letter(char32_t code);

}  // namespace refmill

#endif  // REFMILL_PLATFORM_LETTER_CASE_H_
