#ifndef REFMILL_WRITER_ARTICLE_SET_H_
#define REFMILL_WRITER_ARTICLE_SET_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reader/article_record.h"

namespace refmill {

// The articles written in a run or found in a bibliography (-D, -A): an
// exact set, so that a record is left out only when its article is there.

// What tells articles apart, packed: the DOI in lower case without its
// resolver or "doi:" ("" unless it begins with "10." and holds a "/"); year,
// volume and first page; the base key's surname and title word ("" unless
// the key has both and the year four digits).
constexpr std::size_t PACKED_ARTICLE_SIZE =
    SLOT_WIDTH + 3 * NUMBER_WIDTH + CITATION_KEY_WIDTH + 16;
struct ArticleIdentity {
  char doi[SLOT_WIDTH];  // For messages.
  unsigned char packed[PACKED_ARTICLE_SIZE];
  std::size_t size;
};

// Fills identity from record's doi, year, volume and pages (up to a "-")
// and base_key, what make_base_key() made of record.
void identify_article(const ArticleRecord& record, std::string_view base_key,
                      ArticleIdentity& identity);

struct ArticleOrigin {
  std::uint32_t file;  // The caller's number.
  std::uint64_t line;
};

struct ArticleMatch {
  ArticleOrigin origin;  // Of the article found.
  bool by_doi;           // Both have a DOI.
};

enum class ArticleLookup { found, added, out_of_memory };

// found, with match, when the set holds identity's article: equal DOIs with
// year, volume and first page not different where both have them; or,
// either without a DOI, all of names, years, volumes and first pages equal
// and not empty. Else adds it from origin (nothing, when it can match
// nothing), or leaves the set as it was when memory runs out.
ArticleLookup find_or_add_article(const ArticleIdentity& identity,
                                  ArticleOrigin origin, ArticleMatch& match);

// The articles held and the bytes they and the table take (benchmarks).
std::size_t article_count();
std::size_t article_set_bytes();

// Empties the set and frees its memory.
void reset_article_set();

// Test hook: while set, every article hashes alike.
extern bool article_hashes_collide;

}  // namespace refmill

#endif  // REFMILL_WRITER_ARTICLE_SET_H_
