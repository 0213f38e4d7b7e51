/*
 * Sets one record as a LaTeX item by gathering literals and values into entry in print order, then
 * hands the item on once. The modern form gathers its own opening and citation but also finishes
 * in end_physrev_item, so both share the abstract's layout and the one put_gathered_text call; a
 * caller that flushed earlier would split the item.
 */
#include "writer/physrev_writer.h"

#include "writer/journal_names.h"
#include "writer/modern_writer.h"

namespace refmill {

// The indentation is the BibTeX entry's for the same field.
void write_physrev_item(Entry& entry, const ArticleRecord& record) {
  if (entry.options->modern_fields) {
    write_modern_physrev_item(entry, record);
    return;
  }
  // With keys the items can stand in a thebibliography and be cited.
  if (entry.options->write_keys) {
    gather_literal<"\\bibitem{">(entry);
    gather_buffer(entry, record.key);
    gather_literal<"} {">(entry);
  } else {
    gather_literal<"\\item {">(entry);
  }
  write_text_lines(entry, record.authors, 11, Loss::author_braces);
  if (entry.options->physrev_title) {
    gather_literal<"},\n  {\\it ">(entry);
    write_text_lines(entry, record.title, 10, Loss::title_braces);
  }
  // Closes the group still open here, the title's or, with physrev_title off, the authors': each
  // value's brace is closed by the literal after it.
  gather_literal<"},\n  {\\sl ">(entry);
  write_text(entry, journal_form(record.journal, JournalStyle::exported),
             loss_bit(Loss::journal_braces));
  gather_literal<"} {\\bf ">(entry);
  gather_number_text(entry, record.volume);
  gather_literal<"}, ">(entry);
  gather_number_text(entry, record.pages);
  gather_literal<" (">(entry);
  gather_number_text(entry, record.year);
  gather_literal<").\n\n">(entry);
  end_physrev_item(entry, record);
}

void end_physrev_item(Entry& entry, const ArticleRecord& record) {
  if (has_lines(record.abstract)) {
    gather_literal<"{\\small Abstract: ">(entry);
    write_text_lines(entry, record.abstract, 13, Loss::abstract_braces);
    gather_literal<"}\n\n">(entry);
  }
  put_gathered_text(entry);
}

}  // namespace refmill
