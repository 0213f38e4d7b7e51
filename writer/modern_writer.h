#ifndef REFMILL_WRITER_MODERN_WRITER_H_
#define REFMILL_WRITER_MODERN_WRITER_H_

#include "reader/article_record.h"
#include "writer/field_writer.h"

namespace refmill {

// The entries of -M, for today's styles, from the record as the reader
// leaves it for -M (the author lines as the export has them). Every text is
// written as entry.options->text asks, every field without a value left
// out; entry.losses notes what had to change (names without room, braces
// that -e mended, a DOI left out...).

// Writes "@article{key," ("@misc{key," without a journal) and, each on a
// line of its own, author (rewrite_modern_authors()), title
// (protect_title()), journal, year, month, volume, pages (the range), doi
// (less a resolver prefix; as a url when it holds a TeX special), issn
// ("0022-3514"), affiliation, keywords (comma-separated), abstract; then
// "}". An entry without any is given "note={no data}".
void write_modern_bibtex_entry(Entry& entry, const ArticleRecord& record);

// Writes "\bibitem{key} names," (Phys. Rev. names), the title in \textit
// while entry.options->physrev_title is on, the citation "journal
// \textbf{volume}, first page (year)." of the parts the record has, then
// the abstract and an empty line.
void write_modern_physrev_item(Entry& entry, const ArticleRecord& record);

}  // namespace refmill

#endif  // REFMILL_WRITER_MODERN_WRITER_H_
