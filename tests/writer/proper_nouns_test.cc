#include "writer/proper_nouns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/letter_case.h"
#include "reader/article_record.h"
#include "reader/text.h"
#include "writer/proper_nouns_table.h"
#include "writer/title_protection.h"

namespace refmill {
namespace {

using Lines = std::vector<std::string>;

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

char title[FIELD_SLOTS][SLOT_WIDTH];

Lines protected_lines(const Lines& lines) {
  for (auto& slot : title) copy_text(slot, "Not Read Einstein");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    copy_text(title[i], lines[i].c_str());
  }
  title[lines.size()][0] = '\0';
  protect_title(title);
  Lines out;
  for (std::size_t i = 0; i < FIELD_SLOTS; ++i) {
    if (i != 0 && title[i][0] == '\0') break;
    out.emplace_back(title[i]);
  }
  return out;
}

std::string joined(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += "[" + line + "]";
  return text;
}

TEST(ProtectProperNouns, ListedWordsBracedWhereTheStylesWouldLowerThem) {
  static const struct {
    Lines title;
    Lines expected;
  } cases[] = {
      {{"Bose-Einstein condensate and Raman spectroscopy"},
       {"{Bose}-{Einstein} condensate and {Raman} spectroscopy"}},
      {{"Voting in Britain: the British and European", "Elections"},
       {"Voting in {Britain}: the {British} and {European}", "Elections"}},
      // A possessive, code page 850 and UTF-8 letters.
      {{"Einstein's and Schr\x94"
        "dinger's cats, Poincar\xC3\xA9 maps"},
       {"{Einstein}'s and {Schr\x94"
        "dinger}'s cats, {Poincar\xC3\xA9} maps"}},
      // Only the word whole, as listed: not in small letters, not glued to
      // other letters or digits, not a command's name.
      {{"einstein Einsteinium Ramanx \\sc Raman"},
       {"einstein Einsteinium Ramanx \\sc {Raman}"}},
      // Common words stay as they are.
      {{"May elections in March: Turkey and Mercury"},
       {"May elections in March: Turkey and Mercury"}},
      // Inside braces and math nothing changes; an escaped dollar is text.
      {{"{Raman} lines, $Raman$ and \\$ Raman"},
       {"{Raman} lines, $Raman$ and \\$ {Raman}"}},
      {{"The \\{Raman\\} Monte Carlo"}, {"The \\{Raman\\} {Monte} {Carlo}"}},
      // A title in capitals is left whole.
      {{"RAMAN SPECTRA OF", "EINSTEIN SOLIDS IN EUROPE"},
       {"RAMAN SPECTRA OF", "EINSTEIN SOLIDS IN EUROPE"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(joined(c.expected), joined(protected_lines(c.title)))
        << joined(c.title);
  }
}

TEST(ProtectProperNouns, BracesThatDoNotFitAreLeftOut) {
  // The longest line a slot holds, and one that has room for two bytes.
  std::string line = std::string(SLOT_WIDTH - 7, 'x') + " Raman";
  EXPECT_EQ("[" + line + "]", joined(protected_lines({line})));
  line = std::string(SLOT_WIDTH - 9, 'x') + " Raman";
  EXPECT_EQ("[" + std::string(SLOT_WIDTH - 9, 'x') + " {Raman}]",
            joined(protected_lines({line})));
}

}  // namespace
}  // namespace refmill
