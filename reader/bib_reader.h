#ifndef REFMILL_READER_BIB_READER_H_
#define REFMILL_READER_BIB_READER_H_

#include <cstddef>
#include <cstdint>

#include "reader/article_record.h"

namespace refmill {

// A reader of .bib files as users keep them (-A): entries in braces or
// parentheses, of any type; @string macros expanded; @preamble and the text
// between entries passed over; values in braces, quotes, bare numbers or
// macro names, joined with "#"; field names in any case; CR LF or LF;
// bytes beyond ASCII as they stand (UTF-8 or code page 850).

// An entry. key views its key during the handler's call; key_length is 0
// for none, or for one longer than any citation key. counted is false for
// an entry that some readers of the file do not see: inside "@comment{...}",
// after "%" on its line, or one that ends in a syntax error.
struct BibEntry {
  const char* key;
  std::size_t key_length;
  std::uint64_t line;  // The line of its "@".
  bool counted;
};

// Takes each entry and, for a counted one, an article valid during the call
// that holds plain text, TeX accents and braces taken off: doi (from "doi",
// else from a "url" of doi.org), year (from "year", else "date"), volume,
// pages, title (its first slot) and first_author in the export's form, as
// make_base_key() reads it ("A " and the surname, or a name in braces).
using BibEntryHandler = void (*)(const BibEntry& entry,
                                 const ArticleRecord& article);

enum class BibStatus { ok, cannot_open, unbalanced };

struct BibResult {
  BibStatus status;
  std::uint64_t line;            // unbalanced: the line of the open entry,
  char key[CITATION_KEY_WIDTH];  // and its key.
};

// Reads the .bib file at path and hands its entries to handler in order.
// Stops at a file that cannot be opened or read (cannot_open) and at an
// entry that the file's end leaves open (unbalanced). A syntax error ends
// the entry where it stands, as bibtex does; reading goes on at the next
// "@". Prints nothing.
BibResult read_bibliography(const char* path, BibEntryHandler handler);

}  // namespace refmill

#endif  // REFMILL_READER_BIB_READER_H_
