#ifndef REFMILL_WRITER_PROPER_NOUNS_H_
#define REFMILL_WRITER_PROPER_NOUNS_H_

#include <cstddef>

#include "reader/article_record.h"

namespace refmill {

// True when the word (length bytes of code page 850 or UTF-8) is one of
// PROPER_NOUNS exactly, its letters in the same case.
bool is_proper_noun(const char* word, std::size_t length);

// Puts braces around each word of the title lines that is_proper_noun(),
// outside math and outside braces, so that a style that lower-cases titles
// keeps its capital: "{Bose}-{Einstein}", "{Raman}". A word is a run of
// letters and digits, letters of code page 850 and of UTF-8 included; a
// command's name is none. Braces count as BibTeX counts them ("\{" too);
// of the dollar signs that are no "\$", the first paired_dollars open and
// close math, from left to right across the lines. A pair of braces that
// would take a line past SLOT_WIDTH - 1 characters is not written. Reads
// the slots up to the first empty one after the first.
void protect_proper_nouns(char (*title)[SLOT_WIDTH], std::size_t slot_count,
                          std::size_t paired_dollars);

}  // namespace refmill

#endif  // REFMILL_WRITER_PROPER_NOUNS_H_
