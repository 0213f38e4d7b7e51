#include "writer/citation_key.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "reader/article_record.h"
#include "reader/text.h"

namespace refmill {
namespace {

// 60 KB: static, not on the stack.
ArticleRecord record;

std::string base_key(const char* first_author, const char* year,
                     const char* title_line,
                     const char* second_title_line = "") {
  clear_record(record);
  copy_text(record.first_author, first_author);
  copy_text(record.year, year);
  copy_text(record.title[0], title_line);
  copy_text(record.title[1], second_title_line);
  char key[CITATION_KEY_WIDTH];
  std::size_t length = make_base_key(record, key);
  EXPECT_EQ(std::strlen(key), length) << first_author;
  return key;
}

TEST(MakeBaseKey, SurnameYearAndFirstTitleWord) {
  const std::string long_name = "KL " + std::string(40, 'm');
  const std::string long_word = std::string(30, 'w') + " scattering";
  // A word that ends a line's buffer is read a byte at a time.
  const std::string late_word =
      std::string(SLOT_WIDTH - 14, ' ') + "The Dif-fuse";
  static const struct {
    const char* first_author;
    const char* year;
    const char* title;
    const char* second_title_line;
    std::string expected;
  } cases[] = {
      {"KL Moran", "1995", "Diffuse scattering from rough", "",
       "moran1995diffuse"},
      // Initials and the surname after them.
      {"J-S Kim", "2001", "Quantum dots", "", "kim2001quantum"},
      {"K.L. Moran", "1995", "Diffuse", "", "moran1995diffuse"},
      {"F van Harreveld", "2010", "Ambivalence", "",
       "vanharreveld2010ambivalence"},
      {"AL De La O", "2012", "Drugs", "", "delao2012drugs"},
      {"JR Warren, A Halpern-Manners", "2007", "Panel", "", "warren2007panel"},
      {"A Halpern-Manners", "2007", "Panel", "", "halpernmanners2007panel"},
      {"H O'Neill", "2003", "Maps", "", "oneill2003maps"},
      // Corporate authors.
      {"The BABAR Collaboration", "2004", "Measurement", "",
       "babar2004measurement"},
      {"LIGO Scientific Collaboration", "2016", "Observation", "",
       "ligo2016observation"},
      {"Open Science Collaboration", "2015", "Estimating", "",
       "open2015estimating"},
      {"CMS and LHCb Collaborations", "2015", "Observation", "",
       "cms2015observation"},
      {"for the ATLAS Collaboration", "2012", "Search", "", "atlas2012search"},
      {"WMAP Science Team", "2003", "First", "", "wmap2003first"},
      {"Skitka", "2010", "Moral", "", "skitka2010moral"},
      {"ATLAS", "2012", "Search", "", "atlas2012search"},
      // The names of -M take the same test: a capital with an accent is
      // an initial, and every word of the one list makes a body.
      {"\x90 Durand", "1999", "Ondes", "", "durand1999ondes"},
      {"\xC3\x89 Durand", "1999", "Ondes", "", "durand1999ondes"},
      {"DEA Investigators", "2001", "Trial", "", "dea2001trial"},
      {"KL Institute", "2001", "Report", "", "kl2001report"},
      // Parts that are missing.
      {"", "1995", "Diffuse", "", "1995diffuse"},
      {"KL Moran", "", "Diffuse", "", "morandiffuse"},
      {"KL Moran", "95", "Diffuse", "", "morandiffuse"},
      {"KL Moran", "19951", "Diffuse", "", "morandiffuse"},
      {"KL Moran", "199a", "Diffuse", "", "morandiffuse"},
      {"KL Moran", "1995", "On the", "", "moran1995"},
      {"KL Moran", "1995", "", "", "moran1995"},
      {"KL Moran", "", "", "", "moran"},
      {"", "", "", "", "anon"},
      {"", "", "Of and to", "", "anon"},
      {"KL \xD0\x9C\xD0\xBE", "1995", "Diffuse", "",
       "1995diffuse"},  // Cyrillic.
      // Title words: stop words in any case, over the lines, punctuation.
      {"KL Moran", "1995", "THE Origin", "", "moran1995origin"},
      {"KL Moran", "1995",
       "a about after against among an and are as at before between beyond "
       "but by during for from if in into is its nor of on onto or over per "
       "than the through to toward towards under upon via whether while with "
       "within without Signal",
       "", "moran1995signal"},
      {"KL Moran", "1995", "Aa Thee", "", "moran1995aa"},
      {"KL Moran", "1995", "Withouts", "", "moran1995withouts"},
      {"KL Moran", "1995", "On the", "diffuse signal", "moran1995diffuse"},
      {"KL Moran", "1995", "", "Diffuse signal", "moran1995diffuse"},
      {"KL Moran", "1995", "X-ray diffraction", "", "moran1995xray"},
      {"KL Moran", "1995", "(In)stability", "", "moran1995instability"},
      {"KL Moran", "1995", "2D materials", "", "moran19952d"},
      {"KL Moran", "1995", "- A review", "", "moran1995review"},
      // The bytes beside the letters in ASCII, "@[`{", are no letters.
      {"KL Mo@r[a`n{", "1995", "@Di[ff`us{ion", "", "moran1995diffusion"},
      // Accents of code page 850 and of UTF-8 give the same keys.
      {"J F\x94rster", "1995", "\x90tude", "", "forster1995etude"},
      {"J F\xC3\xB6rster", "1995", "\xC3\x89tude", "", "forster1995etude"},
      {"P S\x9Brensen", "1995", "Diffuse", "", "sorensen1995diffuse"},
      {"P S\xC3\xB8rensen", "1995", "Diffuse", "", "sorensen1995diffuse"},
      {"K Stra\xE1"
       "e",
       "1995", "\x91gis", "", "strasse1995aegis"},
      {"K Stra\xC3\x9F"
       "e",
       "1995", "\xC3\xA6gis", "", "strasse1995aegis"},
      {"RF D\xA1"
       "az",
       "2008", "Diffuse", "", "diaz2008diffuse"},
      // Words of 16 letters, a block's worth, and words at a line's end.
      {"KL Magnetoresistiv", "1995", "MAGNETORESISTIVE effects", "",
       "magnetoresistiv1995magnetoresistive"},
      {"KL Moran", "1995", late_word.c_str(), "", "moran1995diffuse"},
      // Long parts are cut.
      {long_name.c_str(), "1995", long_word.c_str(), "",
       std::string(MAX_NAME_LETTERS, 'm') + "1995" +
           std::string(MAX_WORD_LETTERS, 'w')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected,
              base_key(c.first_author, c.year, c.title, c.second_title_line))
        << "author \"" << c.first_author << "\", year \"" << c.year
        << "\", title \"" << c.title << "\"";
  }
}

// A set of the program's kind but smaller, so that tests can fill it.
template <std::size_t SLOTS>
struct TestKeySet {
  std::uint32_t slots[SLOTS] = {};
  KeySet set{slots, SLOTS, 0};

  std::string key_for(const std::string& base, std::uint64_t line) {
    char key[CITATION_KEY_WIDTH] = {};
    copy_text(key, base.c_str());
    make_key_unique(set, key, base.size(), line);
    return key;
  }
};

using RoomyKeySet = TestKeySet<4096>;

TEST(MakeKeyUnique, RepeatsTakeSuffixesUpToZzThenTheLineNumber) {
  static RoomyKeySet keys;
  std::vector<std::string> expected = {"moran1995diffuse"};
  for (char c = 'a'; c <= 'z'; ++c) {
    expected.push_back(std::string("moran1995diffuse") + c);
  }
  for (char first = 'a'; first <= 'z'; ++first) {
    for (char second = 'a'; second <= 'z'; ++second) {
      expected.push_back(std::string("moran1995diffuse") + first + second);
    }
  }
  expected.push_back("moran1995diffuse-48213");
  expected.push_back("moran1995diffuse-48214");
  ASSERT_EQ(SUFFIX_COUNT + 2, expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i], keys.key_for("moran1995diffuse", 48213 + i - 703))
        << "repeat " << i;
  }
}

TEST(MakeKeyUnique, ASuffixedKeyMeetingABaseKeyIsNotWrittenTwice) {
  static RoomyKeySet keys;
  static const struct {
    const char* base;
    const char* expected;
  } steps[] = {
      {"smith2001", "smith2001"},    {"smith2001", "smith2001a"},
      {"smith2001a", "smith2001aa"}, {"smith2001", "smith2001b"},
      {"smith2001b", "smith2001ba"}, {"smith2001ba", "smith2001baa"},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(step.expected, keys.key_for(step.base, 1)) << step.base;
  }
  // The 28th smith2001 would be smith2001aa, which the base key smith2001a
  // took: it gets the next suffix.
  std::string last;
  for (int i = 3; i < 28; ++i) last = keys.key_for("smith2001", 1);
  EXPECT_EQ("smith2001ab", last);
}

// The set holds counts, not keys: held against a plain set of every key
// given, it must give each base key the first suffix that no key took, over
// base keys that are one another's starts, so that suffixed keys meet base
// keys and each other.
TEST(MakeKeyUnique, GivesTheKeysOfAnExactSet) {
  static RoomyKeySet keys;
  std::set<std::string> given;
  const char* bases[] = {"ab", "aba", "abab", "abb", "abaa", "ab1", "abz"};
  std::uint64_t random = 7;
  for (std::uint64_t line = 1; line <= 2000; ++line) {
    random = random * 6364136223846793005u + 1442695040888963407u;
    std::string base = bases[(random >> 33) % std::size(bases)];
    std::string expected = base + "-" + std::to_string(line);
    for (std::size_t index = 0; index < SUFFIX_COUNT; ++index) {
      std::string suffix;
      if (index > 26) suffix += static_cast<char>('a' + (index - 27) / 26);
      if (index > 26) suffix += static_cast<char>('a' + (index - 27) % 26);
      if (index >= 1 && index <= 26)
        suffix += static_cast<char>('a' + index - 1);
      if (given.count(base + suffix) == 0) {
        expected = base + suffix;
        break;
      }
    }
    ASSERT_EQ(expected, keys.key_for(base, line)) << "line " << line;
    given.insert(expected);
  }
}

// A full set takes no new base key: those get line numbers, the base keys
// it holds still get suffixes, and no key comes twice.
TEST(MakeKeyUnique, AFullSetGivesLineNumbersAndNoKeyTwice) {
  static TestKeySet<8> keys;
  std::set<std::string> seen;
  int line_keys = 0;
  for (std::uint64_t line = 1; line <= 1000; ++line) {
    std::string base = "moran" + std::to_string(line % 50);
    std::string key = keys.key_for(base, line);
    EXPECT_TRUE(seen.insert(key).second) << "written twice: " << key;
    if (key.find('-') != std::string::npos) {
      EXPECT_EQ(base + "-" + std::to_string(line), key);
      ++line_keys;
    }
  }
  EXPECT_EQ(1000 - 6 * 20, line_keys);
  EXPECT_EQ("x-18446744073709551615", keys.key_for("x", UINT64_MAX));
}

TEST(ReserveKey, AReservedKeyIsGivenToNoRecord) {
  static RoomyKeySet keys;
  EXPECT_TRUE(reserve_key(keys.set, "Moran1995Diffuse", 16));
  EXPECT_TRUE(reserve_key(keys.set, "kim2001a", 8));
  EXPECT_TRUE(reserve_key(keys.set, "falk-12", 7));
  EXPECT_EQ("moran1995diffusea", keys.key_for("moran1995diffuse", 1));
  EXPECT_EQ("kim2001", keys.key_for("kim2001", 2));
  EXPECT_EQ("kim2001b", keys.key_for("kim2001", 3));
  // A line number that a reserved key holds takes a suffix.
  for (std::size_t i = 0; i < SUFFIX_COUNT; ++i) keys.key_for("falk", 4);
  EXPECT_EQ("falk-12a", keys.key_for("falk", 12));
  // Keys that no record can get take no room; a full set takes no more.
  static TestKeySet<4> small;
  EXPECT_TRUE(reserve_key(small.set, "a:b", 3));
  EXPECT_TRUE(reserve_key(small.set, "\xC3\xA9t\xC3\xA9", 6));
  EXPECT_EQ(0u, small.set.used);
  for (const char* key : {"a", "b", "c"}) {
    EXPECT_TRUE(reserve_key(small.set, key, 1)) << key;
  }
  EXPECT_TRUE(reserve_key(small.set, "A", 1));
  EXPECT_FALSE(reserve_key(small.set, "d", 1));
  EXPECT_EQ("d-9", small.key_for("d", 9));
}

TEST(AssignCitationKey, MakesTheBaseKeyUniqueUntilTheSetIsCleared) {
  static RoomyKeySet keys;
  clear_record(record);
  copy_text(record.first_author, "KL Moran");
  copy_text(record.year, "1995");
  copy_text(record.title[0], "Diffuse scattering");
  record.first_line = 5;
  assign_citation_key(keys.set, record);
  EXPECT_STREQ("moran1995diffuse", record.key);
  assign_citation_key(keys.set, record);
  EXPECT_STREQ("moran1995diffusea", record.key);
  clear_key_set(keys.set);
  assign_citation_key(keys.set, record);
  EXPECT_STREQ("moran1995diffuse", record.key);
}

}  // namespace
}  // namespace refmill
