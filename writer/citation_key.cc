#include "writer/citation_key.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/code_page.h"
#include "reader/text.h"

namespace refmill {

static_assert(MAX_BASE_KEY_LENGTH + 1 + 20 < CITATION_KEY_WIDTH,
              "a base key, a hyphen and any line number fit");

// A text to take words from, from at on: it ends at its zero or at its
// first stop character (a name at the comma that ends it). No scan for the
// end beforehand: only the first few words are ever looked at.
struct Words {
  const char* at;
  char stop;
  const char* limit;  // The end of the buffer that holds the text.
};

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

static bool ends_word(char c, char stop) {
  return is_white(c) || c == '\0' || c == stop;
}

// Moves to the next word; false when the text has none left.
static bool at_word(Words& words) {
  while (is_white(*words.at)) ++words.at;
  return *words.at != '\0' && *words.at != words.stop;
}

// A name: one author as the export writes it, up to the comma that ends
// it, in a buffer that ends at limit (at name when that is not known).
struct Name {
  const char* text;
  const char* limit;
};

static Words words_of(const Name& name) { return {name.text, ',', name.limit}; }

// Room for a word folded by fold_next_word(): as many letters as any part
// of a key takes, and whole words of eight bytes for pack_folded().
constexpr std::size_t FOLDED_ROOM = 32;
static_assert(FOLDED_ROOM >= MAX_NAME_LETTERS &&
                  FOLDED_ROOM >= MAX_WORD_LETTERS,
              "a part of a key fits");

// The bytes fold_plain_word() looks at in one step.
constexpr std::size_t PLAIN_SPAN = 16;

// fold_next_word() in one step for the usual word, at at (and at least
// PLAIN_SPAN bytes before the buffer's end): fewer than PLAIN_SPAN bytes,
// all of them ASCII letters, and followed by white space, the zero or stop.
// Writes PLAIN_SPAN bytes to out, the word in lower case first, and returns
// its length; returns 0, having written nothing, for any other word.
static std::size_t fold_plain_word(const char* at, char stop,
                                   char (&out)[FOLDED_ROOM]) {
#if defined(__SSE2__)
  static_assert(PLAIN_SPAN == 16 && FOLDED_ROOM >= PLAIN_SPAN, "one block");
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  // Unsigned "lower - 'a' < 26" by a signed comparison, the sign bit
  // turned over.
  __m128i from_a = _mm_xor_si128(_mm_sub_epi8(lower, _mm_set1_epi8('a')),
                                 _mm_set1_epi8(static_cast<char>(0x80)));
  auto letters = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_cmplt_epi8(from_a, _mm_set1_epi8(static_cast<char>(26 - 0x80)))));
  __m128i from_tab = _mm_xor_si128(_mm_sub_epi8(bytes, _mm_set1_epi8('\t')),
                                   _mm_set1_epi8(static_cast<char>(0x80)));
  __m128i ends = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))),
      _mm_or_si128(
          _mm_cmplt_epi8(from_tab, _mm_set1_epi8(static_cast<char>(5 - 0x80))),
          _mm_cmpeq_epi8(bytes, _mm_set1_epi8(stop))));
  auto length = static_cast<std::size_t>(std::countr_zero(~letters));
  auto end = static_cast<unsigned>(_mm_movemask_epi8(ends));
  if (length == 0 || length == PLAIN_SPAN || ((end >> length) & 1) == 0) {
    return 0;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), lower);
  return length;
#else
  (void)at;
  (void)stop;
  (void)out;
  return 0;
#endif
}

// Writes the key letters of the next word of words (and its digits "0" to
// "9" when keep_digits) to out, at most room of them, and moves past the
// word; what out holds after them is no part of the word. Returns the
// number written, 0 for a word without letters, or -1 when the text has no
// word left. The text must be zero-terminated: a letter is decoded a few
// bytes ahead, which its zero stops.
static int fold_next_word(Words& words, bool keep_digits,
                          char (&out)[FOLDED_ROOM], std::size_t room) {
  if (!at_word(words)) return -1;
  static_assert(PLAIN_SPAN < MAX_NAME_LETTERS && PLAIN_SPAN < MAX_WORD_LETTERS,
                "a plain word is never cut");
  if (words.limit - words.at >= static_cast<std::ptrdiff_t>(PLAIN_SPAN)) {
    std::size_t length = fold_plain_word(words.at, words.stop, out);
    if (length != 0) {
      words.at += length;
      return static_cast<int>(length);
    }
  }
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
  return static_cast<int>(count);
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

// pack_word() for a word that fold_next_word() wrote to folded, of fewer
// than PACKED_LETTERS letters: two loads and masks where the byte order
// allows.
static PackedWord pack_folded(const char (&folded)[FOLDED_ROOM],
                              std::size_t length) {
  if constexpr (std::endian::native != std::endian::little) {
    return pack_word(folded, length);
  }
  auto mask = [](std::size_t letters) {
    return letters >= 8 ? ~std::uint64_t{0}
                        : (std::uint64_t{1} << (8 * letters)) - 1;
  };
  PackedWord word;
  std::memcpy(&word.low, folded, sizeof word.low);
  std::memcpy(&word.high, folded + sizeof word.low, sizeof word.high);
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

  static constexpr std::size_t slot_of(const PackedWord& word) {
    std::uint64_t mixed =
        (word.low ^ word.high * 0x9E3779B97F4A7C15u) * 0xBF58476D1CE4E5B9u;
    return static_cast<std::size_t>(mixed >> (64 - SLOT_BITS));
  }

  template <std::size_t N>
  consteval WordTable(const char* const (&list)[N]) {
    static_assert(2 * N <= SLOT_COUNT, "at most half full");
    for (const char* text : list) {
      std::size_t length = std::char_traits<char>::length(text);
      if (length > longest) longest = length;
      PackedWord word = pack_word(text, length);
      std::size_t slot = slot_of(word);
      while (slots[slot] != PackedWord{}) slot = (slot + 1) % SLOT_COUNT;
      slots[slot] = word;
    }
  }

  // True when the word that fold_next_word() wrote to folded, of length
  // letters, is one of the words.
  bool holds(const char (&folded)[FOLDED_ROOM], std::size_t length) const {
    if (length == 0 || length > longest) return false;
    PackedWord word = pack_folded(folded, length);
    for (std::size_t slot = slot_of(word); slots[slot] != PackedWord{};
         slot = (slot + 1) % SLOT_COUNT) {
      if (slots[slot] == word) return true;
    }
    return false;
  }
};

static constexpr WordTable<7> STOP_WORDS{TITLE_STOP_WORDS};
static constexpr WordTable<6> CORPORATE{CORPORATE_WORDS};
static_assert(STOP_WORDS.longest < PACKED_LETTERS &&
                  CORPORATE.longest < PACKED_LETTERS,
              "every listed word can be packed");

// Moves past the first word of a name and tells whether it is initials:
// capital letters "A" to "Z", hyphens and dots, at least one letter.
static bool pass_initials(Words& words) {
  bool capital = false;
  bool other = false;
  for (; !ends_word(*words.at, words.stop); ++words.at) {
    char c = *words.at;
    if (c >= 'A' && c <= 'Z') {
      capital = true;
    } else if (c != '-' && c != '.') {
      other = true;
    }
  }
  return capital && !other;
}

// What scan_name() found: whether the name is a corporate author and, when
// it is not, the length of the surname it wrote.
struct NameScan {
  bool corporate;
  std::size_t length;
};

// Reads name once: tells a corporate author from a person, and writes a
// person's surname to out, at most MAX_NAME_LETTERS letters; out must have
// room for FOLDED_ROOM more, since words are copied whole.
static NameScan scan_name(const Name& name, char* out) {
  Words words = words_of(name);
  if (!at_word(words)) return {false, 0};
  if (!pass_initials(words)) return {true, 0};
  std::size_t length = 0;
  bool one_word = true;
  for (;;) {
    // Each word whole, so that a corporate word is seen even past the
    // letters a surname keeps.
    char folded[FOLDED_ROOM] = {};
    int count = fold_next_word(words, false, folded, MAX_NAME_LETTERS);
    if (count < 0) break;
    one_word = false;
    auto letters = static_cast<std::size_t>(count);
    if (CORPORATE.holds(folded, letters)) return {true, 0};
    std::memcpy(out + length, folded, sizeof folded);
    length += letters;
    if (length > MAX_NAME_LETTERS) length = MAX_NAME_LETTERS;
  }
  if (!one_word) return {false, length};
  // Initials alone ("ATLAS"): the one word is all there is of the name.
  words = words_of(name);
  char folded[FOLDED_ROOM] = {};
  auto letters = static_cast<std::size_t>(
      fold_next_word(words, false, folded, MAX_NAME_LETTERS));
  std::memcpy(out, folded, sizeof folded);
  return {false, letters};
}

bool is_corporate_author(const char* name) {
  char surname[MAX_NAME_LETTERS + FOLDED_ROOM];
  return scan_name({name, name}, surname).corporate;
}

// The first word of a corporate author that names it: not "The" nor "for",
// and with a letter in it. out as for scan_name().
static std::size_t put_corporate_name(const Name& name, char* out) {
  Words words = words_of(name);
  for (;;) {
    char folded[FOLDED_ROOM] = {};
    int count = fold_next_word(words, false, folded, MAX_NAME_LETTERS);
    if (count < 0) return 0;
    if (count == 0) continue;
    if (count == 3 && (std::memcmp(folded, "the", 3) == 0 ||
                       std::memcmp(folded, "for", 3) == 0)) {
      continue;
    }
    std::memcpy(out, folded, sizeof folded);
    return static_cast<std::size_t>(count);
  }
}

static std::size_t put_surname(const Name& name, char* out) {
  NameScan scan = scan_name(name, out);
  return scan.corporate ? put_corporate_name(name, out) : scan.length;
}

static std::size_t put_year(const char (&year)[NUMBER_WIDTH], char* out) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (!is_digit(year[i])) return 0;
  }
  if (year[4] != '\0') return 0;
  std::memcpy(out, year, 4);
  return 4;
}

// The first title word that is not a stop word, over the title's lines.
// out as for scan_name().
static std::size_t put_title_word(const char (&title)[FIELD_SLOTS][SLOT_WIDTH],
                                  char* out) {
  for (std::size_t slot = 0; slot < FIELD_SLOTS; ++slot) {
    // The first slot is empty when the tagged line has no value; the first
    // empty slot after it ends the field.
    if (slot > 0 && title[slot][0] == '\0') break;
    Words words{title[slot], '\0', title[slot] + SLOT_WIDTH};
    for (;;) {
      char folded[FOLDED_ROOM] = {};
      int count = fold_next_word(words, true, folded, MAX_WORD_LETTERS);
      if (count < 0) break;
      auto letters = static_cast<std::size_t>(count);
      if (letters == 0 || STOP_WORDS.holds(folded, letters)) continue;
      std::memcpy(out, folded, sizeof folded);
      return letters;
    }
  }
  return 0;
}

static_assert(MAX_NAME_LETTERS + 4 + FOLDED_ROOM <= CITATION_KEY_WIDTH,
              "the parts are copied whole into the key");

std::size_t make_base_key(const ArticleRecord& record,
                          char (&key)[CITATION_KEY_WIDTH]) {
  std::size_t length = put_surname(
      {record.first_author, record.first_author + FIRST_AUTHOR_WIDTH}, key);
  length += put_year(record.year, key + length);
  length += put_title_word(record.title, key + length);
  if (length == 0) {
    std::memcpy(key, "anon", 4);
    length = 4;
  }
  key[length] = '\0';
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

// The zeros hash_key() wants after a base key and its suffixes.
constexpr std::size_t KEY_HASH_ZEROS = 10;
static_assert(MAX_BASE_KEY_LENGTH + KEY_HASH_ZEROS <= CITATION_KEY_WIDTH,
              "room for the zeros");

// Where a key stands in the filter: one bit in each of the eight words of
// one block, a line of the data cache, so that a look-up costs at most one
// miss. The block comes from the high half of the hash, scaled to the
// number of blocks by a multiplication rather than a division; each word's
// bit from 6 bits of the low half and of the hash mixed once more.
struct FilterBits {
  std::uint64_t* block;
  std::uint64_t masks[FILTER_BLOCK_BITS / 64];
};

static FilterBits filter_bits(const KeySet& set, std::uint64_t hash) {
  static_assert(std::size(FilterBits{}.masks) == KEY_FILTER_PROBES,
                "one bit a word");
  std::uint64_t block_count = set.bit_count / FILTER_BLOCK_BITS;
  std::uint64_t block = ((hash >> 32) * block_count) >> 32;
  FilterBits bits{set.words + block * std::size(bits.masks), {}};
  std::uint64_t numbers = (hash & 0xFFFFFFFFu) * 0x9E3779B97F4A7C15u;
  for (std::size_t i = 0; i < std::size(bits.masks); ++i) {
    bits.masks[i] = std::uint64_t{1} << ((numbers >> (64 - 6 * (i + 1))) & 63);
  }
  return bits;
}

static bool all_set(const FilterBits& bits) {
  std::uint64_t missing = 0;
  for (std::size_t i = 0; i < std::size(bits.masks); ++i) {
    missing |= bits.masks[i] & ~bits.block[i];
  }
  return missing == 0;
}

static void set_all(const FilterBits& bits) {
  for (std::size_t i = 0; i < std::size(bits.masks); ++i) {
    bits.block[i] |= bits.masks[i];
  }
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

// The memo of the base key that hash_key() gave base_hash.
static SuffixMemo& memo_of(const KeySet& set, std::uint64_t base_hash) {
  return set.memos[base_hash % set.memo_count];
}

void make_key_unique(KeySet& set, char (&key)[CITATION_KEY_WIDTH],
                     std::size_t base_length, std::uint64_t line) {
  set.used = true;
  // The zeros that hash_key() wants after every suffixed key.
  std::memset(key + base_length, 0, KEY_HASH_ZEROS);
  std::uint64_t base_hash = hash_key(key, base_length);
  std::uint64_t base_tag = base_hash & ~MEMO_SUFFIX_MASK;
  SuffixMemo& memo = memo_of(set, base_hash);
  std::size_t index =
      (memo & ~MEMO_SUFFIX_MASK) == base_tag ? memo & MEMO_SUFFIX_MASK : 0;
  for (; index < SUFFIX_COUNT; ++index) {
    // Suffixes only grow, so the zeros after a shorter one stay.
    std::size_t length = base_length + put_suffix(index, key + base_length);
    FilterBits bits =
        filter_bits(set, index == 0 ? base_hash : hash_key(key, length));
    if (all_set(bits)) continue;
    set_all(bits);
    memo = base_tag | (index + 1);
    return;
  }
  memo = base_tag | SUFFIX_COUNT;
  key[base_length] = '-';
  put_decimal(line, key + base_length + 1);
}

static constinit std::uint64_t filter_words[KEY_FILTER_BITS / 64];
static constinit SuffixMemo suffix_memos[SUFFIX_MEMO_COUNT];
static constinit KeySet key_set{filter_words, KEY_FILTER_BITS, suffix_memos,
                                SUFFIX_MEMO_COUNT, false};
static_assert(KEY_FILTER_BITS % FILTER_BLOCK_BITS == 0 &&
                  KEY_FILTER_BITS / FILTER_BLOCK_BITS < (1ull << 32),
              "whole blocks, as many as a 32-bit number scales to");

void begin_citation_key(ArticleRecord& record) {
  std::size_t length = make_base_key(record, record.key);
  std::memset(record.key + length, 0, KEY_HASH_ZEROS);
  std::uint64_t hash = hash_key(record.key, length);
  __builtin_prefetch(filter_bits(key_set, hash).block, 1);
  __builtin_prefetch(&memo_of(key_set, hash), 1);
}

void finish_citation_key(ArticleRecord& record) {
  std::size_t length = std::strlen(record.key);
  make_key_unique(key_set, record.key, length, record.first_line);
}

void assign_citation_key(ArticleRecord& record) {
  begin_citation_key(record);
  finish_citation_key(record);
}

void reset_citation_keys() {
  if (!key_set.used) return;
  std::memset(filter_words, 0, sizeof filter_words);
  std::memset(suffix_memos, 0, sizeof suffix_memos);
  key_set.used = false;
}

}  // namespace refmill
