#ifndef REFMILL_READER_TEXT_H_
#define REFMILL_READER_TEXT_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The bytes copy_short_text() moves at once: more than the values of nearly
// all lines of an export, which are at most 59 characters.
constexpr std::size_t SHORT_TEXT_SPAN = 64;

// Copies the zero-terminated text at src, its zero included, to dst with one
// move of SHORT_TEXT_SPAN bytes when the text is shorter than that and holds
// no line feed, so that neither a library call nor a loop whose exit depends
// on the text's length is needed. src and dst must each have SHORT_TEXT_SPAN
// bytes of room, all of src's set (as in static buffers). Returns the text's
// length, or SHORT_TEXT_SPAN when the span holds no zero or a line feed
// comes first; dst then holds the span but no whole copy, and the caller
// copies the long way.
inline std::size_t copy_short_text(char* dst, const char* src) {
#if defined(__SSE2__)
  // Looked at before the copy, so that the stores, which might alias src
  // for all the compiler knows, force no second load.
  constexpr std::size_t BLOCKS = SHORT_TEXT_SPAN / 16;
  __m128i blocks[BLOCKS];
  std::uint64_t stops = 0;  // A zero or a line feed.
  for (std::size_t i = 0; i < BLOCKS; ++i) {
    blocks[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * i));
    __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(blocks[i], _mm_setzero_si128()),
                                _mm_cmpeq_epi8(blocks[i], _mm_set1_epi8('\n')));
    stops |= static_cast<std::uint64_t>(
                 static_cast<unsigned>(_mm_movemask_epi8(stop)))
             << (16 * i);
  }
  for (std::size_t i = 0; i < BLOCKS; ++i) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * i), blocks[i]);
  }
  if (stops == 0) return SHORT_TEXT_SPAN;
  auto first = static_cast<std::size_t>(std::countr_zero(stops));
  return src[first] == '\0' ? first : SHORT_TEXT_SPAN;
#else
  std::memcpy(dst, src, SHORT_TEXT_SPAN);
  const void* zero = std::memchr(src, '\0', SHORT_TEXT_SPAN);
  if (zero == nullptr) return SHORT_TEXT_SPAN;
  auto length = static_cast<std::size_t>(static_cast<const char*>(zero) - src);
  if (std::memchr(src, '\n', length) != nullptr) return SHORT_TEXT_SPAN;
  return length;
#endif
}

// The bytes look_at_short_text() reads: enough for pages, volume and year.
constexpr std::size_t SHORT_LOOK_SPAN = 16;

// What the first SHORT_LOOK_SPAN bytes of a zero-terminated text tell of it.
struct ShortTextLook {
  std::size_t length;  // The text's, or SHORT_LOOK_SPAN when its zero is
                       // not among those bytes (and the rest is unknown).
  bool all_digits;     // The characters before the zero are "0" to "9".
  bool line_feed;      // A line feed comes before the zero.
};

// Looks at the first SHORT_LOOK_SPAN bytes of text, all of which must be
// set, in one pass without a loop whose exit depends on the text.
inline ShortTextLook look_at_short_text(const char* text) {
#if defined(__SSE2__)
  __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  auto zeros = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())));
  auto feeds = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
  // Bytes from '0' to '9': subtracting '0' with unsigned saturation leaves
  // at most 9 for them and for the bytes below '0'; '0' less the byte, also
  // saturated, is 0 only for bytes from '0' up.
  __m128i above = _mm_subs_epu8(block, _mm_set1_epi8('0'));
  __m128i small = _mm_cmpeq_epi8(_mm_min_epu8(above, _mm_set1_epi8(9)), above);
  __m128i from_zero = _mm_cmpeq_epi8(_mm_subs_epu8(_mm_set1_epi8('0'), block),
                                     _mm_setzero_si128());
  auto digits =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(small, from_zero)));
  auto length =
      static_cast<std::size_t>(std::countr_zero(zeros | 1u << SHORT_LOOK_SPAN));
  unsigned before = (1u << length) - 1;
  return {length, (digits & before) == before, (feeds & before) != 0};
#else
  ShortTextLook look{0, true, false};
  for (; look.length < SHORT_LOOK_SPAN && text[look.length] != '\0';
       ++look.length) {
    look.all_digits = look.all_digits && is_digit(text[look.length]);
    look.line_feed = look.line_feed || text[look.length] == '\n';
  }
  return look;
#endif
}

}  // namespace refmill

#endif  // REFMILL_READER_TEXT_H_
