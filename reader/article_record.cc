#include "reader/article_record.h"

namespace refmill {

// Empties a multi-line field: its first slot, then each slot up to the empty
// one that ends the field. Slots past that end are no part of the field,
// since it ends there for every reader. Leaving them alone spares a cache
// line a slot: slots lie 512 bytes apart, so the heads of all the record's
// slots fall into a few sets of the data cache and evict each other, and a
// clear of every slot missed the cache on nearly each one.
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
  // A record without a "Source" or "Page(s)" line must not show the last
  // record's journal, volume, year or pages.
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
