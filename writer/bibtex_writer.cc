#include "writer/bibtex_writer.h"

#include <cstddef>
#include <cstring>

#include "platform/code_page.h"
#include "reader/text.h"
#include "writer/journal_names.h"
#include "writer/modern_writer.h"

namespace refmill {

// BibTeX takes the entry type as one word and skips an entry whose type is
// empty. With -e or -u it holds only ASCII letters and digits in capitals, a
// letter beyond ASCII as its base letters (RESUME for RÉSUMÉ).
static void write_entry_type(Entry& entry, const char (&document)[SLOT_WIDTH]) {
  bool safe = entry.options->text.latex_safe || entry.options->text.utf8;
  // The usual type is one word already.
  if (!safe &&
      gather_short_text(entry, document,
                        marks_of(flag_bytes_below(document, ' ' + 1)))) {
    return;
  }
  // A letter of one byte gives at most two.
  char* type = entry_room(entry, 2 * SLOT_WIDTH + 1);
  std::size_t length = 0;
  const char* end = document + strnlen(document, SLOT_WIDTH);
  for (const char* c = document; c < end;) {
    if (!safe || static_cast<unsigned char>(*c) < 0x80) {
      if (safe ? is_ascii_alnum(*c) : !is_white(*c)) type[length++] = *c;
      ++c;
      continue;
    }
    Letter letter = decode_letter(c, static_cast<std::size_t>(end - c));
    for (const char* base = key_letters(letter.code); *base != '\0'; ++base) {
      type[length++] = *base;
    }
    c += letter.length;
  }
  if (length == 0) {
    gather_literal<"ARTICLE">(entry);
    return;
  }
  type[length] = '\0';
  if (safe) uppercase_in_place(type);
  entry.length += length;
}

void write_bibtex_entry(Entry& entry, const ArticleRecord& record) {
  if (entry.options->modern_fields) {
    write_modern_bibtex_entry(entry, record);
    return;
  }
  // A line end first: the entry never shares a line with what came before.
  bool line_feeds = output_stream.line_feed_ends;
  gather_literal<"\n@">(entry, line_feeds);
  write_entry_type(entry, record.document);
  gather_literal<"{">(entry);
  if (entry.options->write_keys) gather_buffer(entry, record.key);
  // Continuation lines start after "={", under "note" as under "abstract".
  gather_literal<",\n  author={">(entry, line_feeds);
  write_text_lines(entry, record.authors, 11, Loss::author_braces);
  gather_literal<"},\n  title={">(entry, line_feeds);
  write_text_lines(entry, record.title, 10, Loss::title_braces);
  gather_literal<"},\n  journal={">(entry, line_feeds);
  write_text(entry, journal_form(record.journal, JournalStyle::exported),
             loss_bit(Loss::journal_braces));
  write_number_field<"},\n  year=">(entry, record.year, line_feeds);
  write_number_field<",\n  volume=">(entry, record.volume, line_feeds);
  write_number_field<",\n  pages=">(entry, record.pages, line_feeds);
  write_lines_field<",\n  address={">(entry, record.address, 12,
                                      Loss::address_braces);
  write_lines_field<",\n  keywords={">(entry, record.keywords, 13,
                                       Loss::keyword_braces);
  if (entry.options->abstract_label) {
    write_lines_field<",\n  abstract={">(entry, record.abstract, 13,
                                         Loss::abstract_braces);
  } else {
    write_lines_field<",\n  note={">(entry, record.abstract, 13,
                                     Loss::abstract_braces);
  }
  // No line end after the closing brace: the next entry brings its own.
  gather_literal<"\n}">(entry, line_feeds);
  put_gathered_text(entry);
}

}  // namespace refmill
