#ifndef REFMILL_WRITER_PHYSREV_WRITER_H_
#define REFMILL_WRITER_PHYSREV_WRITER_H_

#include "reader/article_record.h"
#include "writer/field_writer.h"

namespace refmill {

// Writes record as one LaTeX \item in Phys. Rev. style through entry (the
// -M item with modern_fields): "\item {authors}," ("\bibitem{key} {" with
// write_keys), the title in italics with physrev_title (even an empty one),
// "{\sl journal} {\bf volume}, pages (year).", then the item's end. Values
// are bare, in entry.options->text, -e's mends noted in losses.
void write_physrev_item(Entry& entry, const ArticleRecord& record);

// Ends an item after its citation line and an empty line: the abstract, when
// it holds a line, as a paragraph and an empty line; then hands it on.
void end_physrev_item(Entry& entry, const ArticleRecord& record);

}  // namespace refmill

#endif  // REFMILL_WRITER_PHYSREV_WRITER_H_
