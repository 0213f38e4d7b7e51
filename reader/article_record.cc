#include "reader/article_record.h"

namespace refmill {

void clear_record(ArticleRecord& record) {
  for (std::size_t i = 0; i < FIELD_SLOTS; ++i) {
    record.authors[i][0] = '\0';
    record.title[i][0] = '\0';
    record.keywords[i][0] = '\0';
    record.address[i][0] = '\0';
  }
  record.source[0] = '\0';
  record.document[0] = '\0';
  for (auto& slot : record.abstract) slot[0] = '\0';
  // A record without a "Source" or "Page(s)" line must not show the last
  // record's journal, volume, year or pages.
  record.journal[0] = '\0';
  record.pages[0] = '\0';
  record.volume[0] = '\0';
  record.year[0] = '\0';
}

}  // namespace refmill
