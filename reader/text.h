#ifndef REFMILL_READER_TEXT_H_
#define REFMILL_READER_TEXT_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace refmill {

// Characters are bytes of the DOS code page: 128 to 255 are letters (not
// <cctype>, whose answers depend on the locale and char's sign).

// Tab, line feed, vertical tab, form feed, carriage return and space.
constexpr bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_capital(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_letter(char c) {
  return is_ascii_capital(c) || (c >= 'a' && c <= 'z');
}
constexpr bool is_ascii_alnum(char c) {
  return is_ascii_letter(c) || is_digit(c);
}

// "A" to "Z" made small; every other byte as it is.
constexpr char ascii_lower(char c) {
  return is_ascii_capital(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether every character of text is a digit; true for "".
inline bool is_all_digits(const char* text) {
  for (; *text != '\0'; ++text) {
    if (!is_digit(*text)) return false;
  }
  return true;
}

// text without the white space at either end.
constexpr std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_white(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_white(text.back())) text.remove_suffix(1);
  return text;
}

// The 64-bit FNV-1a hash of text, for the small tables of names.
constexpr std::uint64_t hash_text(std::string_view text) {
  std::uint64_t hash = 14695981039346656037u;
  for (char c : text) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  }
  return hash;
}

// The 8 bytes at bytes, byte i in bits 8 * i on every machine.
inline std::uint64_t load_word(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  return word;
}

// One step of the hashes of the article set and the journal cache.
constexpr std::uint64_t mix_into(std::uint64_t state, std::uint64_t word) {
  state = (state ^ word) * 0xC2B2AE3D27D4EB4Fu;
  return state ^ state >> 29;
}

// Copies the length characters at src into dst, cut to fit, and a zero.
// Returns false when the text had to be cut.
template <std::size_t N>
bool copy_text(char (&dst)[N], const char* src, std::size_t length) {
  std::size_t kept = length < N - 1 ? length : N - 1;
  std::memmove(dst, src, kept);
  dst[kept] = '\0';
  return kept == length;
}

// The same for the zero-terminated text src.
template <std::size_t N>
bool copy_text(char (&dst)[N], const char* src) {
  return copy_text(dst, src, std::strlen(src));
}

// Turns "a" to "z" of text into "A" to "Z" in place; every other byte stays.
inline void uppercase_in_place(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 32);
  }
}

// The same for the length characters at text, eight at a time.
template <std::size_t N>
void uppercase_in_place(char (&text)[N], std::size_t length) {
  static_assert(N % 8 == 0, "whole words");
  constexpr std::uint64_t ONES = 0x0101010101010101;
  for (std::size_t i = 0; i < length; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + i, 8);
    // The high bit of each byte: set from "a" on, set past "z", set in the
    // byte itself (a letter of the code page).
    std::uint64_t low = word & 0x7F * ONES;
    std::uint64_t from_a = low + (0x80 - 'a') * ONES;
    std::uint64_t past_z = low + (0x80 - 'z' - 1) * ONES;
    word ^= (from_a & ~past_z & ~word & 0x80 * ONES) >> 2;
    std::memcpy(text + i, &word, 8);
  }
}

}  // namespace refmill

#endif  // REFMILL_READER_TEXT_H_
