#ifndef REFMILL_PLATFORM_LETTER_CASE_H_
#define REFMILL_PLATFORM_LETTER_CASE_H_

namespace refmill {

// The case of a code point in ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic, which hold the letters of code page 850 and of exports' names
// and titles. Anything else is neither.
bool is_capital_letter(char32_t code);
bool is_small_letter(char32_t code);

}  // namespace refmill

#endif  // REFMILL_PLATFORM_LETTER_CASE_H_
