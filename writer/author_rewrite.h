#ifndef REFMILL_WRITER_AUTHOR_REWRITE_H_
#define REFMILL_WRITER_AUTHOR_REWRITE_H_

#include <cstddef>

#include "reader/article_record.h"

namespace refmill {

// How the author lines are rewritten.
struct AuthorForm {
  bool dot_initials = true;    // A dot after each initial.
  bool commas_to_and = false;  // " and" for each comma.
  // -e: the text as put_name_text() writes it, so that no TeX command can
  // form in a name (a dot after a backslash would make an accent).
  bool latex_safe = false;
};

// Rewrites the author lines in place, from the first slot up to the first
// empty one (at most slot_count slots; an empty first slot stops it at
// once): while form.dot_initials is on a dot follows each letter of
// the first word of every slot and of the first word after each comma that
// ends an author ('KL Moran, P Ostrova' becomes 'K.L. Moran, P. Ostrova';
// only a space after a dotted letter ends the initials, so 'K,P' becomes
// 'K.,.P.'; a letter is a byte sequence that is valid UTF-8 or else one
// byte, as decode_letter() takes it); then, while form.commas_to_and is
// on, every comma becomes " and"; last, while form.latex_safe is on, the
// slot goes through put_name_text(). A slot that would grow past
// SLOT_WIDTH - 1 characters is cut there. Reads nothing else of the record
// and writes to no stream.
void rewrite_authors(char (*authors)[SLOT_WIDTH], std::size_t slot_count,
                     AuthorForm form);

// The same for the whole field, record.authors.
template <std::size_t N>
void rewrite_authors(char (&authors)[N][SLOT_WIDTH], AuthorForm form) {
  rewrite_authors(authors, N, form);
}

}  // namespace refmill

#endif  // REFMILL_WRITER_AUTHOR_REWRITE_H_
