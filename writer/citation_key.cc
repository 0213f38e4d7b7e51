#include "writer/citation_key.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>

#include "platform/code_page.h"
#include "reader/text.h"
#include "writer/author_rewrite.h"
#include "writer/key_stop_words.h"

namespace refmill {

// The longest key made: a base key, a hyphen, a line number and a suffix.
constexpr std::size_t MAX_KEY_LENGTH = MAX_BASE_KEY_LENGTH + 1 + 20 + 2;
static_assert(MAX_KEY_LENGTH + 8 <= CITATION_KEY_WIDTH,
              "keys are read and written 8 bytes at a time");

// What a byte gives a key: its key letter or digit, or one of these.
enum : unsigned char {
  BYTE_DROPPED = 0,  // Punctuation and the like.
  BYTE_WHITE = 1,    // The word ends.
  BYTE_END = 2,      // The text ends: the zero, and in a name a comma.
  BYTE_HIGH = 3,     // A letter of code page 850, or the start of UTF-8.
};
using KeyBytes = std::array<unsigned char, 256>;

static constexpr KeyBytes key_bytes(bool in_name) {
  KeyBytes kinds{};
  for (int c = 0; c < 256; ++c) {
    auto& kind = kinds[static_cast<std::size_t>(c)];
    auto byte = static_cast<char>(c);
    if (is_ascii_letter(byte) || (is_digit(byte) && !in_name)) {
      kind = static_cast<unsigned char>(ascii_lower(byte));
    }
    if (is_white(byte)) kind = BYTE_WHITE;
    if (c == 0 || (c == ',' && in_name)) kind = BYTE_END;
    if (c >= 0x80) kind = BYTE_HIGH;
  }
  return kinds;
}
static constexpr KeyBytes NAME_KEY_BYTES = key_bytes(true);
static constexpr KeyBytes TITLE_KEY_BYTES = key_bytes(false);
static_assert(BYTE_HIGH < '0', "letters and digits stand above the kinds");

static bool ends_word(unsigned char kind) {
  return kind == BYTE_WHITE || kind == BYTE_END;
}

// Moves text to its next word; false at the end of the text.
static bool at_word(const char*& text, const KeyBytes& kinds) {
  while (kinds[static_cast<unsigned char>(*text)] == BYTE_WHITE) ++text;
  return kinds[static_cast<unsigned char>(*text)] != BYTE_END;
}

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101u;

// The number of ASCII letters that the 8 bytes at bytes begin with.
static std::size_t count_leading_letters(const char* bytes) {
  std::uint64_t word = load_word(bytes);
  std::uint64_t low = (word | 0x20 * EVERY_BYTE) & 0x7F * EVERY_BYTE;
  std::uint64_t from_a = low + (0x80 - 'a') * EVERY_BYTE;
  std::uint64_t past_z = low + (0x80 - 'z' - 1) * EVERY_BYTE;
  std::uint64_t others = (~from_a | past_z | word) & 0x80 * EVERY_BYTE;
  // 8 when all are letters: countr_zero(0) is 64.
  return static_cast<std::size_t>(std::countr_zero(others)) / 8;
}

// Writes the key letters of the word at text to out, at most room of them,
// moves text past the word and returns their number. ASCII letters go 8 at a
// time while they lie before limit (the end of text's array), written whole:
// out needs 8 bytes past room. Inline: a call cost as much as a short word.
[[gnu::always_inline]] static inline std::size_t fold_word(
    const char*& text, const KeyBytes& kinds, char* out, std::size_t room,
    const char* limit) {
  std::size_t count = 0;
  const char* c = text;
  for (;;) {
    if (limit - c >= 8) {
      std::size_t letters = count_leading_letters(c);
      std::uint64_t word;
      std::memcpy(&word, c, 8);
      word |= 0x20 * EVERY_BYTE;
      std::memcpy(out + count, &word, 8);
      count += std::min(letters, room - count);
      c += letters;
      if (letters == 8) continue;
    }
    unsigned char kind = kinds[static_cast<unsigned char>(*c)];
    if (kind >= '0') {
      if (count < room) out[count++] = static_cast<char>(kind);
      ++c;
    } else if (ends_word(kind)) {
      break;
    } else if (kind == BYTE_DROPPED) {
      ++c;
    } else {
      // The zero of the text stops the decoding.
      Letter letter = decode_letter(c, 4);
      c += letter.length;
      for (const char* k = key_letters(letter.code); *k != '\0'; ++k) {
        if (count < room) out[count++] = *k;
      }
    }
  }
  text = c;
  return count;
}

// The letters of a word as a number, letter i in bits 8 * i.
static constexpr std::uint64_t pack_letters(const char* word) {
  std::uint64_t packed = 0;
  for (std::size_t i = 0; word[i] != '\0'; ++i) {
    packed |= std::uint64_t{static_cast<unsigned char>(word[i])} << (8 * i);
  }
  return packed;
}

// The stop words in a perfect hash: the first factor of a fixed sequence
// under which no two share a slot.
constexpr unsigned STOP_WORD_BITS = 7;
struct StopWordTable {
  std::uint64_t factor;
  std::array<std::uint64_t, std::size_t{1} << STOP_WORD_BITS> slots;
};

static constexpr std::size_t stop_word_slot(std::uint64_t word,
                                            std::uint64_t factor) {
  return static_cast<std::size_t>(word * factor >> (64 - STOP_WORD_BITS));
}

static constexpr StopWordTable STOP_WORDS = [] {
  for (std::uint64_t factor = 0x9E3779B97F4A7C15u;;
       factor += 0x632BE59BD9B4E01Au) {
    StopWordTable table{factor, {}};
    bool fits = true;
    for (const char* word : TITLE_STOP_WORDS) {
      std::uint64_t& slot =
          table.slots[stop_word_slot(pack_letters(word), factor)];
      fits = fits && slot == 0;
      slot = pack_letters(word);
    }
    if (fits) return table;
  }
}();

// Whether the length key letters at letters (8 bytes readable) are a stop
// word, none of which has more than 8 letters.
static bool is_stop_word(const char* letters, std::size_t length) {
  if (length == 0 || length > 8) return false;
  std::uint64_t word =
      load_word(letters) & ~std::uint64_t{0} >> (64 - 8 * length);
  return STOP_WORDS.slots[stop_word_slot(word, STOP_WORDS.factor)] == word;
}

[[gnu::always_inline]] static inline std::size_t put_surname(
    const char (&name)[FIRST_AUTHOR_WIDTH], char* key) {
  const char* limit = std::end(name);
  bool corporate = false;
  std::size_t length = 0;  // Of the words after the first.
  std::size_t words = 0;
  for (const char* c = name; at_word(c, NAME_KEY_BYTES); ++words) {
    const char* word = c;
    if (words == 0) {
      while (!ends_word(NAME_KEY_BYTES[static_cast<unsigned char>(*c)])) ++c;
    } else {
      length += fold_word(c, NAME_KEY_BYTES, key + length,
                          MAX_NAME_LETTERS - length, limit);
    }
    corporate =
        corporate ||
        is_corporate_word(word, static_cast<std::size_t>(c - word), words == 0);
  }
  if (!corporate && words != 1) return length;
  for (const char* c = name; at_word(c, NAME_KEY_BYTES);) {
    length = fold_word(c, NAME_KEY_BYTES, key, MAX_NAME_LETTERS, limit);
    if (!corporate) return length;
    bool the_or_for = length == 3 && (std::memcmp(key, "the", 3) == 0 ||
                                      std::memcmp(key, "for", 3) == 0);
    if (length != 0 && !the_or_for) return length;
  }
  return 0;
}

static std::size_t put_year(const char (&year)[NUMBER_WIDTH], char* out) {
  if (!std::all_of(year, year + 4, is_digit) || year[4] != '\0') return 0;
  std::memcpy(out, year, 4);
  return 4;
}

[[gnu::always_inline]] static inline std::size_t put_title_word(
    const char (&title)[FIELD_SLOTS][SLOT_WIDTH], char* out) {
  // The first slot is empty when the tagged line has no value.
  for (std::size_t slot = 0;
       slot < FIELD_SLOTS && (slot == 0 || title[slot][0] != '\0'); ++slot) {
    for (const char* text = title[slot]; at_word(text, TITLE_KEY_BYTES);) {
      std::size_t letters =
          fold_word(text, TITLE_KEY_BYTES, out, MAX_WORD_LETTERS,
                    title[slot] + SLOT_WIDTH);
      if (letters != 0 && !is_stop_word(out, letters)) return letters;
    }
  }
  return 0;
}

[[gnu::noinline]] std::size_t make_base_key(const ArticleRecord& record,
                                            char (&key)[CITATION_KEY_WIDTH]) {
  std::size_t length = put_surname(record.first_author, key);
  length += put_year(record.year, key + length);
  length += put_title_word(record.title, key + length);
  if (length == 0) {
    std::memcpy(key, "anon", 4);
    length = 4;
  }
  key[length] = '\0';
  return length;
}

// The hashes of the key less none, one and two of its last bytes, from one
// pass of 8 bytes at a time (so 8 readable past the key). The high half of a
// hash places a slot, the low bits tag it.
using KeyHashes = std::array<std::uint64_t, 3>;

[[gnu::always_inline]] static inline KeyHashes hash_key(const char* key,
                                                        std::size_t length) {
  // states[i]: of the first i words.
  std::uint64_t states[CITATION_KEY_WIDTH / 8];
  states[0] = 0xCBF29CE484222325u;
  for (std::size_t i = 0; 8 * i + 8 <= length; ++i) {
    states[i + 1] = mix_into(states[i], load_word(key + 8 * i));
  }
  KeyHashes hashes{};
  for (std::size_t less = 0; less < 3 && less <= length; ++less) {
    std::size_t end = length - less;
    std::uint64_t last = load_word(key + end / 8 * 8) &
                         ((std::uint64_t{1} << (8 * (end % 8))) - 1);
    std::uint64_t state = mix_into(states[end / 8], last);
    hashes[less] = (state ^ state >> 32) * 0xD6E8FEB86659FD93u;
  }
  return hashes;
}

// A slot: 22 bits of the hash as a tag, above the number of suffixes gone
// through, which is never 0 in a slot taken.
constexpr unsigned COUNT_BITS = 10;
constexpr std::uint32_t COUNT_MASK = (1u << COUNT_BITS) - 1;
static_assert(SUFFIX_COUNT <= COUNT_MASK, "every count fits");

static std::uint32_t tag_of(std::uint64_t hash) {
  return static_cast<std::uint32_t>(hash) << COUNT_BITS;
}

// The slot that holds hash, or the empty one where it would go.
static std::uint32_t* find_slot(const KeySet& set, std::uint64_t hash) {
  std::uint32_t tag = tag_of(hash);
  auto at = static_cast<std::size_t>(((hash >> 32) * set.slot_count) >> 32);
  while (set.slots[at] != 0 && (set.slots[at] & ~COUNT_MASK) != tag) {
    if (++at == set.slot_count) at = 0;
  }
  return &set.slots[at];
}

static std::size_t count_of(const KeySet& set, std::uint64_t hash) {
  return *find_slot(set, hash) & COUNT_MASK;
}

// Whether the key (in lower case, as every key here is) less its last
// letter or two has gone past the suffix those letters make, so gave it.
[[gnu::always_inline]] static inline bool is_taken_by_shorter(
    const KeySet& set, const char* key, std::size_t length,
    const KeyHashes& hashes) {
  if (length < 2 || !is_ascii_letter(key[length - 1])) return false;
  std::size_t last = static_cast<std::size_t>(key[length - 1] - 'a');
  if (count_of(set, hashes[1]) > 1 + last) return true;
  return length >= 3 && is_ascii_letter(key[length - 2]) &&
         count_of(set, hashes[2]) >
             27 + 26 * static_cast<std::size_t>(key[length - 2] - 'a') + last;
}

static bool is_taken(const KeySet& set, const char* key, std::size_t length) {
  KeyHashes hashes = hash_key(key, length);
  return count_of(set, hashes[0]) != 0 ||
         is_taken_by_shorter(set, key, length, hashes);
}

// Writes suffix number index and a zero to out; returns its length.
static std::size_t put_suffix(std::size_t index, char* out) {
  std::size_t length = 0;
  if (index > 26) {
    out[length++] = static_cast<char>('a' + (index - 27) / 26);
    out[length++] = static_cast<char>('a' + (index - 27) % 26);
  } else if (index > 0) {
    out[length++] = static_cast<char>('a' + index - 1);
  }
  out[length] = '\0';
  return length;
}

void make_key_unique(KeySet& set, char (&key)[CITATION_KEY_WIDTH],
                     std::size_t base_length, std::uint64_t line) {
  KeyHashes hashes = hash_key(key, base_length);
  std::uint64_t hash = hashes[0];
  std::uint32_t* slot = find_slot(set, hash);
  char* end = key + base_length;
  if (*slot != 0 || set.used < key_set_capacity(set.slot_count)) {
    // The suffixes before the count are taken; a new slot is a new base.
    for (std::size_t index = *slot & COUNT_MASK; index < SUFFIX_COUNT;
         ++index) {
      std::size_t length = base_length + put_suffix(index, end);
      if (index == 0 ? is_taken_by_shorter(set, key, length, hashes)
                     : is_taken(set, key, length)) {
        continue;
      }
      if (*slot == 0) ++set.used;
      *slot = tag_of(hash) | static_cast<std::uint32_t>(index + 1);
      return;
    }
    if (*slot != 0) *slot = tag_of(hash) | SUFFIX_COUNT;
  }
  end[0] = '-';
  char* number_end = std::to_chars(end + 1, key + MAX_KEY_LENGTH, line).ptr;
  *number_end = '\0';
  auto length = static_cast<std::size_t>(number_end - key);
  // No made key holds a hyphen and no two records share a line: only a
  // reserved key can take this one.
  for (std::size_t index = 0;
       set.hyphened != 0 && index < SUFFIX_COUNT &&
       is_taken(set, key, length + put_suffix(index, key + length));
       ++index) {
  }
}

void assign_citation_key(KeySet& set, ArticleRecord& record) {
  std::size_t length = make_base_key(record, record.key);
  make_key_unique(set, record.key, length, record.first_line);
}

bool reserve_key(KeySet& set, const char* key, std::size_t length) {
  char folded[CITATION_KEY_WIDTH] = {};
  if (length == 0 || length > MAX_KEY_LENGTH) return true;
  for (std::size_t i = 0; i < length; ++i) {
    folded[i] = ascii_lower(key[i]);
    if (!is_ascii_alnum(folded[i]) && folded[i] != '-') return true;
  }
  std::uint64_t hash = hash_key(folded, length)[0];
  std::uint32_t* slot = find_slot(set, hash);
  if (*slot != 0) return true;
  if (set.used >= key_set_capacity(set.slot_count)) return false;
  ++set.used;
  if (std::memchr(folded, '-', length) != nullptr) ++set.hyphened;
  *slot = tag_of(hash) | 1;
  return true;
}

void clear_key_set(KeySet& set) {
  if (set.used == 0) return;
  std::memset(set.slots, 0, set.slot_count * sizeof set.slots[0]);
  set.used = 0;
  set.hyphened = 0;
}

}  // namespace refmill
