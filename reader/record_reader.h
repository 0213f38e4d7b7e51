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

// The record reader of a run: its options, and what they take, made once.
struct RecordReader {
  ReaderOptions options;
  TagSet wanted;               // The fields taken.
  std::size_t long_slots;      // Slots taken of keywords and address,
  std::size_t abstract_slots;  // and of abstract.
};

// The reader for options.
RecordReader make_record_reader(const ReaderOptions& options);

// Reads the next record of input_stream into record, which clear_record()
// has just emptied: skips to the next well-formed "Author" line and notes its
// line_number in first_line. The fields of the lines before it, since the
// last blank line, are the record's: modern_fields takes them as below, and
// then a malformed line among them drops the record; otherwise they are
// lost, and each wanted tag among them is noted with its first line in
// tag_lines. Then captures the author lines (9 kept), keeps the start of
// them as read in first_author while write_keys or find_duplicates is on,
// and rewrites them in author_form (not while modern_fields is on: the
// writers make the modern form of the lines as read), then takes the record's lines up to the blank
// line that ends it or the end of the input: "Page(s)" (cut at its first
// "-" while first_page_only is on, and to 19 characters), "Source" (its
// continuation lines joined with nothing between, at most MAX_SOURCE_LENGTH
// characters kept, then split by split_source()), "Document" (upper-cased),
// "Title" (9 lines), and "KeyWords+", "Address" (9 lines, 400 while
// modern_fields is on) and "Abstract" (73 lines, 400) while write_keywords,
// write_address and write_abstract are on, "DOI" and "ISSN" while
// modern_fields is on, which also takes the source's month, and "DOI" while
// find_duplicates is on. The options are those of reader. Of a field given twice the later is kept, and the first
// repeat's line noted in repeat_lines. Every other line is passed over, a
// second "Author" line among them, which is noted. A last line without a
// line feed is kept when it continues a field; one that starts a field or is
// an "Author" line is taken while modern_fields is on, and otherwise not
// looked at but noted in cut_line.
// On return bad_line is clear when a record was read; set when the input
// ended before an "Author" line, when a block of lines whose fields
// modern_fields took ended without one, or when a line of the record was
// malformed (the record has been read to its end and is to be dropped).
// record.losses then holds what was dropped: the rule the first malformed
// line broke, the fields cut at their capacity (lines past a multi-line
// field's slots, a source past MAX_SOURCE_LENGTH, pages, volume or ISSN past
// 19 characters), a second "Author" line, fields before the "Author" line
// (kept or dropped), a field given twice, a cut last line. Prints nothing.
void read_record(const RecordReader& reader, ArticleRecord& record);

// Whether the length bytes at tag are the tag of a field a record may hold
// ("Author", "Title", "Source", "Page(s)", "Document", "KeyWords+",
// "Abstract", "Address"): a block of lines that holds one of them but no
// "Author" line is a record lost, which the export's header and the empty
// pass at the end of the input are not.
bool is_record_tag(const char* tag, std::size_t length);

}  // namespace refmill

#endif  // REFMILL_READER_RECORD_READER_H_
