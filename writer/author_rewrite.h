#ifndef REFMILL_WRITER_AUTHOR_REWRITE_H_
#define REFMILL_WRITER_AUTHOR_REWRITE_H_

#include "reader/article_record.h"

namespace refmill {

struct AuthorForm {
  bool dot_initials = true;    // A dot after each initial.
  bool commas_to_and = false;  // " and" for each comma.
  bool latex_safe = false;     // -e: the text as put_name_text() writes it.
};

// Rewrites the author lines in place, up to the first empty slot (an empty
// first slot stops it at once). dot_initials puts a dot after each letter
// of the first word of a slot and of the first word after each comma ('KL
// Moran, P Ostrova' gives 'K.L. Moran, P. Ostrova'): only a space ends the
// initials, so 'K,P' gives 'K.,.P.'; a valid UTF-8 sequence is one letter,
// any other byte one. latex_safe writes the text as put_name_text() does,
// so that no dot can make an accent of a backslash. A slot that would grow
// past SLOT_WIDTH - 1 characters is cut there.
void rewrite_authors(char (&authors)[FIELD_SLOTS][SLOT_WIDTH], AuthorForm form);

}  // namespace refmill

#endif  // REFMILL_WRITER_AUTHOR_REWRITE_H_
