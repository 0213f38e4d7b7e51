#include "writer/citation_key.h"

#include <bit>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/byte_scan.h"
#include "platform/code_page.h"
#include "reader/text.h"
#include "writer/field_writer.h"
#include "writer/modern_names.h"

namespace refmill {

// The bytes a plain word is folded in, at once: the parts of a key are
// written in such steps, and a key is followed by as many zeros, so that
// its hash can take whole words of eight bytes.
constexpr std::size_t PLAIN_SPAN = 16;

// Where a part is folded, it may take FOLD_ROOM letters and PLAIN_SPAN more
// bytes: a surname word whole, before it is cut to what the surname keeps.
constexpr std::size_t FOLD_ROOM = MAX_NAME_LETTERS;
static_assert(MAX_NAME_LETTERS + FOLD_ROOM + PLAIN_SPAN <= CITATION_KEY_WIDTH &&
                  MAX_NAME_LETTERS + 4 + MAX_WORD_LETTERS + PLAIN_SPAN <=
                      CITATION_KEY_WIDTH,
              "every part is folded within the key");
static_assert(MAX_BASE_KEY_LENGTH + 1 + 20 < CITATION_KEY_WIDTH,
              "a base key, a hyphen and any line number fit");

// What a byte of a word gives its key: its key letter ("a" to "z", in lower
// case) or digit, or one of these.
enum : unsigned char {
  BYTE_DROPPED = 0,  // Punctuation and the like.
  BYTE_SPACE = 1,    // White space and the zero: the word ends.
  BYTE_COMMA = 2,    // Dropped, or the end of the text when it stops there.
  BYTE_HIGH = 3,     // A letter of code page 850, or the start of UTF-8.
};

static constexpr auto KEY_BYTES = [] {
  struct {
    unsigned char kinds[256] = {};
  } table;
  for (int c = 0; c < 256; ++c) {
    auto& kind = table.kinds[c];
    if (c >= 'a' && c <= 'z') kind = static_cast<unsigned char>(c);
    if (c >= 'A' && c <= 'Z') kind = static_cast<unsigned char>(c | 0x20);
    if (c >= '0' && c <= '9') kind = static_cast<unsigned char>(c);
    if (c == 0 || is_white(static_cast<char>(c))) kind = BYTE_SPACE;
    if (c == ',') kind = BYTE_COMMA;
    if (c >= 0x80) kind = BYTE_HIGH;
  }
  return table;
}();
static_assert(BYTE_HIGH < '0', "letters and digits stand above the kinds");

// A text to take words from, from at on: it ends at its zero or at its
// first stop character (a name at the comma that ends it). No scan for the
// end beforehand: only the first few words are ever looked at.
struct Words {
  const char* at;
  char stop;
  const char* limit;  // The end of the buffer that holds the text.
};

// Moves to the next word; false when the text has none left.
static bool at_word(Words& words) {
  while (is_white(*words.at)) ++words.at;
  return *words.at != '\0' && *words.at != words.stop;
}

static_assert(PLAIN_SPAN == SCAN_BLOCK, "a span is tested as one block");

// The marks of the ASCII letters among the PLAIN_SPAN bytes at text.
static unsigned mark_ascii_letters(const char* text) {
  return marks_of(flag_bytes_between(text, 'A', 'Z') |
                  flag_bytes_between(text, 'a', 'z'));
}

// Copies the PLAIN_SPAN bytes at text to out with bit 5 set in each: their
// capital letters made small.
static void copy_lowered_span(const char* text, char* out) {
  // Eight bytes at a time: the copy is made for nearly every key.
  for (std::size_t i = 0; i < PLAIN_SPAN; i += 8) {
    std::uint64_t bytes;
    std::memcpy(&bytes, text + i, 8);
    bytes |= 0x2020202020202020;
    std::memcpy(out + i, &bytes, 8);
  }
}

// fold_word() in one step for the usual word, at at (at least PLAIN_SPAN
// bytes before the buffer's end): fewer than PLAIN_SPAN bytes, all of them
// ASCII letters, and followed by white space, the zero or stop. Stores
// PLAIN_SPAN bytes at out, the word in lower case first, and returns its
// length; returns 0, having written nothing, for any other word.
static std::size_t fold_plain_word(const char* at, char stop, char* out) {
  unsigned ends = marks_of(flag_bytes_equal(at, '\0', ' ', stop) |
                           flag_bytes_between(at, '\t', '\r'));
  auto length =
      static_cast<std::size_t>(std::countr_zero(~mark_ascii_letters(at)));
  if (((ends >> length) & 1) == 0 || length == 0) return 0;
  copy_lowered_span(at, out);
  return length;
}

// Writes the key letters of the word at words, which at_word() has found,
// (and its digits "0" to "9" when keep_digits) to out, at most room of
// them, and moves past the word. out must have room + PLAIN_SPAN bytes;
// what it holds after the letters is no part of the word. Returns the
// number of letters, 0 for a word without any. The text must be
// zero-terminated: a letter is decoded a few bytes ahead, which its zero
// stops.
static std::size_t fold_word(Words& words, bool keep_digits, char* out,
                             std::size_t room) {
  static_assert(PLAIN_SPAN <= MAX_WORD_LETTERS, "a plain word is never cut");
  if (words.limit - words.at >= static_cast<std::ptrdiff_t>(PLAIN_SPAN)) {
    std::size_t length = fold_plain_word(words.at, words.stop, out);
    if (length != 0) {
      words.at += length;
      return length < room ? length : room;
    }
  }
  // The bytes after the letters are read as whole words: they must be set.
  std::memset(out, 0, PLAIN_SPAN);
  std::size_t count = 0;
  const char* at = words.at;
  for (;;) {
    unsigned char kind = KEY_BYTES.kinds[static_cast<unsigned char>(*at)];
    if (kind >= 'a' || (kind >= '0' && keep_digits)) {
      if (count < room) out[count++] = static_cast<char>(kind);
      ++at;
      continue;
    }
    if (kind == BYTE_SPACE) break;
    if (kind == BYTE_COMMA && words.stop == ',') break;
    if (kind != BYTE_HIGH) {
      ++at;
      continue;
    }
    Letter letter = decode_letter(at, 4);
    at += letter.length;
    for (const char* c = key_letters(letter.code); *c != '\0' && count < room;
         ++c) {
      out[count++] = *c;
    }
  }
  words.at = at;
  return count;
}

// A word of fewer than PACKED_LETTERS letters as two numbers, so that a
// comparison has a fixed cost: letter i in bits 8 * i of low, or of high
// from letter 8 on.
constexpr std::size_t PACKED_LETTERS = 16;

struct PackedWord {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  constexpr bool operator==(const PackedWord&) const = default;
};

constexpr PackedWord pack_word(const char* letters, std::size_t length) {
  PackedWord word;
  for (std::size_t i = 0; i < length; ++i) {
    auto letter = std::uint64_t{static_cast<unsigned char>(letters[i])};
    if (i < 8) {
      word.low |= letter << (8 * i);
    } else {
      word.high |= letter << (8 * (i - 8));
    }
  }
  return word;
}

// pack_word() for length letters (fewer than PACKED_LETTERS) at letters,
// which has PACKED_LETTERS bytes, all set: two loads and masks where the
// byte order allows.
static PackedWord pack_letters(const char* letters, std::size_t length) {
  if constexpr (std::endian::native != std::endian::little) {
    return pack_word(letters, length);
  }
  auto mask = [](std::size_t count) {
    return count >= 8 ? ~std::uint64_t{0}
                      : (std::uint64_t{1} << (8 * count)) - 1;
  };
  PackedWord word;
  std::memcpy(&word.low, letters, sizeof word.low);
  std::memcpy(&word.high, letters + sizeof word.low, sizeof word.high);
  word.low &= mask(length);
  word.high &= length > 8 ? mask(length - 8) : 0;
  return word;
}

// A list of words in a hash table of 2^SLOT_BITS slots, filled when
// compiling, at most half full: a look-up is a hash and a comparison or
// two, where a scan of the list would compare with every word.
template <unsigned SLOT_BITS>
struct WordTable {
  static constexpr std::size_t SLOT_COUNT = std::size_t{1} << SLOT_BITS;
  PackedWord slots[SLOT_COUNT] = {};
  std::size_t longest = 0;
  // Bit 8 * length + first letter % 8 set for each word: one look turns
  // away nearly every word that is not listed, before the hash.
  std::uint64_t shapes[PACKED_LETTERS * 8 / 64] = {};

  static constexpr std::size_t slot_of(const PackedWord& word) {
    std::uint64_t mixed =
        (word.low ^ word.high * 0x9E3779B97F4A7C15u) * 0xBF58476D1CE4E5B9u;
    return static_cast<std::size_t>(mixed >> (64 - SLOT_BITS));
  }

  static constexpr std::size_t shape_of(const char* letters,
                                        std::size_t length) {
    return 8 * length + (static_cast<unsigned char>(letters[0]) & 7);
  }

  template <std::size_t N>
  consteval WordTable(const char* const (&list)[N]) {
    static_assert(2 * N <= SLOT_COUNT, "at most half full");
    for (const char* text : list) {
      std::size_t length = std::char_traits<char>::length(text);
      if (length > longest) longest = length;
      std::size_t shape = shape_of(text, length);
      shapes[shape / 64] |= std::uint64_t{1} << (shape % 64);
      PackedWord word = pack_word(text, length);
      std::size_t slot = slot_of(word);
      while (slots[slot] != PackedWord{}) slot = (slot + 1) % SLOT_COUNT;
      slots[slot] = word;
    }
  }

  // True when the length letters at letters, as for pack_letters(), are
  // one of the words.
  bool holds(const char* letters, std::size_t length) const {
    if (length == 0 || length > longest) return false;
    std::size_t shape = shape_of(letters, length);
    if ((shapes[shape / 64] >> (shape % 64) & 1) == 0) return false;
    PackedWord word = pack_letters(letters, length);
    for (std::size_t slot = slot_of(word); slots[slot] != PackedWord{};
         slot = (slot + 1) % SLOT_COUNT) {
      if (slots[slot] == word) return true;
    }
    return false;
  }
};

static constexpr WordTable<7> STOP_WORDS{TITLE_STOP_WORDS};
static_assert(STOP_WORDS.longest < PACKED_LETTERS,
              "every listed word can be packed");

// Writes the surname of a person to key and returns its length: every word
// after the initials, joined, or the one word of a name of one word
// ("ATLAS"). key as for make_base_key().
static std::size_t put_person_surname(Words words, char* key) {
  if (!at_word(words)) return 0;
  std::size_t length = fold_word(words, false, key, MAX_NAME_LETTERS);
  if (!at_word(words)) return length;
  length = 0;
  do {
    length += fold_word(words, false, key + length, FOLD_ROOM);
    if (length > MAX_NAME_LETTERS) length = MAX_NAME_LETTERS;
  } while (at_word(words));
  return length;
}

// Writes the first word of a corporate author that names it to key: not
// "The" nor "for", and with a letter in it. Returns its length.
static std::size_t put_corporate_name(Words words, char* key) {
  while (at_word(words)) {
    std::size_t letters = fold_word(words, false, key, MAX_NAME_LETTERS);
    if (letters == 0) continue;
    if (letters == 3 &&
        (std::memcmp(key, "the", 3) == 0 || std::memcmp(key, "for", 3) == 0)) {
      continue;
    }
    return letters;
  }
  return 0;
}

// The surname of the first author, whose name ends at its comma or zero
// within FIRST_AUTHOR_WIDTH bytes.
static std::size_t put_surname(const char* name, char* key) {
  const char* limit = name + FIRST_AUTHOR_WIDTH;
  const char* end = name;
  while (end != limit && *end != '\0' && *end != ',') ++end;
  Words words{name, ',', limit};
  return is_corporate_name(name, static_cast<std::size_t>(end - name))
             ? put_corporate_name(words, key)
             : put_person_surname(words, key);
}

static std::size_t put_year(const char (&year)[NUMBER_WIDTH], char* out) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (!is_digit(year[i])) return 0;
  }
  if (year[4] != '\0') return 0;
  std::memcpy(out, year, 4);
  return 4;
}

// Writes the first title word that is not a stop word, over the title's
// lines, to out, and returns its length.
static std::size_t put_title_word(const char (&title)[FIELD_SLOTS][SLOT_WIDTH],
                                  char* out) {
  for (std::size_t slot = 0; slot < FIELD_SLOTS; ++slot) {
    // The first slot is empty when the tagged line has no value; the first
    // empty slot after it ends the field.
    if (slot > 0 && title[slot][0] == '\0') break;
    Words words{title[slot], '\0', title[slot] + SLOT_WIDTH};
    while (at_word(words)) {
      std::size_t letters = fold_word(words, true, out, MAX_WORD_LETTERS);
      if (letters != 0 && !STOP_WORDS.holds(out, letters)) return letters;
    }
  }
  return 0;
}

// The surname of the usual person in one step: initials of capital letters,
// one space, a surname of ASCII letters only, then the end of the name (its
// zero or the comma after it), all within the first PLAIN_SPAN bytes.
// Returns its length, or 0 for any other name, having written nothing but
// PLAIN_SPAN bytes at key.
static std::size_t put_plain_surname(const char* name, char* key) {
  unsigned small = marks_of(flag_bytes_between(name, 'a', 'z'));
  unsigned letters = mark_ascii_letters(name);
  auto space = static_cast<unsigned>(std::countr_zero(~(letters & ~small)));
  if (space == 0 || space >= PLAIN_SPAN - 2 || name[space] != ' ') return 0;
  unsigned start = space + 1;
  auto length = static_cast<std::size_t>(std::countr_zero(~(letters >> start)));
  char end = name[start + length];
  if (length == 0 || start + length >= PLAIN_SPAN ||
      (end != '\0' && end != ',')) {
    return 0;
  }
  // Initials of ASCII capitals and one more word: a body only by its words.
  if (is_body_word(name, space) || is_body_word(name + start, length)) {
    return 0;
  }
  copy_lowered_span(name + start, key);
  return length;
}

// The first title word that is not a stop word in one step when the first
// line starts with words of ASCII letters only, one space between them, up
// to that word. Returns its length, or 0 when the title is not so plain.
// line must have SLOT_WIDTH bytes, all set.
static std::size_t put_plain_title_word(const char* line, char* out) {
  std::size_t at = 0;
  for (int words = 0; words < 4 && at + PLAIN_SPAN <= SLOT_WIDTH; ++words) {
    auto length = static_cast<std::size_t>(
        std::countr_zero(~mark_ascii_letters(line + at)));
    char end = line[at + length];
    if (length == 0 || length == PLAIN_SPAN || (end != ' ' && end != '\0')) {
      return 0;
    }
    copy_lowered_span(line + at, out);
    if (!STOP_WORDS.holds(out, length)) return length;
    if (end == '\0') return 0;
    at += length + 1;
  }
  return 0;
}

std::size_t make_base_key(const ArticleRecord& record,
                          char (&key)[CITATION_KEY_WIDTH]) {
  static_assert(FIRST_AUTHOR_WIDTH >= 2 * PLAIN_SPAN, "the looks fit");
  std::size_t length = put_plain_surname(record.first_author, key);
  if (length == 0) {
    length = put_surname(record.first_author, key);
  }
  length += put_year(record.year, key + length);
  std::size_t word = put_plain_title_word(record.title[0], key + length);
  if (word == 0) word = put_title_word(record.title, key + length);
  length += word;
  if (length == 0) {
    std::memcpy(key, "anon", 4);
    length = 4;
  }
  std::memset(key + length, 0, PLAIN_SPAN);
  return length;
}

// The hash of a key, eight bytes at a time: the bytes from length up to
// the end of the last word must be zero. A final mix (MurmurHash3's) sets
// apart keys that differ in their last letter, as suffixed keys do.
static std::uint64_t hash_key(const char* key, std::size_t length) {
  std::uint64_t state = 0x9E3779B97F4A7C15u ^ length;
  for (std::size_t i = 0; i < length; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, key + i, sizeof word);
    // The same hash, and so the same keys, on every machine.
    if constexpr (std::endian::native == std::endian::big) {
      word = __builtin_bswap64(word);
    }
    state = (state ^ word) * 0xC2B2AE3D27D4EB4Fu;
    state ^= state >> 29;
  }
  state ^= state >> 33;
  state *= 0xFF51AFD7ED558CCDu;
  state ^= state >> 33;
  state *= 0xC4CEB9FE1A85EC53u;
  return state ^ state >> 33;
}

// The block of the filter where a key's bits stand: chosen by the high half
// of its hash, scaled to the number of blocks by a multiplication rather
// than a division.
static std::uint64_t* block_of(const KeySet& set, std::uint64_t hash) {
  std::uint64_t block_count = set.bit_count / FILTER_BLOCK_BITS;
  std::uint64_t block = ((hash >> 32) * block_count) >> 32;
  return set.words + block * (FILTER_BLOCK_BITS / 64);
}

// Sets the key's bits in its block of the filter, two in each of its four
// words (within a line of the data cache, so that a look-up costs one miss
// at most), each from 6 bits of the hash spread by a multiplication.
// Returns true when one of them was clear: the key is new. Setting the bits
// of a key that was there already changes nothing.
static bool add_key_bits(std::uint64_t* block, std::uint64_t hash) {
  constexpr unsigned WORDS = FILTER_BLOCK_BITS / 64;
  static_assert(KEY_FILTER_PROBES == 2 * WORDS, "two bits a word");
  std::uint64_t numbers = hash * 0x9E3779B97F4A7C15u;
  std::uint64_t missing = 0;
  for (unsigned i = 0; i < WORDS; ++i) {
    std::uint64_t mask = std::uint64_t{1} << ((numbers >> (58 - 12 * i)) & 63) |
                         std::uint64_t{1} << ((numbers >> (52 - 12 * i)) & 63);
    missing |= mask & ~block[i];
    block[i] |= mask;
  }
  return missing != 0;
}

// Writes the suffix of number index in SUFFIX_COUNT order to out; returns
// its length.
static std::size_t put_suffix(std::size_t index, char* out) {
  if (index == 0) return 0;
  if (index <= 26) {
    out[0] = static_cast<char>('a' + index - 1);
    return 1;
  }
  index -= 27;
  out[0] = static_cast<char>('a' + index / 26);
  out[1] = static_cast<char>('a' + index % 26);
  return 2;
}

// Writes value in decimal digits at out, zero-terminated.
static void put_decimal(std::uint64_t value, char* out) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (std::size_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
  out[count] = '\0';
}

// A memo holds the base key's hash with its low 16 bits replaced by the
// suffix to try next; the memo's place is chosen by those low bits.
constexpr std::uint64_t MEMO_SUFFIX_MASK = 0xFFFF;
static_assert(SUFFIX_COUNT <= MEMO_SUFFIX_MASK, "a suffix number fits");

static SuffixMemo& memo_of(const KeySet& set, std::uint64_t base_hash) {
  return set.memos[base_hash & (set.memo_count - 1)];
}

// make_key_unique() for a key whose base key hash_key() gave base_hash,
// followed by PLAIN_SPAN zeros.
static void make_hashed_key_unique(KeySet& set, char (&key)[CITATION_KEY_WIDTH],
                                   const KeyLookup& lookup,
                                   std::uint64_t line) {
  set.used = true;
  // The usual base key is new, and needs no memo.
  if (add_key_bits(lookup.block, lookup.base_hash)) return;
  std::uint64_t base_tag = lookup.base_hash & ~MEMO_SUFFIX_MASK;
  SuffixMemo& memo = memo_of(set, lookup.base_hash);
  std::size_t index =
      (memo & ~MEMO_SUFFIX_MASK) == base_tag ? memo & MEMO_SUFFIX_MASK : 1;
  char* end = key + lookup.base_length;
  // Suffixes are tried a few at a time: the blocks of all are fetched
  // before the first is looked at, so that their misses of the cache
  // overlap when the memo was lost and several are taken.
  constexpr std::size_t AT_ONCE = 4;
  while (index < SUFFIX_COUNT) {
    std::size_t count =
        SUFFIX_COUNT - index < AT_ONCE ? SUFFIX_COUNT - index : AT_ONCE;
    std::uint64_t hashes[AT_ONCE];
    std::uint64_t* blocks[AT_ONCE];
    for (std::size_t i = 0; i < count; ++i) {
      // Suffixes only grow, so the zeros after a shorter one stay.
      std::size_t length = lookup.base_length + put_suffix(index + i, end);
      hashes[i] = hash_key(key, length);
      blocks[i] = block_of(set, hashes[i]);
      __builtin_prefetch(blocks[i], 1);
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (!add_key_bits(blocks[i], hashes[i])) continue;
      end[0] = end[1] = '\0';
      put_suffix(index + i, end);
      memo = base_tag | (index + i + 1);
      return;
    }
    index += count;
  }
  memo = base_tag | SUFFIX_COUNT;
  end[0] = '-';
  put_decimal(line, end + 1);
}

void make_key_unique(KeySet& set, char (&key)[CITATION_KEY_WIDTH],
                     std::size_t base_length, std::uint64_t line) {
  std::memset(key + base_length, 0, PLAIN_SPAN);
  std::uint64_t hash = hash_key(key, base_length);
  make_hashed_key_unique(set, key, {hash, base_length, block_of(set, hash)},
                         line);
}

// Aligned to a line of the cache, so that a block is one line.
alignas(64) static constinit std::uint64_t filter_words[KEY_FILTER_BITS / 64];
static constinit SuffixMemo suffix_memos[SUFFIX_MEMO_COUNT];
static constinit KeySet key_set{filter_words, KEY_FILTER_BITS, suffix_memos,
                                SUFFIX_MEMO_COUNT, false};
static_assert(KEY_FILTER_BITS % FILTER_BLOCK_BITS == 0 &&
                  KEY_FILTER_BITS / FILTER_BLOCK_BITS < (1ull << 32),
              "whole blocks, as many as a 32-bit number scales to");
static_assert(std::has_single_bit(SUFFIX_MEMO_COUNT), "a power of two");

KeyLookup begin_citation_key(ArticleRecord& record) {
  std::size_t length = make_base_key(record, record.key);
  std::uint64_t hash = hash_key(record.key, length);
  std::uint64_t* block = block_of(key_set, hash);
  __builtin_prefetch(block, 1);
  // A base key met before will most likely take the suffix its memo names:
  // that key's block is fetched too. When an earlier record moves the memo
  // on meanwhile, the fetch was only in vain.
  SuffixMemo memo = memo_of(key_set, hash);
  std::size_t index = memo & MEMO_SUFFIX_MASK;
  if ((memo & ~MEMO_SUFFIX_MASK) == (hash & ~MEMO_SUFFIX_MASK) &&
      index < SUFFIX_COUNT) {
    char* end = record.key + length;
    std::size_t suffix_length = put_suffix(index, end);
    std::uint64_t suffixed = hash_key(record.key, length + suffix_length);
    __builtin_prefetch(block_of(key_set, suffixed), 1);
    std::memset(end, 0, suffix_length);
  }
  return {hash, length, block};
}

void finish_citation_key(ArticleRecord& record, const KeyLookup& lookup) {
  make_hashed_key_unique(key_set, record.key, lookup, record.first_line);
}

bool reserve_citation_key(const char* key, std::size_t length) {
  if (length >= CITATION_KEY_WIDTH) return false;
  char padded[CITATION_KEY_WIDTH + PLAIN_SPAN] = {};
  std::memcpy(padded, key, length);
  std::uint64_t hash = hash_key(padded, length);
  key_set.used = true;
  add_key_bits(block_of(key_set, hash), hash);
  return true;
}

void assign_citation_key(ArticleRecord& record) {
  finish_citation_key(record, begin_citation_key(record));
}

void reset_citation_keys() {
  if (!key_set.used) return;
  std::memset(filter_words, 0, sizeof filter_words);
  std::memset(suffix_memos, 0, sizeof suffix_memos);
  key_set.used = false;
}

}  // namespace refmill
