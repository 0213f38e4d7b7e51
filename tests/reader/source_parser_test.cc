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
  // Older text after the zero, full of the characters the split looks for,
  // must never be taken for part of the source.
  for (std::size_t i = 0; i + 1 < SOURCE_WIDTH; ++i) {
    record.source[i] = ":)(9"[i % 4];
  }
  copy_text(record.source, c.source);
  // The three are overwritten whole, whatever they held.
  copy_text(record.journal, "stale journal");
  copy_text(record.volume, "stale volume");
  copy_text(record.year, "stale year");
  split_source(record, std::strlen(record.source));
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

// The split reads the source in blocks of 16 bytes: marks and ends on either
// side of a block's edge, a last ")" blocks before the end, and sources near
// MAX_SOURCE_LENGTH.
TEST(SplitSource, MarksAtBlockEdges) {
  auto x = [](std::size_t count) { return std::string(count, 'x'); };
  const struct {
    std::string source;
    std::string journal;
    const char* volume;
    const char* year;
  } cases[] = {
      // ":" at 15, 16, 17, 31 and 32.
      {x(12) + " 52:1 (1995)", x(12), "52", "1995"},
      {x(13) + " 52:1 (1995)", x(13), "52", "1995"},
      {x(14) + " 52:1 (1995)", x(14), "52", "1995"},
      {x(28) + " 52:1 (1995)", x(28), "52", "1995"},
      {x(29) + " 52:1 (1995)", x(29), "52", "1995"},
      // Sources of 15, 16, 17, 31, 32 and 33 characters, ")" last.
      {x(3) + " 52:1 (1995)", x(3), "52", "1995"},
      {x(4) + " 52:1 (1995)", x(4), "52", "1995"},
      {x(5) + " 52:1 (1995)", x(5), "52", "1995"},
      {x(19) + " 52:1 (1995)", x(19), "52", "1995"},
      {x(20) + " 52:1 (1995)", x(20), "52", "1995"},
      {x(21) + " 52:1 (1995)", x(21), "52", "1995"},
      // The last ")" one and two blocks before the end, or none at all.
      {std::string("J PHYS 52:1 (1995)") + x(16), "J PHYS", "52", "1995"},
      {std::string("J PHYS 52:1 (1995)") + x(40), "J PHYS", "52", "1995"},
      {std::string("J PHYS 52:1") + x(40), "J PHYS", "52", ""},
      {std::string(")") + x(40), std::string(")") + x(40), "", ""},
      // No ":", and the last "(" blocks before the end.
      {std::string("J PHYS 52 (1995") + x(40), "J PHYS", "52", ""},
      // Digits from the start up to a ":" at 16 and at 17.
      {"1234567890123456:1 (1995)", "", "1234567890123456", "1995"},
      {"12345678901234567:1 (1995)", "", "12345678901234567", "1995"},
      // Sources of 496, 497, 510 and 511 characters.
      {x(484) + " 52:1 (1995)", x(484), "52", "1995"},
      {x(485) + " 52:1 (1995)", x(485), "52", "1995"},
      {x(498) + " 52:1 (1995)", x(498), "52", "1995"},
      {x(499) + " 52:1 (1995)", x(499), "52", "1995"},
      // A ":" as the 511th character, and one just past those looked at.
      {x(507) + " 52:", x(507), "52", ""},
      {x(508) + " 52:", x(508) + " 52", "", ""},
      {x(508) + " 52:1 (95)", x(508) + " 52", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.source.size()));
    expect_split({c.source.c_str(), c.journal.c_str(), c.volume, c.year});
  }
}

}  // namespace refmill
