#ifndef REFMILL_WRITER_CITATION_KEY_H_
#define REFMILL_WRITER_CITATION_KEY_H_

#include <cstddef>
#include <cstdint>

#include "reader/article_record.h"

namespace refmill {

// Citation keys (-K): a readable key for every entry, made from the record
// alone, the same under every option, and never written twice in one output.

// The title words that never make a key: English articles, prepositions and
// conjunctions, and "is", "are" and "its". Compared with the word's key
// letters, so "The", "THE" and "the" are all one.
inline constexpr const char* TITLE_STOP_WORDS[] = {
    "a",       "about",   "after", "against", "among",   "an",     "and",
    "are",     "as",      "at",    "before",  "between", "beyond", "but",
    "by",      "during",  "for",   "from",    "if",      "in",     "into",
    "is",      "its",     "nor",   "of",      "on",      "onto",   "or",
    "over",    "per",     "than",  "the",     "through", "to",     "toward",
    "towards", "under",   "upon",  "via",     "whether", "while",  "with",
    "within",  "without",
};

// The most letters that the surname and the title word give a key; a longer
// one is cut. The base key is thus at most MAX_BASE_KEY_LENGTH characters.
constexpr std::size_t MAX_NAME_LETTERS = 32;
constexpr std::size_t MAX_WORD_LETTERS = 24;
constexpr std::size_t MAX_BASE_KEY_LENGTH =
    MAX_NAME_LETTERS + 4 + MAX_WORD_LETTERS;

// Writes the base key of record to key and returns its length: in lower
// case, of the letters "a" to "z" and the digits only, the surname of
// record.first_author (up to its first comma), then record.year when it is four
// digits, then the first word of record.title that is not one of
// TITLE_STOP_WORDS; a part the record lacks is left out, and the key is "anon"
// when all three are missing. Words are separated by white space. The surname
// of a person is every word after the initials, joined ("F van Harreveld":
// vanharreveld); of a corporate author (is_corporate_name()) its first word
// that is not "The" or "for" ("The BABAR Collaboration": babar); a name of one
// word is its own surname. Letters are decoded as code page 850 or UTF-8
// (decode_letter()) and written as their key_letters(): accents are dropped, so
// both encodings give the same key. The surname keeps letters only, the title
// word digits too. Reads first_author, year and title only; never fails. The
// key's zero is followed by 15 more, which make_key_unique() and the writers
// read.
std::size_t make_base_key(const ArticleRecord& record,
                          char (&key)[CITATION_KEY_WIDTH]);

// What a key set remembers of a base key that has come before, in one
// word: the base key's hash and the suffix to try first when it comes
// again. All suffixes
// before it were found taken already, and a taken one never becomes free,
// so starting there gives the key that starting at "" would give, and a
// base key met a thousand times costs no more than one met twice.
using SuffixMemo = std::uint64_t;

// Bits of the filter that hold all the bits of one key: four words, two
// bits in each, within one line of the data cache.
constexpr std::size_t FILTER_BLOCK_BITS = 256;
constexpr unsigned KEY_FILTER_PROBES = 8;

// The keys written so far, in fixed memory: a Bloom filter of bit_count
// bits (whole blocks of FILTER_BLOCK_BITS, fewer than 2^32 blocks) that
// sets KEY_FILTER_PROBES bits of one block for a key, and memo_count memos
// (a power of two), looked up by the base key's hash. It may say that a key
// was written when it was not (a false alarm), never the other way round.
// The arrays are the caller's, all zero at first; the program's set is
// static (assign_citation_key()).
struct KeySet {
  std::uint64_t* words;
  std::size_t bit_count;
  SuffixMemo* memos;
  std::size_t memo_count;
  bool used;  // Something was looked up since the set was last empty.
};

// The program's filter, 1.5 MiB, and its memos, 32 KiB. With distinct base
// keys, an unneeded suffix becomes likely after about 330,000 records; a
// million records get about 700 of them (0.07 %), 1.4 million (an export of
// 1 GB) about 4,900 (0.35 %).
constexpr std::size_t KEY_FILTER_BITS = std::size_t{12} << 20;
constexpr std::size_t SUFFIX_MEMO_COUNT = 4096;

// Suffixes: "" then "a" to "z", then "aa" to "zz".
constexpr std::size_t SUFFIX_COUNT = 1 + 26 + 26 * 26;

// Makes the base key in key, of length base_length (at most
// MAX_BASE_KEY_LENGTH), a key that set does not hold and adds it: appends
// the first suffix, in SUFFIX_COUNT order, whose key set can tell is new.
// When set can tell none of them new (a set that is full, or a base key
// met SUFFIX_COUNT times), appends "-" and line instead, the line number of
// the record's "Author" line, and adds nothing: no other key holds a hyphen,
// and no two records share a line. A false alarm of the set costs an unneeded
// suffix, never a key twice.
void make_key_unique(KeySet& set, char (&key)[CITATION_KEY_WIDTH],
                     std::size_t base_length, std::uint64_t line);

// Gives record.key the record's citation key in this run, in two steps
// that a record loop may take apart, so that the key set's memory is
// fetched while it does other work. begin_citation_key() writes the base
// key to record.key, sets off the fetch and returns what the second step
// needs; it reads record.first_author, year and title, and may be called
// for any record at any time. finish_citation_key() then makes the key
// unique in the program's key set, with record.first_line: call it once per
// record written, in the order of the output, with what the first step
// returned for the record. The key of a record thus depends on the record
// and on the earlier records of the run with the same base key (and,
// rarely, on one whose base key is a suffixed one, or on a false alarm).
struct KeyLookup {
  std::uint64_t base_hash;
  std::size_t base_length;
  std::uint64_t* block;  // Where the base key stands in the filter.
};
KeyLookup begin_citation_key(ArticleRecord& record);
void finish_citation_key(ArticleRecord& record, const KeyLookup& lookup);

// Puts key, length bytes (fewer than CITATION_KEY_WIDTH), into the
// program's key set, as a key written: no key made later equals it.
bool reserve_citation_key(const char* key, std::size_t length);

// Both steps at once.
void assign_citation_key(ArticleRecord& record);

// Empties the program's key set (tests and fuzzers run many conversions in
// one process). Costs nothing while the set is unused.
void reset_citation_keys();

}  // namespace refmill

#endif  // REFMILL_WRITER_CITATION_KEY_H_
