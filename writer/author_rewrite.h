#ifndef REFMILL_WRITER_AUTHOR_REWRITE_H_
#define REFMILL_WRITER_AUTHOR_REWRITE_H_

#include <cstddef>

#include "reader/article_record.h"

namespace refmill {

// Rewrites the author lines in place, from the first slot up to the first
// empty one (at most slot_count slots): while settings.dot_initials is on a
// dot follows each character of every author's initials ('KL Moran' becomes
// 'K.L. Moran'); then, while settings.commas_to_and is on, every comma
// becomes " and". A slot that would grow past SLOT_WIDTH - 1 characters is
// cut there.
void rewrite_authors(char (*authors)[SLOT_WIDTH], std::size_t slot_count);

template <std::size_t N>
void rewrite_authors(char (&authors)[N][SLOT_WIDTH]) {
  rewrite_authors(authors, N);
}

}  // namespace refmill

#endif  // REFMILL_WRITER_AUTHOR_REWRITE_H_
