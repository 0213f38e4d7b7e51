/*
 * Checks the conversions between bytes, code points, sort-key letters and LaTeX forms against
 * fixed tables of expected answers. Bytes enter through decode_letter(), which yields a code point
 * and the number of bytes it took; the other functions start from a code point, so their tests
 * need no input text. The one round trip joins both directions, feeding what put_utf8() writes
 * back to decode_letter(). The tests share no state and can run in any order.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace refmill {
namespace {

TEST(DecodeLetter, TakesValidUtf8WholeAndAnyOtherByteAsCodePage850) {
  static const struct {
    const char* input;
    // The expected code point: that of the whole UTF-8 sequence, or of the first byte alone read
    // in code page 850.
    char32_t code;
    // How many bytes the letter takes. A rejected sequence takes 1, so the bytes after its first
    // are left to be decoded on their own.
    std::size_t length;
  } cases[] = {
      {"a", 'a', 1},
      {"\x94", 0x00F6, 1},               // Code page 850 o-umlaut.
      {"\x9B", 0x00F8, 1},               // o-slash.
      {"\xE1", 0x00DF, 1},               // sharp s, no continuation follows.
      {"\xC3\xB6", 0x00F6, 2},           // UTF-8 o-umlaut.
      {"\xE2\x82\xAC", 0x20AC, 3},       // Euro sign.
      {"\xF0\x9F\x98\x80", 0x1F600, 4},  // Four bytes.
      {"\xC3", 0x251C, 1},               // Cut short: a box-drawing byte.
      {"\xC3(", 0x251C, 1},              // Lead byte without continuation.
      {"\xC0\x80", 0x2514, 1},           // Overlong form of NUL.
      {"\xE0\x80\xAF", 0x00D3, 1},       // Overlong form of '/'.
      {"\xED\xA0\x80", 0x00DD, 1},       // A surrogate.
      {"\xF4\x90\x80\x80", 0x00B6, 1},   // Past U+10FFFF.
      {"\x80\x80", 0x00C7, 1},           // A continuation byte alone.
  };
  for (const auto& c : cases) {
    // strlen() gives the full input because no case holds a zero byte; even the overlong NUL is
    // written as C0 80.
    Letter letter = decode_letter(c.input, std::strlen(c.input));
    EXPECT_EQ(c.code, letter.code) << "input: " << c.input;
    EXPECT_EQ(c.length, letter.length) << "input: " << c.input;
  }
}

TEST(DecodeLetter, ReadsNoFurtherThanLength) {
  // The second byte would complete the letter, but it may not be read.
  EXPECT_EQ(1u, decode_letter("\xC3\xB6", 1).length);
}

TEST(DecodeLetter, ReadsNothingPastTheZeroOfAShortText) {
  // Every beginning of a four-byte letter, zero-ended in a buffer of just
  // its size (the sanitizer build catches a read past it), given 4.
  const char letter[] = "\xF0\x9F\x98\x80";
  // With cut 3 the buffer holds F0 9F 98 00: the zero is no continuation byte, so decoding must
  // stop there although the length given promises a fourth byte. With cut 4 both calls are the
  // same and the letter is complete.
  for (std::size_t cut = 1; cut <= 4; ++cut) {
    auto text = std::make_unique<char[]>(cut + 1);
    std::memcpy(text.get(), letter, cut);
    text[cut] = '\0';
    Letter whole = decode_letter(text.get(), cut);
    Letter given_four = decode_letter(text.get(), 4);
    EXPECT_EQ(whole.code, given_four.code) << "bytes: " << cut;
    EXPECT_EQ(whole.length, given_four.length) << "bytes: " << cut;
  }
}

// A single byte from 0x80 up is never valid UTF-8, so the first decoding must go through the code
// page for all 128 values.
TEST(PutUtf8, RoundTripsEveryCodePage850Byte) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char in = static_cast<char>(byte);
    char32_t code = decode_letter(&in, 1).code;
    // Four bytes hold the longest UTF-8 form; no zero is counted on, as the size is passed on
    // instead.
    char out[4];
    std::size_t size = put_utf8(code, out);
    Letter back = decode_letter(out, size);
    EXPECT_EQ(code, back.code) << "byte " << byte;
    // Guards against a fall back to the code page: these code points need two bytes or more in
    // UTF-8, while a fall back would take only 1.
    EXPECT_EQ(size, back.length) << "byte " << byte;
  }
}

TEST(KeyLetters, FoldsLettersToLowerCaseAsciiAndDropsTheRest) {
  static const struct {
    char32_t code;
    // May be longer than one letter, as "ss" for sharp s, or empty for digits, signs and line
    // drawing. The micro sign gives nothing here, though LetterCase counts it as a small letter.
    const char* expected;
  } cases[] = {
      {'m', "m"},     {'M', "m"},     {'7', ""},     {'-', ""},
      {0x00F6, "o"},  {0x00D6, "o"},  {0x00F8, "o"}, {0x00DF, "ss"},
      {0x00E6, "ae"}, {0x00C6, "ae"}, {0x00E9, "e"}, {0x00E7, "c"},
      {0x0142, "l"},  {0x0151, "o"},  {0x0131, "i"}, {0x00D7, ""},
      {0x2500, ""},   {0x00B5, ""},
  };
  for (const auto& c : cases) {
    // Compares the characters, since the expected text and the result need not share an address.
    EXPECT_STREQ(c.expected, key_letters(c.code))
        << "code U+" << std::hex << static_cast<unsigned>(c.code);
  }
}

TEST(LatexLetter, GivesTextFormsMathFormsAndAQuestionMark) {
  static const struct {
    char32_t code;
    const char* form;
    LatexKind kind;
  } cases[] = {
      {0x00F6, "{\\\"o}", LatexKind::text},
      {0x00D8, "{\\O}", LatexKind::text},
      {0x00DF, "{\\ss}", LatexKind::text},
      {0x0151, "{\\H o}", LatexKind::text},
      {0x00F0, "{d}", LatexKind::text},
      {0x0105, "{a}", LatexKind::text},
      {0x00B5, "\\mu", LatexKind::math},
      {0x00B1, "\\pm", LatexKind::math},
      {0x00B0, "^\\circ", LatexKind::math},
      {0x00D7, "\\times", LatexKind::math},
      {0x03B1, "\\alpha", LatexKind::math},
      {0x2192, "\\rightarrow", LatexKind::math},
      {0x2013, "--", LatexKind::text},
      {0x2500, "?", LatexKind::none},
      {0x2591, "?", LatexKind::none},
      {0x0085, "?", LatexKind::none},
      {0x4E2D, "?", LatexKind::none},
      {0x03A2, "?", LatexKind::none},
  };
  for (const auto& c : cases) {
    LatexLetter letter = latex_letter(c.code);
    EXPECT_STREQ(c.form, letter.form)
        << "code U+" << std::hex << static_cast<unsigned>(c.code);
    EXPECT_EQ(c.kind, letter.kind)
        << "code U+" << std::hex << static_cast<unsigned>(c.code);
    // Derived from the form: a brace followed by a plain letter means that the accent or shape was
    // lost, as in "{a}" for U+0105. "{\H o}" keeps its accent, and "--" and "?" have no brace, so
    // none of these counts as approximate.
    bool approximate = c.form[0] == '{' && c.form[1] != '\\';
    EXPECT_EQ(approximate, letter.approximate)
        << "code U+" << std::hex << static_cast<unsigned>(c.code);
  }
}

TEST(LetterCase, CapitalsSmallLettersAndNeither) {
  // From U+0100 to U+017F capitals are not always even: U+0138 is a small letter without a
  // partner, so U+0139 is an odd capital; U+0149 shifts the pairs back, and U+0178 shifts them
  // again. The cases stand on both sides of these shifts, where a plain parity test would go
  // wrong.
  static const struct {
    char32_t code;
    bool capital;
    bool small;
  } cases[] = {
      {'A', true, false},    {'Z', true, false},     {'a', false, true},
      {'z', false, true},    {'0', false, false},    {'-', false, false},
      {0x00C0, true, false}, {0x00D7, false, false},  // Multiplication sign.
      {0x00D8, true, false}, {0x00DE, true, false},  {0x00DF, false, true},
      {0x00F6, false, true}, {0x00F7, false, false},  // Division sign.
      {0x00FF, false, true}, {0x00B5, false, true},   // Micro sign.
      {0x0100, true, false}, {0x0101, false, true},  {0x0130, true, false},
      {0x0131, false, true}, {0x0138, false, true},  {0x0139, true, false},
      {0x013A, false, true}, {0x0141, true, false},  {0x0142, false, true},
      {0x0149, false, true}, {0x014A, true, false},  {0x0178, true, false},
      {0x0179, true, false}, {0x017E, false, true},  {0x017F, false, true},
      {0x0394, true, false}, {0x03A2, false, false}, {0x03B4, false, true},
      {0x0416, true, false}, {0x0436, false, true},  {0x2500, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.capital, is_capital_letter(c.code))
        << "U+" << std::hex << static_cast<unsigned>(c.code);
    // Asked apart from the capital test because a code point may be neither, as U+03A2, the
    // unassigned place among the Greek capitals.
    EXPECT_EQ(c.small, is_small_letter(c.code))
        << "U+" << std::hex << static_cast<unsigned>(c.code);
  }
}

}  // namespace
}  // namespace refmill
