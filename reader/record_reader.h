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
// has just emptied, and prints nothing:
// - skips to the next well-formed "Author" line (its number goes to
//   first_line); the lines before it since the last blank line are lost,
//   each wanted tag among them noted in tag_lines, but under modern_fields,
//   which takes their fields, a malformed line among them dropping the
//   record;
// - takes the author lines (9), keeps their start in first_author while
//   write_keys or find_duplicates is on, and rewrites them in author_form
//   unless modern_fields is on (the writers then use them as read);
// - takes the fields up to the blank line that ends the record or the end
//   of the input: "Page(s)" (cut at its first "-" while first_page_only is
//   on), "Source" (continuation lines joined with nothing between, then
//   split_source()), "Document" (upper-cased), "Title", and "KeyWords+",
//   "Address" and "Abstract" while asked for (9, 9 and 73 lines; 400 each
//   under modern_fields), "DOI" and "ISSN" under modern_fields, "DOI" under
//   find_duplicates. Of a field given twice the later is kept. Every other
//   line is passed over, a second "Author" line noted. A last line without a
//   line feed is kept when it continues a field; one that would start a
//   field is taken under modern_fields and noted in cut_line otherwise.
// On return bad_line is clear when a record was read, and set when the input
// ended first or the record is to be dropped (a malformed line in it, or a
// block of fields that modern_fields took ended without an "Author" line).
// record.losses holds what was dropped or cut (at MAX_SOURCE_LENGTH, at 19
// characters for pages, volume and ISSN, at a field's slots).
void read_record(const RecordReader& reader, ArticleRecord& record);

// Whether the length bytes at tag are the tag of a field a record may hold
// ("Author", "Title", "Source", "Page(s)", "Document", "KeyWords+",
// "Abstract", "Address"): a block of lines that holds one of them but no
// "Author" line is a record lost, which the export's header and the empty
// pass at the end of the input are not.
bool is_record_tag(const char* tag, std::size_t length);

}  // namespace refmill

#endif  // REFMILL_READER_RECORD_READER_H_
