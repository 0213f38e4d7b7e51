#include "reader/article_record.h"

namespace refmill {

// Slots past a field's empty one are left alone: 512 bytes apart, their
// heads fall into a few cache sets, and clearing all of them missed the
// cache on nearly each one.
template <std::size_t N>
static void clear_field(char (&slots)[N][SLOT_WIDTH]) {
  slots[0][0] = '\0';
  for (std::size_t i = 1; i < N && slots[i][0] != '\0'; ++i) {
    slots[i][0] = '\0';
  }
}

void clear_record(ArticleRecord& record) {
  clear_field(record.authors);
  clear_field(record.title);
  clear_field(record.keywords);
  clear_field(record.address);
  clear_field(record.abstract);
  record.source[0] = '\0';
  record.document[0] = '\0';
  record.journal[0] = '\0';
  record.pages[0] = '\0';
  record.volume[0] = '\0';
  record.year[0] = '\0';
  record.first_author[0] = '\0';
  record.first_line = 0;
  record.key[0] = '\0';
  record.doi[0] = '\0';
  record.issn[0] = '\0';
  record.month[0] = '\0';
  record.losses = 0;
  record.second_author_line = 0;
  record.taken_tags = 0;
}

}  // namespace refmill
