#ifndef REFMILL_READER_RECORD_READER_H_
#define REFMILL_READER_RECORD_READER_H_

#include "reader/article_record.h"

namespace refmill {

// Reads the next record of input_stream into record, which clear_record()
// has just emptied: skips to the next well-formed "Author" line (the lines
// before it are lost) and notes its line_number in first_line, captures the
// author lines, keeps the start of them as read in first_author while
// settings.write_keys is on, and rewrites them, then takes the record's
// lines up to the blank line that ends it or the end of the input:
// "Page(s)" (cut at its first "-" while settings.first_page_only is on, and
// to 19 characters), "Source" (its continuation lines joined with nothing
// between, at most MAX_SOURCE_LENGTH characters kept, then split by
// split_source()), "Document" (upper-cased), "Title", and "KeyWords+",
// "Abstract" and "Address" while settings.write_keywords, write_abstract and
// write_address are on. Every other line is passed over. The end of the
// input is tested after each field taken: a last line without a line feed is
// kept when it continues that field and not looked at when it starts one.
// On return bad_line is clear when a record was read; set when the input
// ended before an "Author" line or a line after it was malformed (the record
// has been read to its end and is to be dropped). Prints nothing.
void read_record(ArticleRecord& record);

}  // namespace refmill

#endif  // REFMILL_READER_RECORD_READER_H_
