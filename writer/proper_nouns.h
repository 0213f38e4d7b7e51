#ifndef REFMILL_WRITER_PROPER_NOUNS_H_
#define REFMILL_WRITER_PROPER_NOUNS_H_

#include <cstddef>

#include "reader/article_record.h"

namespace refmill {

// True when the word (length bytes of code page 850 or UTF-8, one or more)
// is one of PROPER_NOUNS exactly, its letters in the same case: a proper
// noun or adjective whose capital a title keeps ("Bose", "Raman", "British").
bool is_proper_noun(const char* word, std::size_t length);

}  // namespace refmill

#endif  // REFMILL_WRITER_PROPER_NOUNS_H_
