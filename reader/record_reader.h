#ifndef REFMILL_READER_RECORD_READER_H_
#define REFMILL_READER_RECORD_READER_H_

#include <cstddef>
#include <cstdint>

#include "reader/article_record.h"
#include "reader/line_reader.h"
#include "writer/author_rewrite.h"

namespace refmill {

// Called for each block of lines with a record's tag that the search for an
// "Author" line passed over: its first line and the rule its first malformed
// line broke, or Loss::no_author_line.
using DroppedRecordReport = void (*)(std::uint64_t first_line, Loss reason);

// What the record reader takes of each record.
struct ReaderOptions {
  bool write_keywords = false;   // "KeyWords+" is taken.
  bool write_abstract = false;   // "Abstract" is taken.
  bool write_address = false;    // "Address" is taken.
  bool first_page_only = true;   // "Page(s)" is cut at its first "-".
  bool write_keys = false;       // first_author is kept, for the key.
  bool modern_fields = false;    // "DOI", "ISSN" and the month are taken,
                                 // and the authors left as read.
  bool find_duplicates = false;  // "DOI" and first_author are taken.
  AuthorForm author_form;        // The rewrite of the authors otherwise.
  DroppedRecordReport report_dropped_record = nullptr;
};

// The options and what they come to, made once for the run.
struct RecordReader {
  ReaderOptions options;
  TagSet wanted;               // The tags whose fields are taken.
  std::size_t long_slots;      // Slots of "KeyWords+" and "Address".
  std::size_t abstract_slots;  // Slots of "Abstract".
};

RecordReader make_record_reader(const ReaderOptions& options);

// Reads the next record of input_stream into record, just emptied by
// clear_record(); prints nothing. The lines before its "Author" line since
// the last blank line are passed over, each wanted tag noted; under
// modern_fields their fields are taken and a malformed line among them drops
// the record. Then the author lines (9; first_author kept for write_keys or
// find_duplicates; rewritten in author_form unless modern_fields), and the
// fields up to the blank line or the end: "Source" joined and split, the
// "Document" upper-cased, 9, 9 and 73 lines of "KeyWords+", "Address" and
// "Abstract" (400 each under modern_fields); of a field given twice the later.
// A last line without a line feed that starts a field is taken under
// modern_fields, noted in cut_line otherwise. On return bad_line is clear
// when a record was read, set when the input ended first or the record is
// to be dropped; record.losses holds what was dropped or cut.
void read_record(const RecordReader& reader, ArticleRecord& record);

// Whether the length bytes at tag are a tag that no export's header holds:
// "Author" or "Title" to "Address".
bool is_record_tag(const char* tag, std::size_t length);

}  // namespace refmill

#endif  // REFMILL_READER_RECORD_READER_H_
