#ifndef REFMILL_READER_BIB_READER_H_
#define REFMILL_READER_BIB_READER_H_

#include <cstddef>
#include <cstdint>

#include "reader/article_record.h"

namespace refmill {

// A reader of .bib files as users keep them (-A): entries in braces or
// parentheses, @string macros expanded, @preamble and text between entries
// passed over, values in braces, quotes, numbers or macros joined by "#".

// An entry; key views its key during the handler's call, key_length 0 for
// none or one longer than any citation key. counted is false for an entry
// inside "@comment{...}", after "%" on its line, or ending in a syntax error.
struct BibEntry {
  const char* key;
  std::size_t key_length;
  std::uint64_t line;  // The line of its "@".
  bool counted;
};

// Takes each entry and, for a counted one, its article (valid during the
// call) in plain text: doi (else a doi.org "url"), year (else "date"),
// volume, pages, title[0] and first_author as make_base_key() reads it.
using BibEntryHandler = void (*)(const BibEntry& entry,
                                 const ArticleRecord& article);

enum class BibStatus { ok, cannot_open, unbalanced };

struct BibResult {
  BibStatus status;
  std::uint64_t line;            // unbalanced: the open entry's line
  char key[CITATION_KEY_WIDTH];  // and key.
};

// Hands the entries of the .bib file at path to handler in order. Stops at
// a file that cannot be read and at an entry left open at its end; a syntax
// error ends the entry, as bibtex does. Prints nothing.
BibResult read_bibliography(const char* path, BibEntryHandler handler);

}  // namespace refmill

#endif  // REFMILL_READER_BIB_READER_H_
