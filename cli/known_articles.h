#ifndef REFMILL_CLI_KNOWN_ARTICLES_H_
#define REFMILL_CLI_KNOWN_ARTICLES_H_

#include <cstdint>
#include <string_view>

#include "reader/article_record.h"

namespace refmill {

// The articles that the run has written or found in the bibliographies of
// -A, for -D: a record of one of them is left out.

// Reads the files of settings.bibliography_names: their keys go into the
// key set (in lower case, as bibtex compares them), their articles into the
// set of articles. Returns false after one message line on standard_output
// when a file cannot be opened or read, or an entry's braces are left open.
bool load_bibliographies();

// Whether settings.bibliography_names holds the file named path.
bool is_bibliography(const char* path);

// Whether record's article is known; a new one becomes known. base_key is
// what make_base_key() made of record. A record left out is counted and,
// under -w, named.
bool is_known_article(const ArticleRecord& record, std::string_view base_key);

// The records left out in the run.
extern std::uint64_t duplicate_count;

// Forgets every article and the count (tests run many conversions).
void reset_known_articles();

}  // namespace refmill

#endif  // REFMILL_CLI_KNOWN_ARTICLES_H_
