#ifndef REFMILL_WRITER_BIBTEX_WRITER_H_
#define REFMILL_WRITER_BIBTEX_WRITER_H_

#include "reader/article_record.h"
#include "writer/field_writer.h"

namespace refmill {

// Writes record as one BibTeX entry through entry (the -M entry with
// modern_fields): a line end, "@", the type (document less its white space,
// ARTICLE when that leaves nothing), "{", the key with write_keys, ",", then
// author, title, journal, year, volume, pages, and address, keywords and the
// abstract ("note", or "abstract" with abstract_label) when they hold a line,
// and "}" with no line end. A number stands bare when it is a run of digits,
// in braces else; text in entry.options->text, -e's mends noted in losses.
void write_bibtex_entry(Entry& entry, const ArticleRecord& record);

}  // namespace refmill

#endif  // REFMILL_WRITER_BIBTEX_WRITER_H_
