#include "reader/source_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "reader/article_record.h"
#include "reader/text.h"

namespace refmill {

static ArticleRecord record;

struct SourceCase {
  const char* source;
  const char* journal;
  const char* volume;
  const char* year;
};

static void expect_split(const SourceCase& c) {
  copy_text(record.source, c.source);
  // The three are overwritten whole, whatever they held.
  copy_text(record.journal, "stale journal");
  copy_text(record.volume, "stale volume");
  copy_text(record.year, "stale year");
  split_source(record);
  EXPECT_STREQ(c.journal, record.journal) << "source: \"" << c.source << '"';
  EXPECT_STREQ(c.volume, record.volume) << "source: \"" << c.source << '"';
  EXPECT_STREQ(c.year, record.year) << "source: \"" << c.source << '"';
  EXPECT_STREQ(c.source, record.source) << "source changed";
}

TEST(SplitSource, WellFormedSources) {
  static const SourceCase cases[] = {
      {"J EXAMPLE PHYS 52:1234 (1995)", "J EXAMPLE PHYS", "52", "1995"},
      {"J EXAMPLE PHYS 52:L1234 (1995)", "J EXAMPLE PHYS", "52", "1995"},
      {"J EXAMPLE PHYS 52 (1995)", "J EXAMPLE PHYS", "52", "1995"},
      {"J EXAMPLE PHYS 52:1234 (DEC 1995)", "J EXAMPLE PHYS", "52", "1995"},
      {"J EXAMPLE PHYS.52:1234 (1995)", "J EXAMPLE PHYS", "52", "1995"},
      {"J EXAMPLE PHYS:1234 (1995)", "J EXAMPLE PHY", "", "1995"},
      {"J EXAMPLE: PHYS 52:1234 (1995)", "J EXAMPL", "", "1995"},
      {"J EXAMPLE PHYS 52:1234 (95)", "J EXAMPLE PHYS", "52", " (95"},
      {"J EXAMPLE PHYS 52 (95)", "J EXAMPLE PHYS", "52", ""},
      // The year comes from before the last ")", the volume from before the
      // last "(" when there is no ":".
      {"J EXAMPLE PHYS 52:1234 (1995) (ERRATUM)", "J EXAMPLE PHYS", "52",
       "ATUM"},
      {"J EXAMPLE (B) PHYS 52 (1995)", "J EXAMPLE (B) PHYS", "52", "1995"},
      // The character before the digits is lost, whatever it is.
      {"J EXAMPLE PHYSB52:1234 (1995)", "J EXAMPLE PHYS", "52", "1995"},
      {"J EXAMPLE PHYS 52:1234-1240, 1995)", "J EXAMPLE PHYS", "52", "1995"},
  };
  for (const auto& c : cases) expect_split(c);
}

// Sources without the parts the steps need: every piece stays inside the
// text, and what cannot be found is empty.
TEST(SplitSource, SourcesLackingAPart) {
  static const SourceCase cases[] = {
      {"J EXAMPLE PHYS 52", "J EXAMPLE PHYS 52", "", ""},
      {"J EXAMPLE PHYS 52 1995)", "J EXAMPLE PHYS 52 1995)", "", "1995"},
      {"", "", "", ""},
      {"(1995)", "", "", "1995"},
      {"52:1234 (1995)", "", "52", "1995"},
      {":1234 (1995)", "", "", "1995"},
      {"52 (1995)", "", "52", "1995"},
      {"J EXAMPLE PHYS 52:1234 (1995", "J EXAMPLE PHYS", "52", ""},
      // A last ")" among the first four characters: the year runs from the
      // start, up to the first cut or the ")".
      {"(95) J EXAMPLE PHYS 52:1234", "(95) J EXAMPLE PHYS", "52", "(95"},
      {")", ")", "", ""},
      {"5:)", "", "5", "5"},
      {"J 5:)", "J", "5", "J"},
  };
  for (const auto& c : cases) expect_split(c);
}

TEST(SplitSource, VolumeIsCutTo19Digits) {
  static const SourceCase cases[] = {
      {"J PHYS 1234567890123456789:1 (1995)", "J PHYS", "1234567890123456789",
       "1995"},
      {"J PHYS 12345678901234567890:1 (1995)", "J PHYS", "1234567890123456789",
       "1995"},
  };
  for (const auto& c : cases) expect_split(c);
}

// The record holds up to 519 characters, but only the first
// MAX_SOURCE_LENGTH are parsed: a ")" beyond them is not seen.
TEST(SplitSource, LooksAtTheFirst511CharactersOnly) {
  const std::string head = "J PHYS 52:1 ";
  static const struct {
    std::size_t length;
    const char* year;
  } cases[] = {{MAX_SOURCE_LENGTH, "1995"}, {MAX_SOURCE_LENGTH + 1, ""}};
  for (const auto& c : cases) {
    std::string source =
        head + std::string(c.length - head.size() - 6, 'x') + "(1995)";
    ASSERT_EQ(c.length, source.size());
    SourceCase split = {source.c_str(), "J PHYS", "52", c.year};
    expect_split(split);
  }
}

}  // namespace refmill
