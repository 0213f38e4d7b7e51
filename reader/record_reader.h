#ifndef REFMILL_READER_RECORD_READER_H_
#define REFMILL_READER_RECORD_READER_H_

#include <cstddef>
#include <cstdint>

#include "reader/article_record.h"

namespace refmill {

// Reads the next record of input_stream into record, which clear_record()
// has just emptied: skips to the next well-formed "Author" line (the lines
// before it are lost) and notes its line_number in first_line, captures the
// author lines, keeps the start of them as read in first_author while
// settings.write_keys is on, and rewrites them (not while
// settings.modern_fields is on: the writers make the modern form of the
// lines as read), then takes the record's
// lines up to the blank line that ends it or the end of the input:
// "Page(s)" (cut at its first "-" while settings.first_page_only is on, and
// to 19 characters), "Source" (its continuation lines joined with nothing
// between, at most MAX_SOURCE_LENGTH characters kept, then split by
// split_source()), "Document" (upper-cased), "Title", and "KeyWords+",
// "Abstract" and "Address" while settings.write_keywords, write_abstract and
// write_address are on, "DOI" and "ISSN" while settings.modern_fields is
// on, which also takes the source's month. Every other line is passed over,
// a second "Author" line among them, which is noted. The end of the
// input is tested after each field taken: a last line without a line feed is
// kept when it continues that field and not looked at when it starts one.
// On return bad_line is clear when a record was read; set when the input
// ended before an "Author" line or a line after it was malformed (the record
// has been read to its end and is to be dropped). record.losses then holds
// what was dropped: the rule the first malformed line broke, the fields cut
// at their capacity (lines past a multi-line field's slots, a source past
// MAX_SOURCE_LENGTH, pages, volume or ISSN past 19 characters), a second
// "Author" line. Prints nothing.
void read_record(ArticleRecord& record);

// Whether the length bytes at tag are the tag of a field a record may hold
// ("Author", "Title", "Source", "Page(s)", "Document", "KeyWords+",
// "Abstract", "Address"): a block of lines that holds one of them but no
// "Author" line is a record lost, which the export's header and the empty
// pass at the end of the input are not.
bool is_record_tag(const char* tag, std::size_t length);

// Called, while set, for each block of lines (up to a blank line or the end
// of the input) that read_record() passed over in its search for an
// "Author" line although the block held a tag of a record: a record dropped,
// with the line the block started on and the reason, the rule its first
// malformed line broke or Loss::no_author_line. The export's header and the
// empty pass at the end hold no such tag. Set by the record loop for -w; the
// reader itself prints nothing.
using DroppedRecordReport = void (*)(std::uint64_t first_line, Loss reason);
extern DroppedRecordReport report_dropped_record;

}  // namespace refmill

#endif  // REFMILL_READER_RECORD_READER_H_
