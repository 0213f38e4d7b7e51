/*
 * Fills one shared record with text, calls clear_record() on it, then checks that its fields read
 * as empty strings. The fill must come first: a static object starts zeroed, so untouched fields
 * could pass without being cleared.
 */
#include "reader/article_record.h"

#include <gtest/gtest.h>

#include "reader/text.h"

namespace refmill {

static ArticleRecord record;

// N is deduced from the array, so fields with different slot counts share this helper, and no slot
// is missed.
template <std::size_t N>
static void fill_slots(char (&slots)[N][SLOT_WIDTH]) {
  for (auto& slot : slots) copy_text(slot, "left by the last article");
}

template <std::size_t N>
static void expect_empty_slots(const char (&slots)[N][SLOT_WIDTH],
                               const char* name) {
  for (std::size_t i = 0; i < N; ++i) {
    // EXPECT_STREQ stops at the terminator, so bytes left behind it go unnoticed. A failure
    // doesn't end the loop, so each slot still holding text is reported.
    EXPECT_STREQ("", slots[i]) << name << ", slot " << i;
  }
}

// Every field, the single texts that only some records fill included, must
// read empty however full the last article left the record.
TEST(ClearRecord, EmptiesEveryField) {
  fill_slots(record.authors);
  fill_slots(record.title);
  fill_slots(record.keywords);
  fill_slots(record.address);
  fill_slots(record.abstract);
  copy_text(record.source, "J EXAMPLE PHYS 52:1234 (1995)");
  copy_text(record.journal, "J EXAMPLE PHYS");
  copy_text(record.pages, "1234");
  copy_text(record.volume, "52");
  copy_text(record.year, "1995");
  copy_text(record.document, "ARTICLE");

  clear_record(record);

  expect_empty_slots(record.authors, "authors");
  expect_empty_slots(record.title, "title");
  expect_empty_slots(record.keywords, "keywords");
  expect_empty_slots(record.address, "address");
  expect_empty_slots(record.abstract, "abstract");
  EXPECT_STREQ("", record.source);
  EXPECT_STREQ("", record.journal);
  EXPECT_STREQ("", record.pages);
  EXPECT_STREQ("", record.volume);
  EXPECT_STREQ("", record.year);
  EXPECT_STREQ("", record.document);
}

}  // namespace refmill
