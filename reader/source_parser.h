#ifndef REFMILL_READER_SOURCE_PARSER_H_
#define REFMILL_READER_SOURCE_PARSER_H_

#include <cstddef>

#include "reader/article_record.h"

namespace refmill {

// The longest source that split_source() reads whole; the record reader keeps
// a joined source within it.
constexpr std::size_t MAX_SOURCE_LENGTH = 511;

// Takes journal, volume and year out of record.source, whose length
// characters hold no zero, such as 'J EXAMPLE PHYS 52:1234 (1995)',
// overwriting the three whole; source itself is only read. The journal ends one
// character before the digits that stand before the first ":" (before the last
// "(" when there is no ":"); those digits are the volume (cut to 19); the year
// is the text of the four characters before the last ")", ending early at
// either of those two cuts. Never reads or writes outside the record, whatever
// source holds:
// - no ":" and no "(": journal is the whole source, volume is empty;
// - no ":" and the last "(" first: journal and volume are empty;
// - nothing but digits before the cut: journal is empty, volume the digits;
// - no ")": year is empty; a ")" among the first four characters: year runs
//   from the start of the source.
// Only the first MAX_SOURCE_LENGTH characters of source are looked at.
// Returns false when the volume had to be cut.
bool split_source(ArticleRecord& record, std::size_t length);

}  // namespace refmill

#endif  // REFMILL_READER_SOURCE_PARSER_H_
