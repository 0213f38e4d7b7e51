#ifndef REFMILL_WRITER_KEY_STOP_WORDS_H_
#define REFMILL_WRITER_KEY_STOP_WORDS_H_

namespace refmill {

// The title words that never make a citation key: English articles,
// prepositions and conjunctions, and "is", "are" and "its"; in lower case,
// none longer than 8 letters.
inline constexpr const char* TITLE_STOP_WORDS[] = {
    "a",       "about",   "after", "against", "among",   "an",     "and",
    "are",     "as",      "at",    "before",  "between", "beyond", "but",
    "by",      "during",  "for",   "from",    "if",      "in",     "into",
    "is",      "its",     "nor",   "of",      "on",      "onto",   "or",
    "over",    "per",     "than",  "the",     "through", "to",     "toward",
    "towards", "under",   "upon",  "via",     "whether", "while",  "with",
    "within",  "without",
};

}  // namespace refmill

#endif  // REFMILL_WRITER_KEY_STOP_WORDS_H_
