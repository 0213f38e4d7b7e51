#ifndef REFMILL_PLATFORM_BYTE_SCAN_H_
#define REFMILL_PLATFORM_BYTE_SCAN_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace refmill {

// The one search that reading and writing text repeat for every byte: where
// the next byte is that needs more than a copy. Those bytes (a line end, a CR,
// Ctrl-Z, a zero) all lie below the space, and ordinary text holds none, so
// the search is for the first byte below a limit, and whole blocks of bytes
// are tested at once: with SSE2, which every x86-64 has, in a few
// instructions; elsewhere in a plain loop.

// Bytes that mark_bytes_below() tests at once, and the four blocks of a span:
// more than nearly every line of an export holds.
constexpr std::size_t SCAN_BLOCK = 16;
constexpr std::size_t SCAN_SPAN = 4 * SCAN_BLOCK;

// Returns the bytes below limit (taken as unsigned; limit at least 1) among
// the SCAN_BLOCK bytes at bytes, which must all be readable: bit i is set
// when bytes[i] is one. Copies the block to copy as well unless that is null:
// a copy made while scanning reads the bytes once.
inline unsigned mark_bytes_below(const char* bytes, unsigned char limit,
                                 char* copy = nullptr) {
#if defined(__SSE2__)
  __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  if (copy != nullptr) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(copy), block);
  }
  // A byte is below limit when the larger of it and limit - 1 is limit - 1.
  __m128i top = _mm_set1_epi8(static_cast<char>(limit - 1));
  __m128i below = _mm_cmpeq_epi8(_mm_max_epu8(block, top), top);
  return static_cast<unsigned>(_mm_movemask_epi8(below));
#else
  if (copy != nullptr) std::memcpy(copy, bytes, SCAN_BLOCK);
  unsigned marks = 0;
  for (std::size_t i = 0; i < SCAN_BLOCK; ++i) {
    if (static_cast<unsigned char>(bytes[i]) < limit) marks |= 1u << i;
  }
  return marks;
#endif
}

// The same for the SCAN_SPAN bytes at bytes.
inline std::uint64_t mark_span_bytes_below(const char* bytes,
                                           unsigned char limit,
                                           char* copy = nullptr) {
  std::uint64_t marks = 0;
  for (std::size_t i = 0; i < SCAN_SPAN / SCAN_BLOCK; ++i) {
    char* block_copy = copy != nullptr ? copy + i * SCAN_BLOCK : nullptr;
    marks |= std::uint64_t{mark_bytes_below(bytes + i * SCAN_BLOCK, limit,
                                            block_copy)}
             << (i * SCAN_BLOCK);
  }
  return marks;
}

// Returns the index of the first byte below limit among the count bytes at
// bytes, or count when there is none. Reads no byte past them.
inline std::size_t find_byte_below(const char* bytes, std::size_t count,
                                   unsigned char limit) {
  std::size_t i = 0;
  // Nearly every text the program scans ends within a span; the rest of a
  // longer one is scanned a block at a time.
  if (count >= SCAN_SPAN) {
    std::uint64_t marks = mark_span_bytes_below(bytes, limit);
    if (marks != 0) return static_cast<std::size_t>(std::countr_zero(marks));
    i = SCAN_SPAN;
  }
  for (; i + SCAN_BLOCK <= count; i += SCAN_BLOCK) {
    unsigned marks = mark_bytes_below(bytes + i, limit);
    if (marks != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(marks));
    }
  }
  while (i < count && static_cast<unsigned char>(bytes[i]) >= limit) ++i;
  return i;
}

}  // namespace refmill

#endif  // REFMILL_PLATFORM_BYTE_SCAN_H_
