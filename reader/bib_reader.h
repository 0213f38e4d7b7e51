#ifndef REFMILL_READER_BIB_READER_H_
#define REFMILL_READER_BIB_READER_H_

#include <cstddef>
#include <cstdint>

#include "reader/article_record.h"

namespace refmill {

// A reader of .bib files as users keep them (-A): entries in braces or
// parentheses, of any type; @string macros, expanded where a value names
// them; @preamble and the text between entries passed over; values in
// braces, quotes, bare numbers or macro names, joined with "#"; field
// names in any case. Text is read as UTF-8 where it is valid and as code
// page 850 elsewhere, CR LF or LF.

// One entry, as handed on. key views the entry's key, valid during the
// call; key_length is 0 for an entry without one, or with one longer than
// any citation key (CITATION_KEY_WIDTH - 1 characters). counted is false for an
// entry that some readers of the file do not see: inside "@comment{...}",
// after "%" on its line, or one that ends in a syntax error.
struct BibEntry {
  const char* key;
  std::size_t key_length;
  std::uint64_t line;  // The line of its "@".
  bool counted;
};

// The values that tell the entry's article, as plain text, in the fields of
// a record that is valid during the call: doi (from "doi", else from a
// "url" of doi.org), year (from "year", else from "date"), volume, pages,
// title (its first slot only) and first_author, the first author's surname
// after "A " for a person and the name for a name in braces, in the form
// the export gives names, which make_base_key() reads. TeX accents and
// braces are taken off.
using BibEntryHandler = void (*)(const BibEntry& entry,
                                 const ArticleRecord& article);

enum class BibStatus { ok, cannot_open, unbalanced };

// What read_bibliography() found wrong: for unbalanced, the line of the
// entry that the file's end left open and its key.
struct BibResult {
  BibStatus status;
  std::uint64_t line;
  char key[CITATION_KEY_WIDTH];
};

// Reads the .bib file at path and hands each entry to handler, in the
// order of the file. Stops at a file that cannot be opened or read
// (cannot_open) and at an entry whose braces or quotes the end of the file
// leaves open (unbalanced), the entries before it handed on. A syntax error
// ends the entry where it stands, as bibtex does, and the reading goes on
// at the next "@". Prints nothing.
BibResult read_bibliography(const char* path, BibEntryHandler handler);

// Writes the plain text of the length bytes of TeX at text to out (cap
// bytes, zero included): braces and "$" dropped, accent commands dropped
// and letter commands written as their letters ("\ss" as "ss", "\o" as
// "o"), other commands dropped, "\&" and the like as the sign. Cut to fit.
void put_tex_as_text(const char* text, std::size_t length, char* out,
                     std::size_t cap);

}  // namespace refmill

#endif  // REFMILL_READER_BIB_READER_H_
