/*
 * Runs a table of character codes through is_capital_letter() and is_small_letter() and compares
 * both answers with the expected flags. No row sets both flags; signs, digits and the unassigned
 * 0x03A2 set neither.
 */
#include "platform/letter_case.h"

#include <gtest/gtest.h>

namespace refmill {
namespace {

TEST(LetterCase, CapitalsSmallLettersAndNeither) {
  // Pairs above 0x0100 don't share one parity: 0x0100 and 0x014A are even capitals, 0x0139 and
  // 0x0179 odd ones, so a plain even/odd test fails here.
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
    // Both checks name the code in hex, since the loop gives no other clue to the failing row.
    EXPECT_EQ(c.capital, is_capital_letter(c.code))
        << "U+" << std::hex << static_cast<unsigned>(c.code);
    EXPECT_EQ(c.small, is_small_letter(c.code))
        << "U+" << std::hex << static_cast<unsigned>(c.code);
  }
}

}  // namespace
}  // namespace refmill
