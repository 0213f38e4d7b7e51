#ifndef REFMILL_WRITER_ARTICLE_SET_H_
#define REFMILL_WRITER_ARTICLE_SET_H_

#include <cstddef>
#include <cstdint>

#include "reader/article_record.h"

namespace refmill {

// The articles written in a run, or found in a bibliography (-D, -A): an
// exact set, so that a record is left out only when its article is there.

// What tells one article from another, all in lower case. doi: the DOI
// without its resolver or "doi:" prefix, "" unless it begins with "10." and
// holds a "/". name: the surname and the title word of the citation key,
// joined by "/", "" unless the key has both and a year of four digits.
struct ArticleIdentity {
  char doi[SLOT_WIDTH];
  char year[NUMBER_WIDTH];
  char volume[NUMBER_WIDTH];
  char first_page[NUMBER_WIDTH];
  char name[CITATION_KEY_WIDTH + 1];
};

// Fills identity from record.doi, year, volume, pages (up to the first
// "-"), first_author and title. Never fails.
void identify_article(const ArticleRecord& record, ArticleIdentity& identity);

// Whether two identities are one article: equal DOIs, and year, volume and
// first page not different where both have them; or, when either has no DOI,
// equal names, years, volumes and first pages, none of them empty.
bool is_same_article(const ArticleIdentity& a, const ArticleIdentity& b);

// Where an article was seen: a file's number (the caller's) and a line.
struct ArticleOrigin {
  std::uint32_t file;
  std::uint64_t line;
};

// Looks identity up; on a match sets origin to where the article was seen,
// by_doi to whether the DOIs matched, and returns true. Never fails.
bool find_article(const ArticleIdentity& identity, ArticleOrigin& origin,
                  bool& by_doi);

// Adds the article; one that can never match (no DOI, no whole name) takes
// no room. Returns false when memory ran out, the article then not added.
bool add_article(const ArticleIdentity& identity, ArticleOrigin origin);

// Bytes the set holds on the heap, for the benchmarks.
std::size_t article_set_bytes();

// Empties the set and gives its memory back (tests run many conversions).
void reset_article_set();

// Test hook: while set, every article hashes alike, so that only their
// values tell them apart.
extern bool article_hashes_collide;

}  // namespace refmill

#endif  // REFMILL_WRITER_ARTICLE_SET_H_
