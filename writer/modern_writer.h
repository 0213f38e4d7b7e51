#ifndef REFMILL_WRITER_MODERN_WRITER_H_
#define REFMILL_WRITER_MODERN_WRITER_H_

#include "reader/article_record.h"
#include "writer/field_writer.h"

namespace refmill {

// The entries of -M, for today's styles. Both writers read the record as
// the reader left it for -M (author lines as
// the export writes them, doi, issn and month taken), write every text as
// entry.options->text asks (LaTeX-safe with -e, which -M turns on), leave
// out every field without a value, and note in entry.losses what they had to
// change: names with no room (Loss::author_names), braces that -e mended.

// Writes record as "@article{key," ("@misc{key," when it has no journal,
// which styles do not take in an article) and the fields that hold a value,
// each on its own line after two spaces, in this order: author (the modern form
// of rewrite_modern_authors(), " and " between the names while
// entry.options->names asks for them), title (protect_title()), journal, year,
// month (the bare macro), volume, pages (the whole range,
// make_page_range()), doi (as it stands, less a "doi:" or resolver prefix;
// left out, and noted, when it holds a character no DOI field takes),
// issn, affiliation (the address), keywords, abstract; then a line end and
// "}". year, volume and pages stand bare when they are digits only.
void write_modern_bibtex_entry(Entry& entry, const ArticleRecord& record);

// Writes record as "\bibitem{key} {names},", the title in italics while
// entry.options->physrev_title is on, and the citation "{\sl journal} {\bf
// volume}, pages (year)." of the parts the record has, the names and the
// page range as for BibTeX; then the abstract as a paragraph of its own,
// and an empty line. A part without a value is left out with its
// punctuation.
void write_modern_physrev_item(Entry& entry, const ArticleRecord& record);

}  // namespace refmill

#endif  // REFMILL_WRITER_MODERN_WRITER_H_
