#ifndef REFMILL_WRITER_BIBTEX_WRITER_H_
#define REFMILL_WRITER_BIBTEX_WRITER_H_

#include "reader/article_record.h"

namespace refmill {

// Writes record to output_stream as one BibTeX entry with an empty citation
// key: a line end, "@", the document type, "{,", the fields, and "}" with no
// line end after it. Tests and reports nothing.
void write_bibtex_entry(const ArticleRecord& record);

// True when every character of text is one of "0" to "9"; true for "".
bool is_all_digits(const char* text);

}  // namespace refmill

#endif  // REFMILL_WRITER_BIBTEX_WRITER_H_
