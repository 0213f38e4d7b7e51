#ifndef REFMILL_WRITER_ARTICLE_SET_H_
#define REFMILL_WRITER_ARTICLE_SET_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reader/article_record.h"

namespace refmill {

// The articles written in a run or found in a bibliography (-D, -A): an
// exact set, so that a record is left out only when its article is there.

// What tells one article from another, packed: the DOI in lower case
// without its resolver or "doi:" prefix ("" unless it begins with "10." and
// holds a "/"); year, volume and first page; the citation key's surname and
// title word ("" unless the key has both and the year has four digits).
constexpr std::size_t PACKED_ARTICLE_SIZE =
    SLOT_WIDTH + 3 * NUMBER_WIDTH + CITATION_KEY_WIDTH + 16;
struct ArticleIdentity {
  char doi[SLOT_WIDTH];  // The DOI as above, for messages.
  unsigned char packed[PACKED_ARTICLE_SIZE];
  std::size_t size;
};

// Fills identity from record.doi, year, volume, pages (up to the first "-")
// and base_key, what make_base_key() made of the record.
void identify_article(const ArticleRecord& record, std::string_view base_key,
                      ArticleIdentity& identity);

// Where an article was seen: a file's number (the caller's) and a line.
struct ArticleOrigin {
  std::uint32_t file;
  std::uint64_t line;
};

struct ArticleMatch {
  ArticleOrigin origin;  // Of the article found.
  bool by_doi;           // Both have a DOI.
};

enum class ArticleLookup { found, added, out_of_memory };

// Looks identity up: found, with match set, when the set holds its article
// (equal DOIs, and year, volume and first page not different where both
// have them; or, when either has no DOI, equal names, years, volumes and
// first pages, none empty). Else adds it, seen at origin (an article that
// can match nothing takes no room), or says that memory ran out, the set
// as it was.
ArticleLookup find_or_add_article(const ArticleIdentity& identity,
                                  ArticleOrigin origin, ArticleMatch& match);

// The articles held and the bytes they and the table take (benchmarks).
std::size_t article_count();
std::size_t article_set_bytes();

// Empties the set and gives its memory back.
void reset_article_set();

// Test hook: while set, every article hashes alike.
extern bool article_hashes_collide;

}  // namespace refmill

#endif  // REFMILL_WRITER_ARTICLE_SET_H_
