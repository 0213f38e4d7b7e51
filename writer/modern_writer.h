#ifndef REFMILL_WRITER_MODERN_WRITER_H_
#define REFMILL_WRITER_MODERN_WRITER_H_

#include "reader/article_record.h"
#include "writer/field_writer.h"

namespace refmill {

// The entries of -M, from the record as the reader leaves it for -M (the
// author lines as the export has them), every text in entry.options->text,
// every field without a value left out; entry.losses notes what had to
// change.

// Writes "@article{key," ("@misc{key," without a journal), then author,
// title, journal, year, month, volume, pages, doi (as a url where it holds
// a TeX special), issn ("0022-3514"), affiliation, keywords
// (comma-separated) and abstract, one line each, then "}"; an entry without
// any is given "note={no data}".
void write_modern_bibtex_entry(Entry& entry, const ArticleRecord& record);

// Writes "\bibitem{key} names," (Phys. Rev. names), the title in \textit
// while entry.options->physrev_title is on, the citation "journal
// \textbf{volume}, first page (year)." of the parts the record has, then
// the abstract and an empty line.
void write_modern_physrev_item(Entry& entry, const ArticleRecord& record);

}  // namespace refmill

#endif  // REFMILL_WRITER_MODERN_WRITER_H_
