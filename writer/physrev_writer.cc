#include "writer/physrev_writer.h"

#include <cstddef>

#include "cli/settings.h"
#include "platform/dos_text.h"
#include "writer/field_writer.h"

namespace refmill {

// Neighbouring literal pieces are joined, so that each gap between two
// fields costs one copy; the item goes out in one write at its end. The
// indentation matches the BibTeX entry's for the same field rather than the
// text before it here.
void write_physrev_item(const ArticleRecord& record) {
  // With keys the items can stand in a thebibliography and be cited.
  if (settings.write_keys) {
    gather_literal<"\\bibitem{">();
    gather_short_text(record.key);
    gather_literal<"} {">();
  } else {
    gather_literal<"\\item {">();
  }
  gather_field_lines(record.authors, 11);
  if (settings.physrev_title) {
    gather_literal<"},\n  {\\it ">();
    gather_field_lines(record.title, 10);
  }
  gather_literal<"},\n  {\\sl ">();
  gather_buffer(record.journal);
  gather_literal<"} {\\bf ">();
  gather_looked_text(record.volume, look_at_short_text(record.volume));
  gather_literal<"}, ">();
  gather_looked_text(record.pages, look_at_short_text(record.pages));
  gather_literal<" (">();
  gather_looked_text(record.year, look_at_short_text(record.year));
  // The empty line that ends every item also sets the abstract apart as a
  // paragraph of its own.
  if (!has_lines(record.abstract)) {
    gather_literal<").\n\n">();
    put_gathered_text();
    return;
  }
  gather_literal<").\n\n{\\small Abstract: ">();
  gather_field_lines(record.abstract, 13);
  gather_literal<"}\n\n">();
  put_gathered_text();
}

}  // namespace refmill
