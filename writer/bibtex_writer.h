#ifndef REFMILL_WRITER_BIBTEX_WRITER_H_
#define REFMILL_WRITER_BIBTEX_WRITER_H_

#include "reader/article_record.h"
#include "writer/field_writer.h"

namespace refmill {

// Writes record to output_stream as one BibTeX entry, through entry, with an
// empty citation key (the record's key with write_keys; the -M entry with
// modern_fields): a line end, "@", the entry type, "{,", then author, title,
// journal, year, volume and pages, then address, keywords and the abstract
// (labelled "note", or "abstract" with entry.options->abstract_label) when they
// hold a line (has_lines), and "}" with no line end after it. The entry type
// is document without its white space, or ARTICLE when nothing is left of
// it. year, volume and pages stand bare when they are a non-empty run of
// digits and in braces otherwise ("{}" when empty), since BibTeX drops an
// entry with a bare value that is not a number. All other text is written
// in entry.options->text. Only reads record; notes in entry.losses the
// braces that -e mended.
void write_bibtex_entry(Entry& entry, const ArticleRecord& record);

}  // namespace refmill

#endif  // REFMILL_WRITER_BIBTEX_WRITER_H_
