#ifndef REFMILL_READER_RECORD_READER_H_
#define REFMILL_READER_RECORD_READER_H_

#include <cstddef>
#include <cstdint>

#include "reader/article_record.h"
#include "reader/line_reader.h"
#include "writer/author_rewrite.h"

namespace refmill {

// Called, while set, for each block of lines (up to a blank line or the end
// of the input) that read_record() passed over in its search for an
// "Author" line although the block held a tag of a record: a record dropped,
// with the line the block started on and the reason, the rule its first
// malformed line broke or Loss::no_author_line. The export's header and the
// empty pass at the end hold no such tag. Set by the record loop for -w; the
// reader itself prints nothing.
using DroppedRecordReport = void (*)(std::uint64_t first_line, Loss reason);

// What the record reader takes of each record: the options of the run, as
// the reader needs them.
struct ReaderOptions {
  bool write_keywords = false;   // "KeyWords+" is taken.
  bool write_abstract = false;   // "Abstract" is taken.
  bool write_address = false;    // "Address" is taken.
  bool first_page_only = true;   // "Page(s)" is cut at its first "-".
  bool write_keys = false;       // first_author is kept, for the key.
  bool modern_fields = false;    // "DOI", "ISSN" and the month are taken,
                                 // and the authors left as read.
  bool find_duplicates = false;  // "DOI" and first_author are taken, to
                                 // tell one article from another.
  AuthorForm author_form;        // The rewrite of the authors otherwise.
  DroppedRecordReport report_dropped_record = nullptr;
};

// The record reader of a run: its options, and the line starts of the
// fields that they take, made once.
struct RecordReader {
  ReaderOptions options;
  LineStart stops[10];
  std::size_t stop_count;
};

// The reader for options.
RecordReader make_record_reader(const ReaderOptions& options);

// Reads the next record of input_stream into record, which clear_record()
// has just emptied: skips to the next well-formed "Author" line (the lines
// before it are lost) and notes its line_number in first_line, captures the
// author lines, keeps the start of them as read in first_author while
// write_keys or find_duplicates is on, and rewrites them in author_form (not
// while modern_fields is on: the writers make the modern form of the lines as
// read), then takes the record's lines up to the blank line that ends it or
// the end of the input: "Page(s)" (cut at its first "-" while
// first_page_only is on, and to 19 characters), "Source" (its continuation
// lines joined with nothing between, at most MAX_SOURCE_LENGTH characters
// kept, then split by split_source()), "Document" (upper-cased), "Title",
// and "KeyWords+", "Abstract" and "Address" while write_keywords,
// write_abstract and write_address are on, "DOI" and "ISSN" while
// modern_fields is on, which also takes the source's month, "DOI" also while
// find_duplicates is on. The options are
// those of reader. Every other line is passed over,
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
void read_record(const RecordReader& reader, ArticleRecord& record);

// Whether the length bytes at tag are the tag of a field a record may hold
// ("Author", "Title", "Source", "Page(s)", "Document", "KeyWords+",
// "Abstract", "Address"): a block of lines that holds one of them but no
// "Author" line is a record lost, which the export's header and the empty
// pass at the end of the input are not.
bool is_record_tag(const char* tag, std::size_t length);

}  // namespace refmill

#endif  // REFMILL_READER_RECORD_READER_H_
