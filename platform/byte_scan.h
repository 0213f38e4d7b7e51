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

// The one search that reading and writing text repeat for every byte: where
// the next byte is that needs more than a copy. Those bytes (a line end, a CR,
// Ctrl-Z, a zero) all lie below the space, and ordinary text holds none, so
// the search is for the first byte below a limit, and whole blocks of bytes
// are tested at once, as one vector of the compiler's: with SSE2, which every
// x86-64 has, in a few instructions; elsewhere as the machine allows.
//
// The flag_... functions answer one question each for a block of
// SCAN_BLOCK bytes, all of which must be readable: which of its bytes are of
// a kind. A caller that asks for bytes of several kinds joins the answers
// with | and &, and takes the marks of the result: bit i is set when
// bytes[i] is flagged. The answers stay in vector registers until then, so a
// question of five parts costs one extraction, not five.

// Bytes that one question tests at once, and the four blocks of a span:
// more than nearly every line of an export holds.
constexpr std::size_t SCAN_BLOCK = 16;
constexpr std::size_t SCAN_SPAN = 4 * SCAN_BLOCK;

// A block of bytes, and the answer to a question about one: all ones in the
// lane of each byte flagged, zero elsewhere.
using ByteBlock = unsigned char __attribute__((vector_size(SCAN_BLOCK)));
using ByteFlags = signed char __attribute__((vector_size(SCAN_BLOCK)));

// The SCAN_BLOCK bytes at bytes, wherever they lie.
inline ByteBlock load_block(const char* bytes) {
  ByteBlock block;
  std::memcpy(&block, bytes, SCAN_BLOCK);
  return block;
}

// Bit i set when byte i of the block is flagged.
inline unsigned marks_of(ByteFlags flags) {
#if defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_epi8(__m128i(flags)));
#else
  unsigned marks = 0;
  for (std::size_t i = 0; i < SCAN_BLOCK; ++i) marks |= (flags[i] & 1u) << i;
  return marks;
#endif
}

// The lanes of block below limit (taken as unsigned; limit at least 1).
inline ByteFlags flag_block_below(ByteBlock block, unsigned char limit) {
  ByteBlock top = ByteBlock{} + static_cast<unsigned char>(limit - 1);
#if defined(__SSE2__)
  // The larger of a byte and top is top: the compiler's own form of <= reads
  // the bytes twice, and this test runs for every byte of the input.
  __m128i larger = _mm_max_epu8(__m128i(block), __m128i(top));
  return ByteFlags(_mm_cmpeq_epi8(larger, __m128i(top)));
#else
  return ByteFlags(block <= top);
#endif
}

// Flags the bytes below limit (taken as unsigned; limit at least 1).
inline ByteFlags flag_bytes_below(const char* bytes, unsigned char limit) {
  return flag_block_below(load_block(bytes), limit);
}

// Flags the bytes at or above 0x80: the letters of the code page, and every
// byte of a UTF-8 sequence.
inline ByteFlags flag_high_bytes(const char* bytes) {
  return ByteFlags(load_block(bytes)) < 0;
}

// Flags the bytes from low to high, both included (taken as unsigned;
// low <= high).
inline ByteFlags flag_bytes_between(const char* bytes, unsigned char low,
                                    unsigned char high) {
  // In the range the byte lies at most high - low above low, modulo 256:
  // moved so that low is the least signed byte, that is one signed
  // comparison, where the unsigned one takes three steps.
  auto shifted =
      ByteFlags(load_block(bytes) - static_cast<unsigned char>(low + 0x80));
  return shifted <= static_cast<signed char>(high - low - 0x80);
}

// Flags the bytes whose bits under mask are those of value: with mask 0x9C
// and value 0x1C, for one, the last four bytes of each column of 32 in
// ASCII, "<=>?", "\\]^_", "|}~" and 127 among them.
inline ByteFlags flag_bytes_masked(const char* bytes, unsigned char mask,
                                   unsigned char value) {
  return ByteFlags((load_block(bytes) & mask) == value);
}

// Flags the bytes equal to any of wanted (one or a few).
template <std::same_as<char>... Wanted>
inline ByteFlags flag_bytes_equal(const char* bytes, Wanted... wanted) {
  ByteBlock block = load_block(bytes);
  return (ByteFlags(block == static_cast<unsigned char>(wanted)) | ...);
}

// The classes of bytes the writers' scans stop at, one bit each: the one
// definition of each, which every scan and every writer reads.
enum ByteClass : std::uint8_t {
  // Not written as it stands in LaTeX-safe text outside math: the control
  // characters but the tab, 127 and all beyond ASCII, and
  // "\\{}$&%#_^<>|".
  TEX_SPECIAL = 1,
  // What the pairing of math and braces reads: "$", a brace, a backslash.
  TEX_PAIRING = 2,
  // At or above 0x80: a letter of the code page, or a byte of a letter of
  // more than one byte in UTF-8.
  HIGH_BYTE = 4,
};

constexpr std::uint8_t byte_classes_of(unsigned char byte) {
  auto is_one_of = [byte](std::string_view set) {
    return set.find(static_cast<char>(byte)) != set.npos;
  };
  bool high = byte >= 0x80;
  bool control = (byte < ' ' && byte != '\t') || byte == 0x7F;
  std::uint8_t classes = high ? HIGH_BYTE : 0;
  if (control || high || is_one_of("\\{}$&%#_^<>|")) classes |= TEX_SPECIAL;
  if (is_one_of("${}\\")) classes |= TEX_PAIRING;
  return classes;
}

inline constexpr std::array<std::uint8_t, 256> BYTE_CLASSES = [] {
  std::array<std::uint8_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = byte_classes_of(byte);
  return table;
}();

constexpr bool is_of_class(char c, ByteClass byte_class) {
  return (BYTE_CLASSES[static_cast<unsigned char>(c)] & byte_class) != 0;
}

// The marks of the bytes of the block at bytes that may be of CLASS:
// exactly those of TEX_PAIRING and HIGH_BYTE; for TEX_SPECIAL those and a
// few more (the tab, "=", "?", "]" and "~"), which a caller sorts out with
// is_of_class(): a test that takes a few more bytes is far cheaper than a
// comparison with each special.
template <ByteClass CLASS>
inline unsigned mark_class_candidates(const char* bytes) {
  if constexpr (CLASS == TEX_PAIRING) {
    return marks_of(flag_bytes_equal(bytes, '\\', '{', '}', '$'));
  }
  if constexpr (CLASS == HIGH_BYTE) return marks_of(flag_high_bytes(bytes));
  // The control characters and all beyond ASCII (below the space, taken as
  // signed); "#$%&"; "<=>?", "\\]^_", "|}~" and 127; "{".
  return marks_of((ByteFlags(load_block(bytes)) < ' ') |
                  flag_bytes_between(bytes, '#', '&') |
                  flag_bytes_masked(bytes, 0x9C, 0x1C) |
                  flag_bytes_equal(bytes, '{'));
}

// Returns the marks of the bytes below limit (taken as unsigned; limit at
// least 1) among the SCAN_BLOCK bytes at bytes. Copies the block to copy as
// well unless that is null: a copy made while scanning reads the bytes once.
inline unsigned mark_bytes_below(const char* bytes, unsigned char limit,
                                 char* copy = nullptr) {
  ByteBlock block = load_block(bytes);
  if (copy != nullptr) std::memcpy(copy, &block, SCAN_BLOCK);
  return marks_of(flag_block_below(block, limit));
}

// The same as mark_bytes_below() for the SCAN_SPAN bytes at bytes.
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
  // Nearly every text the program scans, a line of an export above all, ends
  // within 96 bytes: those are tested two blocks at a time, which costs
  // little more than one, the three steps written out, as the compiler lays
  // out no loop as well; the rest of a longer text a block at a time.
  constexpr std::size_t PAIR = 2 * SCAN_BLOCK;
  auto mark_pair = [&](std::size_t at) {
    return mark_bytes_below(bytes + at, limit) |
           mark_bytes_below(bytes + at + SCAN_BLOCK, limit) << SCAN_BLOCK;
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
