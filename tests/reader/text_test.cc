/*
 * Checks three small text helpers on fixed buffers: a copy that cuts to fit, the change of a to z
 * into capitals, and a test for digits. A table or loop of inputs drives each test, which compares
 * the buffer or the returned flag. The literal cases settle what the one-argument
 * uppercase_in_place() does; that form is then the reference for the one given a length.
 */
#include "reader/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/escaped.h"

namespace refmill {

TEST(CopyText, CutsToFitAndEndsWithZero) {
  static const struct {
    const char* text;
    std::size_t length;  // SIZE_MAX: up to the text's zero.
    const char* expected;
    // True when nothing was cut for want of room: 3 bytes of "abcdefgh" are whole, all 8 are not,
    // as text[8] holds 7 and the zero.
    bool whole;
  } cases[] = {
      {"", SIZE_MAX, "", true},
      {"abc", SIZE_MAX, "abc", true},
      {"abcdefg", SIZE_MAX, "abcdefg", true},
      {"abcdefgh", SIZE_MAX, "abcdefg", false},
      {"abcdefgh", 3, "abc", true},
      {"ab\0cd", 5, "ab", true},  // A zero among the bytes ends the text.
      {"abcdefgh", 8, "abcdefg", false},
  };
  for (const auto& c : cases) {
    char text[8];
    bool whole = c.length == SIZE_MAX ? copy_text(text, c.text)
                                      : copy_text(text, c.text, c.length);
    EXPECT_STREQ(c.expected, text) << "text: \"" << escaped(c.text) << '"';
    EXPECT_EQ(c.whole, whole) << "text: \"" << escaped(c.text) << '"';
  }
}

TEST(UppercaseInPlace, ChangesOnlyAToZ) {
  static const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"Article", "ARTICLE"},
      {"Review 2", "REVIEW 2"},
      {"`az{@AZ[", "`AZ{@AZ["},
      {"r\x82sum\x82 \x81\xA4\xFF", "R\x82SUM\x82 \x81\xA4\xFF"},
      {"", ""},
  };
  for (const auto& c : cases) {
    char text[32];
    copy_text(text, c.input);
    uppercase_in_place(text);
    EXPECT_STREQ(c.expected, text) << "input: \"" << c.input << '"';
  }
}

// Eight at a time, every byte as one at a time: each of the 255 bytes but
// the zero, at each place in a word.
TEST(UppercaseInPlace, WordsAsBytes) {
  for (std::size_t shift = 0; shift < 8; ++shift) {
    char text[512];
    char expected[512];
    std::size_t length = 0;
    // The x's move byte 1 to place shift, so over the eight rounds each value meets each place in
    // a word.
    for (; length < shift; ++length) text[length] = 'x';
    for (int byte = 1; byte < 256; ++byte)
      text[length++] = static_cast<char>(byte);
    text[length] = '\0';
    // length + 1 takes the zero along. The copy must come before both calls, which change their
    // text in place.
    std::memcpy(expected, text, length + 1);
    uppercase_in_place(expected);
    uppercase_in_place(text, length);
    EXPECT_STREQ(expected, text) << "shift " << shift;
  }
}

// An empty text passes. "/" and ":" are the ASCII neighbours of 0 and 9.
TEST(IsAllDigits, AcceptsOnlyZeroToNine) {
  static const struct {
    const char* text;
    bool expected;
  } cases[] = {
      {"", true},      {"0123456789", true}, {"12a", false}, {"a12", false},
      {" 1", false},   {"1 ", false},        {"/", false},   {":", false},
      {"\xFD", false}, {"1\xB2", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, is_all_digits(c.text))
        << "text: \"" << escaped(c.text) << '"';
  }
}

}  // namespace refmill
