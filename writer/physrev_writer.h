#ifndef REFMILL_WRITER_PHYSREV_WRITER_H_
#define REFMILL_WRITER_PHYSREV_WRITER_H_

#include "reader/article_record.h"
#include "writer/field_writer.h"

namespace refmill {

// Writes record to output_stream as one LaTeX \item in Phys. Rev. style:
// "\item {authors},", the title in italics while entry.options->physrev_title
// is on (even an empty one), the citation line "{\sl journal} {\bf volume},
// pages (year).", the abstract as a paragraph of its own when it holds a line
// (has_lines), and an empty line, so every item ends with one. Every value
// is written bare, its text in entry.options->text; document, address,
// keywords and source are never written. Only reads record; notes in
// entry.losses the braces that -e mended.
void write_physrev_item(Entry& entry, const ArticleRecord& record);

// Ends the item being gathered: the abstract as a paragraph of its own when
// it holds a line, then the item handed to output_stream. For the -M item,
// which ends as the plain one does.
void end_physrev_item(Entry& entry, const ArticleRecord& record);

}  // namespace refmill

#endif  // REFMILL_WRITER_PHYSREV_WRITER_H_
