#include "writer/bibtex_writer.h"

#include <cstddef>
#include <cstring>

#include "cli/settings.h"
#include "platform/code_page.h"
#include "reader/text.h"
#include "writer/field_writer.h"
#include "writer/journal_names.h"
#include "writer/modern_writer.h"

namespace refmill {

// With -e the entry type holds only what BibTeX takes in a type whatever
// the export holds, in plain ASCII: letters and digits, a letter beyond
// ASCII as its base letters (RÉSUMÉ becomes RESUME); anything else is left
// out.
static void write_safe_entry_type(const char (&document)[SLOT_WIDTH]) {
  // A letter of one byte gives at most two.
  char type[2 * SLOT_WIDTH + 1];
  std::size_t length = 0;
  const char* end = document + strnlen(document, SLOT_WIDTH);
  for (const char* c = document; c < end;) {
    Letter letter = decode_letter(c, static_cast<std::size_t>(end - c));
    if (is_digit(*c)) type[length++] = *c;
    for (const char* base = key_letters(letter.code); *base != '\0'; ++base) {
      type[length++] = *base;
    }
    c += letter.length;
  }
  type[length] = '\0';
  uppercase_in_place(type);
  if (length == 0) {
    gather_literal<"ARTICLE">();
    return;
  }
  gather_text(type, length);
}

// BibTeX takes the entry type as one word, and skips an entry whose type is
// empty. Runs between white space go out whole.
static void write_entry_type(const char (&document)[SLOT_WIDTH]) {
  if (settings.latex_safe_text) {
    write_safe_entry_type(document);
    return;
  }
  // The usual type is one word already.
  if (gather_short_text(document,
                        marks_of(flag_bytes_below(document, ' ' + 1)))) {
    return;
  }
  const char* end = document;
  while (static_cast<unsigned char>(*end) > ' ') ++end;
  if (*end == '\0' && end != document) {
    gather_buffer(document);
    return;
  }
  bool wrote_any = false;
  const char* run = document;
  for (const char* c = document;; ++c) {
    if (*c != '\0' && !is_white(*c)) continue;
    if (c != run) {
      gather_text(run, static_cast<std::size_t>(c - run));
      wrote_any = true;
    }
    if (*c == '\0') break;
    run = c + 1;
  }
  if (!wrote_any) gather_literal<"ARTICLE">();
}

// Writes opening, the field and its closing brace when the field holds a
// line. A tagged line without a value is no empty field: exports put whole
// addresses and abstracts on the continuation lines after such a line.
template <DosLiteral OPENING, std::size_t SLOTS>
static void write_optional_block(const char (&slots)[SLOTS][SLOT_WIDTH],
                                 int indent, Loss mended) {
  if (!has_lines(slots)) return;
  gather_literal<OPENING>();
  write_text_lines(slots, indent);
  note_mended_braces(mended);
  gather_literal<"}">();
}

void write_bibtex_entry(const ArticleRecord& record) {
  if (settings.modern_fields) {
    write_modern_bibtex_entry(record);
    return;
  }
  // The entry opens with a line end, so consecutive entries and the end of
  // whatever came before never share a line.
  gather_literal<"\n@">();
  write_entry_type(record.document);
  gather_literal<"{">();
  if (settings.write_keys) gather_key(record);
  // Continuation lines start under the first character after "={".
  gather_literal<",\n  author={">();
  write_text_lines(record.authors, 11);
  note_mended_braces(Loss::author_braces);
  gather_literal<"},\n  title={">();
  write_text_lines(record.title, 10);
  note_mended_braces(Loss::title_braces);
  gather_literal<"},\n  journal={">();
  gather_text_buffer(journal_form(record.journal, JournalStyle::exported));
  note_mended_braces(Loss::journal_braces);
  write_number_field<"},\n  year=">(record.year);
  write_number_field<",\n  volume=">(record.volume);
  write_number_field<",\n  pages=">(record.pages);
  write_optional_block<",\n  address={">(record.address, 12,
                                         Loss::address_braces);
  write_optional_block<",\n  keywords={">(record.keywords, 13,
                                          Loss::keyword_braces);
  // Under "note" the abstract keeps the indentation of "abstract", so the
  // label can be switched without moving the lines.
  if (settings.use_abstract_label) {
    write_optional_block<",\n  abstract={">(record.abstract, 13,
                                            Loss::abstract_braces);
  } else {
    write_optional_block<",\n  note={">(record.abstract, 13,
                                        Loss::abstract_braces);
  }
  // No line end after the closing brace: the next entry brings its own.
  gather_literal<"\n}">();
  put_gathered_text();
}

}  // namespace refmill
