#include "writer/citation_key.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/byte_scan.h"
#include "platform/code_page.h"
#include "reader/text.h"
#include "writer/modern_names.h"

namespace refmill {

// Where a surname word is folded it may take FOLD_ROOM letters, whole,
// before the surname is cut to what it keeps.
constexpr std::size_t FOLD_ROOM = MAX_NAME_LETTERS;
// The longest key made: a base key, a hyphen, a line number and a suffix.
constexpr std::size_t MAX_KEY_LENGTH = MAX_BASE_KEY_LENGTH + 1 + 20 + 2;
static_assert(MAX_NAME_LETTERS + FOLD_ROOM + SCAN_BLOCK <= CITATION_KEY_WIDTH &&
                  MAX_BASE_KEY_LENGTH + SCAN_BLOCK <= CITATION_KEY_WIDTH &&
                  MAX_KEY_LENGTH + 8 <= CITATION_KEY_WIDTH,
              "every part is folded within the key, and every key fits");

// What a byte of a word gives its key: its key letter ("a" to "z", in lower
// case) or digit, or one of these.
enum : unsigned char {
  BYTE_DROPPED = 0,  // Punctuation and the like.
  BYTE_SPACE = 1,    // White space and the zero: the word ends.
  BYTE_COMMA = 2,    // Dropped, or the end of the text when it stops there.
  BYTE_HIGH = 3,     // A letter of code page 850, or the start of UTF-8.
};

static constexpr auto KEY_BYTES = [] {
  std::array<unsigned char, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    auto& kind = kinds[static_cast<std::size_t>(c)];
    if (c >= 'a' && c <= 'z') kind = static_cast<unsigned char>(c);
    if (c >= 'A' && c <= 'Z') kind = static_cast<unsigned char>(c | 0x20);
    if (c >= '0' && c <= '9') kind = static_cast<unsigned char>(c);
    if (c == 0 || is_white(static_cast<char>(c))) kind = BYTE_SPACE;
    if (c == ',') kind = BYTE_COMMA;
    if (c >= 0x80) kind = BYTE_HIGH;
  }
  return kinds;
}();
static_assert(BYTE_HIGH < '0', "letters and digits stand above the kinds");

// A text to take words from, from at on: it ends at its zero or at its
// first stop character (a name at the comma that ends it). No scan for the
// end beforehand: only the first few words are ever looked at.
struct Words {
  const char* at;
  const char* limit;  // The end of the buffer that holds the text.
  char stop;
};

// Moves to the next word; false when the text has none left.
static bool at_word(Words& words) {
  while (is_white(*words.at)) ++words.at;
  return *words.at != '\0' && *words.at != words.stop;
}

// Whether a byte of KEY_BYTES kind ends a word of words.
static bool ends_word(unsigned char kind, const Words& words) {
  return kind == BYTE_SPACE || (kind == BYTE_COMMA && words.stop == ',');
}

// Writes the key letters of the word at words, which at_word() has found,
// (and its digits "0" to "9" when keep_digits) to out, at most room of
// them, and moves past the word. Returns the number of letters, 0 for a
// word without any. out must have room for room letters and SCAN_BLOCK
// bytes more; what it holds after the letters is no part of the word. The
// text must be zero-terminated: a letter is decoded a few bytes ahead,
// which its zero stops.
static std::size_t fold_word(Words& words, bool keep_digits, char* out,
                             std::size_t room) {
  static_assert(SCAN_BLOCK <= MAX_WORD_LETTERS, "a word in a block is whole");
  const char* at = words.at;
  // Nearly every word is ASCII letters (or digits) that end within a block:
  // the block is copied with bit 5 set in each byte, which makes capitals
  // small and leaves small letters and digits as they are, and the word is
  // the letters and digits it starts with.
  if (words.limit - at > static_cast<std::ptrdiff_t>(SCAN_BLOCK)) {
    for (std::size_t i = 0; i < SCAN_BLOCK; i += 8) {
      std::uint64_t bytes;
      std::memcpy(&bytes, at + i, 8);
      bytes |= 0x2020202020202020u;
      std::memcpy(out + i, &bytes, 8);
    }
    ByteFlags kept = flag_bytes_between(out, 'a', 'z');
    if (keep_digits) kept = kept | flag_bytes_between(at, '0', '9');
    auto length = static_cast<std::size_t>(std::countr_zero(~marks_of(kept)));
    if (ends_word(KEY_BYTES[static_cast<unsigned char>(at[length])], words)) {
      words.at = at + length;
      return length;
    }
  }
  std::size_t count = 0;
  for (;;) {
    unsigned char kind = KEY_BYTES[static_cast<unsigned char>(*at)];
    if (kind >= 'a' || (kind >= '0' && keep_digits)) {
      if (count < room) out[count++] = static_cast<char>(kind);
      ++at;
      continue;
    }
    if (ends_word(kind, words)) break;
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

// A word of at most 8 letters as one number, letter i in bits 8 * i.
constexpr std::uint64_t pack_word(const char* letters, std::size_t length) {
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < length; ++i) {
    packed |= std::uint64_t{static_cast<unsigned char>(letters[i])} << (8 * i);
  }
  return packed;
}

// The stop words in a table that none share a slot of: a perfect hash,
// its multiplier found when compiling. A word is one look.
struct StopWordTable {
  static constexpr unsigned SLOT_BITS = 8;
  std::uint64_t multiplier = 0x9E3779B97F4A7C15u;
  std::array<std::uint64_t, std::size_t{1} << SLOT_BITS> slots{};

  constexpr std::size_t slot_of(std::uint64_t word) const {
    return static_cast<std::size_t>((word * multiplier) >> (64 - SLOT_BITS));
  }
};

static constexpr StopWordTable STOP_WORDS = [] {
  StopWordTable table;
  for (;; table.multiplier += 0x5851F42D4C957F2Au) {
    table.slots = {};
    bool apart = true;
    for (const char* word : TITLE_STOP_WORDS) {
      std::uint64_t packed =
          pack_word(word, std::char_traits<char>::length(word));
      std::uint64_t& slot = table.slots[table.slot_of(packed)];
      apart = apart && slot == 0;
      slot = packed;
    }
    if (apart) return table;
  }
}();
static_assert(
    std::all_of(std::begin(TITLE_STOP_WORDS), std::end(TITLE_STOP_WORDS),
                [](const char* word) {
                  std::size_t length = std::char_traits<char>::length(word);
                  std::uint64_t packed = pack_word(word, length);
                  return length <= 8 &&
                         STOP_WORDS.slots[STOP_WORDS.slot_of(packed)] == packed;
                }),
    "every stop word packs into one number and has a slot");

// Whether the length key letters at letters, which has 8 bytes, are one of
// TITLE_STOP_WORDS.
static bool is_stop_word(const char* letters, std::size_t length) {
  if (length == 0 || length > 8) return false;
  std::uint64_t word;
  std::memcpy(&word, letters, 8);
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  word &= ~std::uint64_t{0} >> (64 - 8 * length);
  return STOP_WORDS.slots[STOP_WORDS.slot_of(word)] == word;
}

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

// The surname of the first author, whose name ends at its comma or zero.
static std::size_t put_surname(const char (&name)[FIRST_AUTHOR_WIDTH],
                               char* key) {
  static_assert(FIRST_AUTHOR_WIDTH % SCAN_BLOCK == 0, "whole blocks");
  std::size_t length = 0;
  while (length < FIRST_AUTHOR_WIDTH) {
    unsigned ends = marks_of(flag_bytes_equal(name + length, ',', '\0'));
    if (ends != 0) {
      length += static_cast<std::size_t>(std::countr_zero(ends));
      break;
    }
    length += SCAN_BLOCK;
  }
  Words words{name, name + FIRST_AUTHOR_WIDTH, ','};
  return is_corporate_name(name, length) ? put_corporate_name(words, key)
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
    Words words{title[slot], title[slot] + SLOT_WIDTH, '\0'};
    while (at_word(words)) {
      std::size_t letters = fold_word(words, true, out, MAX_WORD_LETTERS);
      if (letters != 0 && !is_stop_word(out, letters)) return letters;
    }
  }
  return 0;
}

std::size_t make_base_key(const ArticleRecord& record,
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

// The hash of a text, eight bytes at a time: the state after its whole
// words, mixed with the word of the bytes left (zeros when none are left)
// and a final mix, whose high half places a slot and whose low bits tag it.
// No key holds a zero, so no two keys share the words hashed. Words are
// read whole, so a text's buffer must have 8 bytes past it; the keys of a
// text and of its starts a byte or two shorter share their whole words.
static std::uint64_t mix(std::uint64_t state, const char* text,
                         std::size_t count) {
  std::uint64_t word;
  std::memcpy(&word, text, 8);
  // The same hash, and so the same keys, on every machine.
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  if (count < 8) word &= (std::uint64_t{1} << (8 * count)) - 1;
  state = (state ^ word) * 0x9E3779B97F4A7C15u;
  return state ^ state >> 29;
}

// The hashes of a key of length bytes and of its starts one and two bytes
// shorter (those two only when it has the bytes).
struct KeyHashes {
  std::uint64_t whole = 0;
  std::uint64_t less_one = 0;
  std::uint64_t less_two = 0;
};

static KeyHashes hash_key(const char* key, std::size_t length) {
  std::size_t shortest = length >= 2 ? length - 2 : length;
  std::uint64_t state = 0xCBF29CE484222325u;
  std::size_t words = 0;
  for (; 8 * words + 8 <= shortest; ++words)
    state = mix(state, key + 8 * words, 8);
  std::uint64_t next = state;
  if (8 * words + 8 <= length) next = mix(state, key + 8 * words, 8);
  auto hash = [&](std::size_t count) {
    std::size_t whole = count / 8;
    std::uint64_t last =
        mix(whole == words ? state : next, key + 8 * whole, count % 8);
    return (last ^ last >> 32) * 0xD6E8FEB86659FD93u;
  };
  KeyHashes hashes;
  hashes.whole = hash(length);
  if (length >= 2) {
    hashes.less_one = hash(length - 1);
    hashes.less_two = hash(length - 2);
  }
  return hashes;
}

// A slot: the text's tag, 22 bits of its hash, above the number of
// suffixes it has gone through, which is never 0 in a slot taken.
constexpr unsigned COUNT_BITS = 10;
constexpr std::uint32_t COUNT_MASK = (1u << COUNT_BITS) - 1;
static_assert(SUFFIX_COUNT <= COUNT_MASK, "every count fits");

static std::uint32_t tag_of(std::uint64_t hash) {
  return static_cast<std::uint32_t>(hash) << COUNT_BITS;
}

// The slot of the text of hash hash: the one that holds it, or the empty one
// where it would go. The place comes from the high half of the hash, scaled
// by a multiplication; the set is never so full that no slot is empty.
static std::uint32_t* find_slot(const KeySet& set, std::uint64_t hash) {
  std::uint32_t tag = tag_of(hash);
  auto at = static_cast<std::size_t>(((hash >> 32) * set.slot_count) >> 32);
  while (set.slots[at] != 0 && (set.slots[at] & ~COUNT_MASK) != tag) {
    if (++at == set.slot_count) at = 0;
  }
  return &set.slots[at];
}

// The suffixes that the text of hash hash has gone through.
static std::size_t count_of(const KeySet& set, std::uint64_t hash) {
  return *find_slot(set, hash) & COUNT_MASK;
}

static bool is_suffix_letter(char c) { return c >= 'a' && c <= 'z'; }

// Whether a shorter text, the key less its last letter or two, has gone
// past the suffix that those letters make: it gave the key.
static bool is_taken_by_shorter(const KeySet& set, const char* key,
                                std::size_t length, const KeyHashes& hashes) {
  if (length < 2 || !is_suffix_letter(key[length - 1])) return false;
  std::size_t last = static_cast<std::size_t>(key[length - 1] - 'a');
  if (count_of(set, hashes.less_one) > 1 + last) return true;
  return length >= 3 && is_suffix_letter(key[length - 2]) &&
         count_of(set, hashes.less_two) >
             27 + 26 * static_cast<std::size_t>(key[length - 2] - 'a') + last;
}

// Whether the key of length bytes was given.
static bool is_taken(const KeySet& set, const char* key, std::size_t length) {
  KeyHashes hashes = hash_key(key, length);
  return count_of(set, hashes.whole) != 0 ||
         is_taken_by_shorter(set, key, length, hashes);
}

// Writes the suffix of number index in SUFFIX_COUNT order to out, and a
// zero after it; returns its length.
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

// Writes value in decimal digits at out, zero-terminated; returns their
// number.
static std::size_t put_decimal(std::uint64_t value, char* out) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (std::size_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
  out[count] = '\0';
  return count;
}

void make_key_unique(KeySet& set, char (&key)[CITATION_KEY_WIDTH],
                     std::size_t base_length, std::uint64_t line) {
  KeyHashes base = hash_key(key, base_length);
  std::uint32_t* slot = find_slot(set, base.whole);
  char* end = key + base_length;
  if (*slot != 0 || set.used < key_set_capacity(set.slot_count)) {
    // The suffixes before the count are taken: by the base key, or by a
    // shorter one, or reserved. The base key itself was found new when its
    // slot was.
    for (std::size_t index = *slot & COUNT_MASK; index < SUFFIX_COUNT;
         ++index) {
      std::size_t length = base_length + put_suffix(index, end);
      if (index == 0 ? is_taken_by_shorter(set, key, length, base)
                     : is_taken(set, key, length)) {
        continue;
      }
      if (*slot == 0) ++set.used;
      *slot = tag_of(base.whole) | static_cast<std::uint32_t>(index + 1);
      return;
    }
    if (*slot != 0) *slot = tag_of(base.whole) | SUFFIX_COUNT;
  }
  end[0] = '-';
  std::size_t length = base_length + 1 + put_decimal(line, end + 1);
  // Only a reserved key can hold a hyphen and a line number: a suffix then
  // sets this one apart. Past the set's room every new base key comes
  // here, and seldom is any key with a hyphen reserved.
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
  std::uint64_t hash = hash_key(folded, length).whole;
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
