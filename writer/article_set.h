#ifndef REFMILL_WRITER_ARTICLE_SET_H_
#define REFMILL_WRITER_ARTICLE_SET_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reader/article_record.h"

namespace refmill {

// The articles written in a run, or found in a bibliography (-D, -A): an
// exact set, so that a record is left out only when its article is there.

// What tells one article from another, all in lower case: the DOI without
// its resolver or "doi:" prefix, "" unless it begins with "10." and holds a
// "/"; year, volume and first page; and the name, the surname and the
// title word of the citation key joined by "/", "" unless the key has both
// and a year of four digits. Packed, one form for each value.
constexpr std::size_t PACKED_ARTICLE_SIZE =
    SLOT_WIDTH + 3 * NUMBER_WIDTH + CITATION_KEY_WIDTH + 16;
struct ArticleIdentity {
  char doi[SLOT_WIDTH];  // The DOI as above, for messages.
  unsigned char packed[PACKED_ARTICLE_SIZE];
  std::size_t size;
};

// Fills identity from record.doi, year, volume, pages (up to the first
// "-") and base_key, what make_base_key() made of the record (its first
// author and title). Never fails.
void identify_article(const ArticleRecord& record, std::string_view base_key,
                      ArticleIdentity& identity);

// Whether two identities are one article: equal DOIs, and year, volume and
// first page not different where both have them; or, when either has no DOI,
// equal names, years, volumes and first pages, none of them empty.
bool is_same_article(const ArticleIdentity& a, const ArticleIdentity& b);

// Where an article was seen: a file's number (the caller's) and a line.
struct ArticleOrigin {
  std::uint32_t file;
  std::uint64_t line;
};

// What find_or_add_article() found: where the article was seen first, and
// whether the DOIs matched.
struct ArticleMatch {
  ArticleOrigin origin;
  bool by_doi;
};

enum class ArticleLookup { found, added, out_of_memory };

// Looks identity up: found, with match set, when the set holds the same
// article (is_same_article()); else adds it, seen at origin (an article
// that can never match takes no room), or reports that memory ran out,
// the set as it was.
ArticleLookup find_or_add_article(const ArticleIdentity& identity,
                                  ArticleOrigin origin, ArticleMatch& match);

// The articles held, and the bytes they and the table take (the heap
// reserved beyond them is not touched), for the benchmarks.
std::size_t article_count();
std::size_t article_set_bytes();

// Empties the set and gives its memory back (tests run many conversions).
void reset_article_set();

// Test hook: while set, every article hashes alike, so that only their
// values tell them apart.
extern bool article_hashes_collide;

}  // namespace refmill

#endif  // REFMILL_WRITER_ARTICLE_SET_H_
