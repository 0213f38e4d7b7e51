#ifndef REFMILL_READER_TEXT_H_
#define REFMILL_READER_TEXT_H_

#include <cstddef>
#include <cstring>

namespace refmill {

// Character classes of the DOS code page. Bytes 128 to 255 are letters of
// the code page: never white space, never digits. <cctype> is not used, since
// its answers depend on the locale and on the sign of char.

// Tab, line feed, vertical tab, form feed, carriage return and space.
constexpr bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// "0" to "9" only.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Copies src into dst, cut to fit; dst always ends with a zero.
// Returns false when src had to be cut.
template <std::size_t N>
bool copy_text(char (&dst)[N], const char* src) {
  // One library scan and one block copy beat a loop over the characters
  // for all but the shortest texts.
  std::size_t length = std::strlen(src);
  std::size_t kept = length < N - 1 ? length : N - 1;
  std::memmove(dst, src, kept);
  dst[kept] = '\0';
  return kept == length;
}

// Appends src to the text in dst, cut to fit; dst always ends with a zero.
// Returns false when src had to be cut.
template <std::size_t N>
bool append_text(char (&dst)[N], const char* src) {
  std::size_t i = 0;
  while (i + 1 < N && dst[i] != '\0') ++i;
  for (; i + 1 < N && *src != '\0'; ++i, ++src) dst[i] = *src;
  dst[i] = '\0';
  return *src == '\0';
}

}  // namespace refmill

#endif  // REFMILL_READER_TEXT_H_
