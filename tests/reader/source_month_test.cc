#include <gtest/gtest.h>

#include <string>

#include "reader/source_parser.h"

namespace refmill {
namespace {

TEST(SourceMonth, MonthOfTheDateOrNone) {
  static const struct {
    const char* source;
    const char* month;
  } cases[] = {
      {"J EXP SOC PSYCHOL 47:800 (JUL 2011)", "jul"},
      {"J POLIT ECON 112:1364 (DEC 2004)", "dec"},
      {"J EXAMPLE PHYS 52 (MAY 1995)", "may"},  // No pages.
      {"J EXAMPLE PHYS (Sept. 1995)", "sep"},   // No volume either.
      {"J EXAMPLE PHYS 52:1 (june 15, 1995)", "jun"},
      {"J EXAMPLE PHYS 52:1 (JUL-AUG 1995)", "jul"},
      {"J EXAMPLE PHYS 52:1 (SPR-JUN 1995)", "jun"},
      {"J EXAMPLE PHYS 52:1 (1995)", ""},
      {"J EXAMPLE PHYS 52:1 (SPR 1995)", ""},   // A season.
      {"J EXAMPLE PHYS 52:1 (MARS 1995)", ""},  // Not a month's start.
      {"J EXAMPLE PHYS 52:1 (JU 1995)", ""},    // Too short to tell.
      // The last parentheses hold the date, not the journal's.
      {"J EXAMPLE (MAY) PHYS 52:1 (1995)", ""},
      {"J EXAMPLE PHYS 52:1 (1995) (OCT)", "oct"},
      // No date: no ")", or no "(" before it.
      {"J EXAMPLE PHYS 52:1 (JUL 1995", ""},
      {"J EXAMPLE PHYS 52:1 JUL 1995)", ""},
      {"MON NOT ROY ASTRON SOC ", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.month, source_month(c.source)) << "source: " << c.source;
  }
}

// Only the characters that split_source() reads count.
TEST(SourceMonth, LooksNoFurtherThanTheSourceParser) {
  std::string source(MAX_SOURCE_LENGTH - 10, 'X');
  EXPECT_STREQ("jan", source_month((source + "(JAN 1995)").c_str()));
  EXPECT_STREQ("", source_month((source + " (JAN 1995)").c_str()));
}

}  // namespace
}  // namespace refmill
