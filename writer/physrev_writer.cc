#include "writer/physrev_writer.h"

#include <cstddef>

#include "cli/settings.h"
#include "platform/dos_text.h"
#include "writer/field_writer.h"

namespace refmill {

// Writes a string literal in one call, its length known at compile time.
template <std::size_t N>
static void put_literal(const char (&text)[N]) {
  put_text(output_stream, text, N - 1);
}

// Neighbouring literal pieces are joined, so that each gap between two
// fields costs one write. The indentation matches the BibTeX entry's for the
// same field rather than the text before it here.
void write_physrev_item(const ArticleRecord& record) {
  put_literal("\\item {");
  write_field_lines(record.authors, 11);
  if (settings.physrev_title) {
    put_literal("},\n  {\\it ");
    write_field_lines(record.title, 10);
  }
  put_literal("},\n  {\\sl ");
  put_text(output_stream, record.journal);
  put_literal("} {\\bf ");
  put_text(output_stream, record.volume);
  put_literal("}, ");
  put_text(output_stream, record.pages);
  put_literal(" (");
  put_text(output_stream, record.year);
  // The empty line that ends every item also sets the abstract apart as a
  // paragraph of its own.
  if (!has_lines(record.abstract)) {
    put_literal(").\n\n");
    return;
  }
  put_literal(").\n\n{\\small Abstract: ");
  write_field_lines(record.abstract, 13);
  put_literal("}\n\n");
}

}  // namespace refmill
