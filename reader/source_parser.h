#ifndef REFMILL_READER_SOURCE_PARSER_H_
#define REFMILL_READER_SOURCE_PARSER_H_

#include <cstddef>

#include "reader/article_record.h"

namespace refmill {

// The longest source that split_source() and source_month() read whole.
constexpr std::size_t MAX_SOURCE_LENGTH = 511;

// Takes journal, volume and year out of record.source, whose length
// characters hold no zero, such as 'J EXAMPLE PHYS 52:1234 (1995)'. The
// volume is the digits before the first ":" (no ":": before the character
// before the last "("), cut to 19; the journal ends one character before
// them; the year is the four characters before the last ")", ending early
// at either cut. No ":" and no "(": the journal is the whole source. Stays
// within the record; returns false when the volume had to be cut.
bool split_source(ArticleRecord& record, std::size_t length);

// The BibTeX macro (static "jan" to "dec") of the month that a source's date
// names, as "jul" for '... (JUL 2011)', or "": the first word of ASCII
// letters between the last ")" and the "(" before it that is a month's name
// or its start of three letters or more, in any case.
const char* source_month(const char* source);

}  // namespace refmill

#endif  // REFMILL_READER_SOURCE_PARSER_H_
