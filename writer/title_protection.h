#ifndef REFMILL_WRITER_TITLE_PROTECTION_H_
#define REFMILL_WRITER_TITLE_PROTECTION_H_

#include "reader/article_record.h"

namespace refmill {

// Puts braces, in place, around the parts of a title whose capitals must
// survive a style that lower-cases titles:
// - a word (letters of ASCII, code page 850 or UTF-8, and digits) with a
//   capital after its first letter ("GeV", "McDonald"), with a capital and a
//   digit ("3D"), or of one capital but "A" ("Type I");
// - one of PROPER_NOUNS as listed, not right after an ASCII letter or digit
//   or a byte beyond ASCII ("{Bose}-{Einstein}");
// - a command named with a capital first that takes no argument ("{\TeX}";
//   not "\Big", "\Make...", amsmath's "\Hat" and the like, or one before
//   "{").
// Left as they are: math ($...$ paired from left to right, a last "$" alone
// being text), since a brace inside could change what a script takes; the
// inside of braces (every brace counts, "\{" too, as for BibTeX) and all
// after a "{" without a partner; a title with no small letter and two words
// of two letters or more, which a style may set in its own case.
// Braces go only around runs without braces or "$", so -e pairs the title's
// own as before; those that would take a line past SLOT_WIDTH - 1 bytes are
// left out, those of proper nouns first in. Reads the slots up to the first
// empty one after the first; touches nothing else.
void protect_title(char (&title)[FIELD_SLOTS][SLOT_WIDTH]);

}  // namespace refmill

#endif  // REFMILL_WRITER_TITLE_PROTECTION_H_
