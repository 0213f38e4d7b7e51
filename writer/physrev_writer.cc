#include "writer/physrev_writer.h"

#include <cstring>

#include "cli/settings.h"
#include "writer/field_writer.h"
#include "writer/journal_names.h"
#include "writer/modern_writer.h"

namespace refmill {

// The indentation matches the BibTeX entry's for the same field rather than
// the text before it here.
void write_physrev_item(const ArticleRecord& record) {
  if (settings.modern_fields) {
    write_modern_physrev_item(record);
    return;
  }
  // With keys the items can stand in a thebibliography and be cited.
  if (settings.write_keys) {
    gather_literal<"\\bibitem{">();
    gather_key(record);
    gather_literal<"} {">();
  } else {
    gather_literal<"\\item {">();
  }
  write_text_lines(record.authors, 11);
  note_mended_braces(Loss::author_braces);
  if (settings.physrev_title) {
    gather_literal<"},\n  {\\it ">();
    write_text_lines(record.title, 10);
    note_mended_braces(Loss::title_braces);
  }
  gather_literal<"},\n  {\\sl ">();
  gather_text_buffer(journal_form(record.journal, JournalStyle::exported));
  note_mended_braces(Loss::journal_braces);
  gather_literal<"} {\\bf ">();
  gather_number_text(record.volume);
  gather_literal<"}, ">();
  gather_number_text(record.pages);
  gather_literal<" (">();
  gather_number_text(record.year);
  // The empty line that ends every item also sets the abstract apart as a
  // paragraph of its own.
  gather_literal<").\n\n">();
  end_physrev_item(record);
}

void end_physrev_item(const ArticleRecord& record) {
  if (has_lines(record.abstract)) {
    gather_literal<"{\\small Abstract: ">();
    write_text_lines(record.abstract, 13);
    note_mended_braces(Loss::abstract_braces);
    gather_literal<"}\n\n">();
  }
  put_gathered_text();
}

}  // namespace refmill
