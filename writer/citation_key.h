#ifndef REFMILL_WRITER_CITATION_KEY_H_
#define REFMILL_WRITER_CITATION_KEY_H_

#include <cstddef>
#include <cstdint>

#include "reader/article_record.h"

namespace refmill {

// Citation keys (-K): a readable key for every entry, made from the record
// alone, the same under every option, and never written twice in one output.

// The most letters that the surname and the title word give a key; a longer
// one is cut. The base key is thus at most MAX_BASE_KEY_LENGTH characters.
constexpr std::size_t MAX_NAME_LETTERS = 32;
constexpr std::size_t MAX_WORD_LETTERS = 24;
constexpr std::size_t MAX_BASE_KEY_LENGTH =
    MAX_NAME_LETTERS + 4 + MAX_WORD_LETTERS;

// Writes the base key of record to key and returns its length: in lower
// case, of the letters "a" to "z" and the digits only, the surname of
// record.first_author (up to its first comma), then record.year when it is four
// digits, then the first word of record.title that is not a stop word
// (an English article, preposition or conjunction, "is", "are", "its"); a part
// the record lacks is left out, and the key is "anon" when all three are
// missing. Words are separated by white space. The surname of a person is every
// word after the initials, joined ("F van Harreveld": vanharreveld); of a
// corporate author (is_corporate_word()) its first word that is not "The" or
// "for" ("The BABAR Collaboration": babar); a name of one word is its own
// surname. Letters are decoded as code page 850 or UTF-8 (decode_letter()) and
// written as their key_letters(): accents are dropped, so both encodings give
// the same key. The surname keeps letters only, the title word digits too.
// Reads first_author, year and title only; never fails.
std::size_t make_base_key(const ArticleRecord& record,
                          char (&key)[CITATION_KEY_WIDTH]);

// Suffixes: "" then "a" to "z", then "aa" to "zz".
constexpr std::size_t SUFFIX_COUNT = 1 + 26 + 26 * 26;

// The keys given so far, exactly, in fixed memory: for each base key met
// (and each key reserved), how many suffixes it has gone through, in a table
// of slot_count slots (the caller's, all zero at first) that takes at most
// three in four of them. A key is taken when its base key, or the key less
// its one or two last letters, has gone past the suffix that makes it: so
// the set tells for certain which keys were given without holding them all.
// A slot holds 22 bits of the text's hash beside its place in the table:
// two texts mistaken for one (a chance below one in a million at 300,000)
// cost an unneeded suffix, never a key twice.
struct KeySet {
  std::uint32_t* slots;
  std::size_t slot_count;    // Fewer than 2^32.
  std::size_t used;          // Slots taken; 0 for an empty set.
  std::size_t hyphened = 0;  // Keys reserved that hold a hyphen.
};

// The program's set: 3 * 2^17 slots, 1.5 MiB, room for 294,912 base keys;
// no more, so that -M stays within 4 MiB of memory.
constexpr std::size_t KEY_SET_SLOTS = std::size_t{3} << 17;
constexpr std::size_t key_set_capacity(std::size_t slot_count) {
  return slot_count / 4 * 3;
}

// Makes the base key in key, of length base_length (at most
// MAX_BASE_KEY_LENGTH), a key that set has not given and notes it: appends
// the first suffix, in SUFFIX_COUNT order, that makes a key not taken. When
// all are taken (a base key met SUFFIX_COUNT times) or the base key is new
// and set is full, appends "-" and line instead, the line number of the
// record's "Author" line (and a suffix in the rare case that a reserved key
// took that), and notes nothing: no made key holds a hyphen, and no two
// records share a line.
void make_key_unique(KeySet& set, char (&key)[CITATION_KEY_WIDTH],
                     std::size_t base_length, std::uint64_t line);

// Gives record.key the record's citation key in set: make_base_key() and
// make_key_unique() with record.first_line. Call once per record written, in
// the order of the output. The key of a record thus depends on the record
// and on the earlier records of the run whose keys share its start.
void assign_citation_key(KeySet& set, ArticleRecord& record);

// Marks the length bytes at key as a key already given, compared in ASCII
// lower case as made keys are, so that no record gets it. Returns false only
// when set is full; a key that no record could get (one with a byte other
// than letters, digits and "-", or longer than any made key) takes no room.
bool reserve_key(KeySet& set, const char* key, std::size_t length);

// Empties set (tests and fuzzers run many conversions in one process).
// Costs nothing while the set is empty.
void clear_key_set(KeySet& set);

}  // namespace refmill

#endif  // REFMILL_WRITER_CITATION_KEY_H_
