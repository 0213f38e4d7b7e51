#ifndef REFMILL_PLATFORM_BYTE_SCAN_H_
#define REFMILL_PLATFORM_BYTE_SCAN_H_

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace refmill {

// Tests on a block of SCAN_BLOCK readable bytes at once, as one vector: the
// flag_... functions tell which bytes are of a kind; a caller joins them with
// | and & and takes marks_of() the result, bit i for bytes[i].

constexpr std::size_t SCAN_BLOCK = 16;
constexpr std::size_t SCAN_SPAN = 4 * SCAN_BLOCK;

// A block, and the answer about one: all ones in each flagged byte's lane.
using ByteBlock = unsigned char __attribute__((vector_size(SCAN_BLOCK)));
using ByteFlags = signed char __attribute__((vector_size(SCAN_BLOCK)));

inline ByteBlock load_block(const char* bytes) {
  ByteBlock block;
  std::memcpy(&block, bytes, SCAN_BLOCK);
  return block;
}

inline unsigned marks_of(ByteFlags flags) {
#if defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_epi8(__m128i(flags)));
#else
  unsigned marks = 0;
  for (std::size_t i = 0; i < SCAN_BLOCK; ++i) marks |= (flags[i] & 1u) << i;
  return marks;
#endif
}

// The bytes below limit, taken as unsigned; limit at least 1.
inline ByteFlags flag_block_below(ByteBlock block, unsigned char limit) {
  ByteBlock top = ByteBlock{} + static_cast<unsigned char>(limit - 1);
#if defined(__SSE2__)
  // max(byte, top) == top: the compiler's own <= reads the bytes twice.
  __m128i larger = _mm_max_epu8(__m128i(block), __m128i(top));
  return ByteFlags(_mm_cmpeq_epi8(larger, __m128i(top)));
#else
  return ByteFlags(block <= top);
#endif
}

inline ByteFlags flag_bytes_below(const char* bytes, unsigned char limit) {
  return flag_block_below(load_block(bytes), limit);
}

// The bytes at or above 0x80: code-page letters and UTF-8 sequences.
inline ByteFlags flag_high_bytes(const char* bytes) {
  return ByteFlags(load_block(bytes)) < 0;
}

// The bytes from low to high, both included (unsigned; low <= high).
inline ByteFlags flag_bytes_between(const char* bytes, unsigned char low,
                                    unsigned char high) {
  // Moved so that low is the least signed byte: one signed comparison.
  auto shifted =
      ByteFlags(load_block(bytes) - static_cast<unsigned char>(low + 0x80));
  return shifted <= static_cast<signed char>(high - low - 0x80);
}

// The bytes equal to any of wanted.
template <std::same_as<char>... Wanted>
inline ByteFlags flag_bytes_equal(const char* bytes, Wanted... wanted) {
  ByteBlock block = load_block(bytes);
  return (ByteFlags(block == static_cast<unsigned char>(wanted)) | ...);
}

// The classes of bytes the writers' scans stop at, defined here alone.
enum ByteClass : std::uint8_t {
  TEX_SPECIAL = 1,  // Not written as it stands in LaTeX text outside math.
  TEX_PAIRING = 2,  // What the pairing of math and braces reads.
  HIGH_BYTE = 4,    // At or above 0x80.
};

inline constexpr std::array<std::uint8_t, 256> BYTE_CLASSES = [] {
  std::array<std::uint8_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    bool special = (byte < ' ' && byte != '\t') || byte >= 0x7F;
    table[byte] = (special ? TEX_SPECIAL : 0) | (byte >= 0x80 ? HIGH_BYTE : 0);
  }
  for (unsigned char c : std::string_view("\\{}$&%#_^<>|")) {
    table[c] |= TEX_SPECIAL;
  }
  for (unsigned char c : std::string_view("${}\\")) table[c] |= TEX_PAIRING;
  return table;
}();

constexpr bool is_of_class(char c, ByteClass byte_class) {
  return (BYTE_CLASSES[static_cast<unsigned char>(c)] & byte_class) != 0;
}

// The marks of the bytes of the block at bytes that may be of CLASS:
// exactly those of it, but for TEX_SPECIAL also the tab, "=", "?", "]" and
// "~", which the caller sorts out with is_of_class(): fewer comparisons.
template <ByteClass CLASS>
inline unsigned mark_class_candidates(const char* bytes) {
  if constexpr (CLASS == TEX_PAIRING) {
    return marks_of(flag_bytes_equal(bytes, '\\', '{', '}', '$'));
  }
  if constexpr (CLASS == HIGH_BYTE) return marks_of(flag_high_bytes(bytes));
  // Controls and all beyond ASCII (below the space, signed); "#$%&";
  // "<=>?", "\\]^_", "|}~" and 127 (the last four of each 32); "{".
  ByteBlock block = load_block(bytes);
  return marks_of(
      (ByteFlags(block) < ' ') | flag_bytes_between(bytes, '#', '&') |
      ByteFlags((block & 0x9C) == 0x1C) | flag_bytes_equal(bytes, '{'));
}

// The marks of the bytes below limit (at least 1) among the SCAN_BLOCK bytes
// at bytes, which are copied to copy unless that is null: one read for both.
inline unsigned mark_bytes_below(const char* bytes, unsigned char limit,
                                 char* copy = nullptr) {
  ByteBlock block = load_block(bytes);
  if (copy != nullptr) std::memcpy(copy, &block, SCAN_BLOCK);
  return marks_of(flag_block_below(block, limit));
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

// The index of the first byte below limit (unsigned; at least 1) among the
// count bytes at bytes, or count. Reads no byte past them.
inline std::size_t find_byte_below(const char* bytes, std::size_t count,
                                   unsigned char limit) {
  // Nearly every line of an export ends within 96 bytes: three steps of two
  // blocks, written out (no loop compiles as well), then a block a step.
  constexpr std::size_t PAIR = 2 * SCAN_BLOCK;
  auto mark_block = [&](std::size_t at) {
    return marks_of(flag_bytes_below(bytes + at, limit));
  };
  auto mark_pair = [&](std::size_t at) {
    return mark_block(at) | mark_block(at + SCAN_BLOCK) << SCAN_BLOCK;
  };
  std::size_t i = 0;
  if (count >= 3 * PAIR) {
    unsigned marks = mark_pair(0);
    if (marks == 0) marks = mark_pair(i = PAIR);
    if (marks == 0) marks = mark_pair(i = 2 * PAIR);
    if (marks != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(marks));
    }
    i = 3 * PAIR;
  }
  for (; i + SCAN_BLOCK <= count; i += SCAN_BLOCK) {
    unsigned marks = mark_block(i);
    if (marks != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(marks));
    }
  }
  while (i < count && static_cast<unsigned char>(bytes[i]) >= limit) ++i;
  return i;
}

}  // namespace refmill

#endif  // REFMILL_PLATFORM_BYTE_SCAN_H_
