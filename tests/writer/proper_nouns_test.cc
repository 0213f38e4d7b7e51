#include "writer/proper_nouns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "platform/code_page.h"
#include "platform/letter_case.h"
#include "writer/proper_nouns_table.h"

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
    EXPECT_FALSE(is_proper_noun(common, std::strlen(common))) << common;
  }
}

}  // namespace
}  // namespace refmill
