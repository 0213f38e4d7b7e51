#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "reader/text.h"
#include "writer/proper_nouns_table.h"
#include "writer/title_protection.h"

namespace refmill {
namespace {

TEST(ProperNounsTable, SortedUniqueAndCapitalised) {
  for (std::size_t i = 1; i < PROPER_NOUNS.size(); ++i) {
    EXPECT_LT(PROPER_NOUNS[i - 1], PROPER_NOUNS[i])
        << "sorted, each word once: " << PROPER_NOUNS[i];
  }
  for (std::string_view noun : PROPER_NOUNS) {
    ASSERT_FALSE(noun.empty());
    // A capital, then small letters only: protection asks for the word as
    // a title writes it.
    bool first = true;
    for (std::size_t i = 0; i < noun.size();) {
      Letter letter = decode_letter(noun.data() + i, noun.size() - i);
      EXPECT_EQ(first, is_capital_letter(letter.code)) << noun;
      EXPECT_TRUE(first || is_small_letter(letter.code)) << noun;
      first = false;
      i += letter.length;
    }
  }
  for (const char* common : {"May", "March", "August", "Turkey", "Mercury",
                             "Bill", "Green", "Bell", "Killing", "Earth"}) {
    std::string line = std::string("of ") + common;
    char title[FIELD_SLOTS][SLOT_WIDTH] = {};
    copy_text(title[0], line.c_str());
    protect_title(title);
    EXPECT_EQ(line, title[0]) << "not listed";
  }
}

// Titles are looked at a block of 16 bytes at a time: a listed word across
// a block's edge, words that only start like one, and one that ends the
// slot.
TEST(ProperNouns, BracedInTitlesAcrossBlocks) {
  struct Case {
    std::string_view line, expected;
  };
  std::string line_end(SLOT_WIDTH - 1 - 9, 'x');
  line_end += " Einstein";
  const Case cases[] = {
      {"Theory of the Einstein Fermi Gas",
       "Theory of the {Einstein} {Fermi} Gas"},
      {"Fermions and Einsteinian gases", "Fermions and Einsteinian gases"},
      {"Fermi", "{Fermi}"},
      {"12345678901234 Einstein x", "12345678901234 {Einstein} x"},
      {"123456789012345 Fermi", "123456789012345 {Fermi}"},
      {line_end, line_end},  // No room left for braces.
  };
  for (const Case& c : cases) {
    char title[FIELD_SLOTS][SLOT_WIDTH] = {};
    std::memcpy(title[0], c.line.data(), c.line.size());
    protect_title(title);
    EXPECT_EQ(std::string_view(title[0]), c.expected) << c.line;
  }
}

}  // namespace
}  // namespace refmill
