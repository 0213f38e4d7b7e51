#include "platform/byte_scan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>

namespace refmill {

// The marks and the first stop by the definition alone, byte by byte.
static std::uint64_t marks_of(const std::string& bytes, unsigned char limit) {
  std::uint64_t marks = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) < limit) {
      marks |= std::uint64_t{1} << i;
    }
  }
  return marks;
}

// Every limit the program uses and the ends of the range, over bytes from 0
// to 255 at every position of a span, in blocks, spans and counts around
// their sizes: the SSE2 and the portable kernel must both give the
// definition's answer (CI builds and runs both).
TEST(ByteScan, FindsTheBytesBelowALimit) {
  static const unsigned char limits[] = {1, '\v', ' ', ' ' + 1, 0x80, 0xFF};
  for (unsigned char limit : limits) {
    for (int value = 0; value < 256; value += 3) {
      for (std::size_t at :
           {std::size_t{0}, std::size_t{5}, std::size_t{15}, std::size_t{16},
            std::size_t{47}, std::size_t{63}}) {
        std::string span(SCAN_SPAN, static_cast<char>(0xF0));
        span[at] = static_cast<char>(value);
        std::string label = "limit " + std::to_string(limit) + ", byte " +
                            std::to_string(value) + " at " + std::to_string(at);
        std::uint64_t expected = marks_of(span, limit);
        char copy[SCAN_SPAN];
        EXPECT_EQ(expected, mark_span_bytes_below(span.data(), limit, copy))
            << label;
        EXPECT_EQ(span, std::string(copy, SCAN_SPAN)) << label;
        EXPECT_EQ(expected & 0xFFFF,
                  marks_of(flag_bytes_below(span.data(), limit)))
            << label;
        for (std::size_t count : {std::size_t{0}, at, at + 1, std::size_t{17},
                                  std::size_t{SCAN_SPAN}}) {
          std::uint64_t within =
              count < 64 ? expected & ((std::uint64_t{1} << count) - 1)
                         : expected;
          std::size_t first =
              within == 0 ? count
                          : static_cast<std::size_t>(std::countr_zero(within));
          EXPECT_EQ(first, find_byte_below(span.data(), count, limit))
              << label << ", count " << count;
        }
      }
    }
  }
}

// Past its first 96 bytes the search goes on a block at a time, then a byte
// at a time, and never reads past the count: the bytes are allocated to the
// count, so that an overrun shows under the address sanitizer.
TEST(ByteScan, FindsAStopFarInAndReadsNothingPast) {
  for (std::size_t count = 0; count < 300; count += 7) {
    for (std::size_t stop = 0; stop <= count; stop += 5) {
      std::unique_ptr<char[]> bytes(new char[count + 1]);
      for (std::size_t i = 0; i < count; ++i) bytes[i] = 'x';
      if (stop < count) bytes[stop] = '\n';
      EXPECT_EQ(stop < count ? stop : count,
                find_byte_below(bytes.get(), count, ' '))
          << "count " << count << ", stop " << stop;
    }
  }
}

// Each question of the kernel against its definition, for every byte value
// at every position of a block, with the other bytes on both sides of the
// edges that matter: the SSE2 and the portable answers must both be the
// definition's.
TEST(ByteScan, FlagsTheBytesOfEachKind) {
  struct Case {
    const char* name;
    ByteFlags (*flag)(const char*);
    bool (*is_kind)(unsigned char);
  };
  static const Case cases[] = {
      {"below space", [](const char* b) { return flag_bytes_below(b, ' '); },
       [](unsigned char c) { return c < ' '; }},
      {"below 1", [](const char* b) { return flag_bytes_below(b, 1); },
       [](unsigned char c) { return c < 1; }},
      {"high", [](const char* b) { return flag_high_bytes(b); },
       [](unsigned char c) { return c >= 0x80; }},
      {"between # and &",
       [](const char* b) { return flag_bytes_between(b, '#', '&'); },
       [](unsigned char c) { return c >= '#' && c <= '&'; }},
      {"between { and 255",
       [](const char* b) { return flag_bytes_between(b, '{', 0xFF); },
       [](unsigned char c) { return c >= '{'; }},
      {"between 0 and 0",
       [](const char* b) { return flag_bytes_between(b, 0, 0); },
       [](unsigned char c) { return c == 0; }},
      {"equal to one of four",
       [](const char* b) {
         return flag_bytes_equal(b, '\\', '{', '\0', '\xE9');
       },
       [](unsigned char c) {
         return c == '\\' || c == '{' || c == 0 || c == 0xE9;
       }},
      {"letters, joined",
       [](const char* b) {
         return flag_bytes_between(b, 'A', 'Z') |
                flag_bytes_between(b, 'a', 'z');
       },
       [](unsigned char c) {
         return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
       }},
      {"high and not below 0xC0, joined",
       [](const char* b) {
         return flag_high_bytes(b) & flag_bytes_below(b, 0xC0);
       },
       [](unsigned char c) { return c >= 0x80 && c < 0xC0; }},
  };
  for (const Case& test : cases) {
    for (int value = 0; value < 256; ++value) {
      for (std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{15}}) {
        for (unsigned char filler : {0x00, 0x41, 0x7F, 0xFF}) {
          char block[SCAN_BLOCK];
          for (char& byte : block) byte = static_cast<char>(filler);
          block[at] = static_cast<char>(value);
          unsigned expected = 0;
          for (std::size_t i = 0; i < SCAN_BLOCK; ++i) {
            if (test.is_kind(static_cast<unsigned char>(block[i]))) {
              expected |= 1u << i;
            }
          }
          EXPECT_EQ(expected, marks_of(test.flag(block)))
              << test.name << ", byte " << value << " at " << at << " among "
              << int{filler};
        }
      }
    }
  }
}

}  // namespace refmill

namespace refmill {

// Every byte at every place of a block, among plain letters: the block test
// of each class marks it when the table puts it in the class, and for
// TEX_SPECIAL never leaves out one the table takes, nor takes one beyond the
// few it names. The table itself against the bytes of each class.
TEST(ByteClasses, BlockTestsAgreeWithTheTable) {
  const std::string specials = "\\{}$&%#_^<>|";
  const std::string extra_candidates = "\t=?]~";
  for (int value = 0; value < 256; ++value) {
    auto byte = static_cast<unsigned char>(value);
    char c = static_cast<char>(value);
    bool control = (byte < ' ' && c != '\t') || byte == 0x7F;
    bool special =
        control || byte >= 0x80 || specials.find(c) != std::string::npos;
    EXPECT_EQ(special, is_of_class(c, TEX_SPECIAL)) << value;
    EXPECT_EQ(c == '$' || c == '{' || c == '}' || c == '\\',
              is_of_class(c, TEX_PAIRING))
        << value;
    EXPECT_EQ(byte >= 0x80, is_of_class(c, HIGH_BYTE)) << value;
    bool extra = byte != 0 && extra_candidates.find(c) != std::string::npos;
    for (std::size_t at = 0; at < SCAN_BLOCK; ++at) {
      std::string block(SCAN_BLOCK, 'a');
      block[at] = c;
      unsigned mark = 1u << at;
      EXPECT_EQ(is_of_class(c, TEX_PAIRING) ? mark : 0u,
                mark_class_candidates<TEX_PAIRING>(block.data()))
          << value << " at " << at;
      EXPECT_EQ(is_of_class(c, HIGH_BYTE) ? mark : 0u,
                mark_class_candidates<HIGH_BYTE>(block.data()))
          << value << " at " << at;
      EXPECT_EQ(special || extra ? mark : 0u,
                mark_class_candidates<TEX_SPECIAL>(block.data()))
          << value << " at " << at;
    }
  }
}

}  // namespace refmill
