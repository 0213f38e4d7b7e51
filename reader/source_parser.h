#ifndef REFMILL_READER_SOURCE_PARSER_H_
#define REFMILL_READER_SOURCE_PARSER_H_

#include "reader/article_record.h"

namespace refmill {

// Takes journal, volume and year out of record.source, such as
// 'J EXAMPLE PHYS 52:1234 (1995)', overwriting the three whole; source itself
// is only read. Never reads or writes outside the record, whatever source
// holds: a source without the parts it needs gives the pieces that can be
// found and empty ones for the rest.
void split_source(ArticleRecord& record);

}  // namespace refmill

#endif  // REFMILL_READER_SOURCE_PARSER_H_
