/*
 * Pins the text make_page_range() writes, through a table of page fields and a buffer filled to
 * its last byte.
 */
#include "writer/page_range.h"

#include <gtest/gtest.h>

#include <string>

#include "reader/article_record.h"
#include "reader/text.h"

namespace refmill {
namespace {

// Hyphens between two parts become one "--" without spaces, those at either end drop out: " 1234-"
// gives "1234".
TEST(MakePageRange, WholeRangeWithTheEnDashOfBibtex) {
  static const struct {
    const char* pages;
    const char* range;
  } cases[] = {
      {"1234-1240", "1234--1240"},
      {"1234", "1234"},
      {"", ""},
      {"L123-L130", "L123--L130"},
      {"e1234", "e1234"},
      {"1234--1240", "1234--1240"},
      {"1234 - 1240", "1234--1240"},
      {" 1234-", "1234"},
      {"-1240", "1240"},
      {"12  34", "12 34"},
      {"1-2-3-4-5-6-7-8-9-0", "1--2--3--4--5--6--7--8--9--0"},  // 19 bytes.
  };
  for (const auto& c : cases) {
    char pages[NUMBER_WIDTH];
    copy_text(pages, c.pages);
    // Needs more room than pages: the last case grows from 19 to 28 bytes, as each of its nine
    // hyphens is doubled.
    char range[PAGE_RANGE_WIDTH];
    make_page_range(pages, range);
    EXPECT_STREQ(c.range, range) << "pages: " << c.pages;
  }
}

// A buffer of pages without its zero is read no further than its end.
TEST(MakePageRange, PagesWithoutZeroStayInTheirBuffer) {
  char pages[NUMBER_WIDTH];
  for (auto& c : pages) c = '7';
  char range[PAGE_RANGE_WIDTH];
  make_page_range(pages, range);
  EXPECT_EQ(std::string(NUMBER_WIDTH, '7'), range);
}

}  // namespace
}  // namespace refmill
