#ifndef REFMILL_WRITER_CITATION_KEY_H_
#define REFMILL_WRITER_CITATION_KEY_H_

#include <cstddef>
#include <cstdint>

#include "reader/article_record.h"

namespace refmill {

// Citation keys (-K): made from the record alone, the same under every
// option, never written twice in one output.
constexpr std::size_t MAX_NAME_LETTERS = 32;
constexpr std::size_t MAX_WORD_LETTERS = 24;
constexpr std::size_t MAX_BASE_KEY_LENGTH =
    MAX_NAME_LETTERS + 4 + MAX_WORD_LETTERS;

// Writes the base key of record to key and returns its length, in lower
// case ASCII: the surname of record.first_author, record.year when it is
// four digits, the first title word that is not a stop word; "anon" when all
// are missing. A person's surname is every word after the initials, joined
// ("F van Harreveld": vanharreveld); a corporate author's
// (is_corporate_word()) its first word but "The" and "for"; a name of one
// word is its own. Other letters become their key_letters(); the surname
// keeps letters only, the title word digits too.
std::size_t make_base_key(const ArticleRecord& record,
                          char (&key)[CITATION_KEY_WIDTH]);

constexpr std::size_t SUFFIX_COUNT = 1 + 26 + 26 * 26;  // "", "a".."zz".

// The keys given, exactly, in the caller's slot_count (< 2^32) slots, all
// zero at first, at most three in four used: for each base key and key
// reserved, the suffixes it has gone through, tagged by 22 bits of its hash
// (two keys taken for one cost an unneeded suffix, never a key twice).
struct KeySet {
  std::uint32_t* slots;
  std::size_t slot_count;
  std::size_t used;
  std::size_t hyphened = 0;  // Keys reserved that hold a hyphen.
};

// The program's set: 1.5 MiB, room for 294,912 base keys.
constexpr std::size_t KEY_SET_SLOTS = std::size_t{3} << 17;
constexpr std::size_t key_set_capacity(std::size_t slot_count) {
  return slot_count / 4 * 3;
}

// Appends to the base key (base_length bytes) the first suffix set has not
// given, and notes it. When all are taken, or the key is new and set full,
// appends "-" and line instead, with a suffix only if a reserved key took it.
void make_key_unique(KeySet& set, char (&key)[CITATION_KEY_WIDTH],
                     std::size_t base_length, std::uint64_t line);

// Both of the above with record.first_line, into record.key.
void assign_citation_key(KeySet& set, ArticleRecord& record);

// Marks the length bytes at key (ASCII case ignored) as given. False only
// when set is full; a key no record could get takes no room.
bool reserve_key(KeySet& set, const char* key, std::size_t length);

// Empties set; costs nothing while it is empty.
void clear_key_set(KeySet& set);

}  // namespace refmill

#endif  // REFMILL_WRITER_CITATION_KEY_H_
