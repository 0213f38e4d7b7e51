#include "writer/citation_key.h"

#include <cstring>
#include <iterator>
#include <string>

#include "platform/code_page.h"
#include "reader/text.h"

namespace refmill {

static_assert(MAX_BASE_KEY_LENGTH + 1 + 20 < CITATION_KEY_WIDTH,
              "a base key, a hyphen and any line number fit");
static_assert(std::size("anon") - 1 <= MAX_BASE_KEY_LENGTH, "anon fits");

// One word of a text: the bytes from begin up to end.
struct Word {
  const char* begin;
  const char* end;
};

// A text to take words from: the bytes from at up to end.
struct Words {
  const char* at;
  const char* end;
};

// The words of the zero-terminated text, or of a name: the text up to its
// first comma, which ends an author.
static Words words_of(const char* text) {
  return {text, text + std::strlen(text)};
}

static Words words_of_name(const char* name) {
  const char* comma = std::strchr(name, ',');
  return {name, comma != nullptr ? comma : name + std::strlen(name)};
}

// Finds the next word of words, a run of bytes that are not white space,
// and moves past it. Returns false when none is left.
static bool next_word(Words& words, Word& word) {
  while (words.at < words.end && is_white(*words.at)) ++words.at;
  if (words.at == words.end) return false;
  word.begin = words.at;
  while (words.at < words.end && !is_white(*words.at)) ++words.at;
  word.end = words.at;
  return true;
}

// Writes the key letters of word (and its digits "0" to "9" when
// keep_digits) to out, at most room of them, and returns how many.
static std::size_t fold_word(const Word& word, bool keep_digits, char* out,
                             std::size_t room) {
  std::size_t count = 0;
  for (const char* at = word.begin; at < word.end && count < room;) {
    Letter letter = decode_letter(at, static_cast<std::size_t>(word.end - at));
    at += letter.length;
    if (keep_digits && letter.code >= '0' && letter.code <= '9') {
      out[count++] = static_cast<char>(letter.code);
      continue;
    }
    for (const char* c = key_letters(letter.code); *c != '\0' && count < room;
         ++c) {
      out[count++] = *c;
    }
  }
  return count;
}

// Room for the folded form of a word compared with a list: one more than
// the longest word of CORPORATE_WORDS and TITLE_STOP_WORDS, so that a longer
// word, cut to fit, never matches.
constexpr std::size_t LISTED_WORD_ROOM = 16;

template <std::size_t N>
constexpr std::size_t longest_of(const char* const (&list)[N]) {
  std::size_t longest = 0;
  for (const char* word : list) {
    std::size_t length = std::char_traits<char>::length(word);
    if (length > longest) longest = length;
  }
  return longest;
}
static_assert(LISTED_WORD_ROOM > longest_of(CORPORATE_WORDS) &&
                  LISTED_WORD_ROOM > longest_of(TITLE_STOP_WORDS),
              "a word cut to fit is longer than any listed word");

template <std::size_t N>
static bool is_listed(const char* folded, std::size_t length,
                      const char* const (&list)[N]) {
  for (const char* listed : list) {
    if (std::strlen(listed) == length &&
        std::memcmp(listed, folded, length) == 0) {
      return true;
    }
  }
  return false;
}

static bool is_corporate_word(const Word& word) {
  char folded[LISTED_WORD_ROOM];
  std::size_t length = fold_word(word, false, folded, sizeof folded);
  return is_listed(folded, length, CORPORATE_WORDS);
}

static bool is_initials(const Word& word) {
  bool capital = false;
  for (const char* c = word.begin; c < word.end; ++c) {
    if (*c >= 'A' && *c <= 'Z') {
      capital = true;
    } else if (*c != '-' && *c != '.') {
      return false;
    }
  }
  return capital;
}

bool is_corporate_author(const char* name) {
  Words words = words_of_name(name);
  Word word;
  if (!next_word(words, word)) return false;
  if (!is_initials(word)) return true;
  while (next_word(words, word)) {
    if (is_corporate_word(word)) return true;
  }
  return false;
}

// The first word of a corporate author that names it: not "The" nor "for",
// and with a letter in it.
static std::size_t put_corporate_name(const char* name, char* out) {
  Words words = words_of_name(name);
  Word word;
  while (next_word(words, word)) {
    std::size_t length = fold_word(word, false, out, MAX_NAME_LETTERS);
    if (length == 0) continue;
    if (length == 3 &&
        (std::memcmp(out, "the", 3) == 0 || std::memcmp(out, "for", 3) == 0)) {
      continue;
    }
    return length;
  }
  return 0;
}

static std::size_t put_surname(const char* name, char* out) {
  if (is_corporate_author(name)) return put_corporate_name(name, out);
  Words words = words_of_name(name);
  Word initials;
  if (!next_word(words, initials)) return 0;
  std::size_t length = 0;
  bool one_word = true;
  Word word;
  while (next_word(words, word)) {
    one_word = false;
    length += fold_word(word, false, out + length, MAX_NAME_LETTERS - length);
  }
  // Initials alone ("ATLAS"): the one word is all there is of the name.
  if (one_word) length = fold_word(initials, false, out, MAX_NAME_LETTERS);
  return length;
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
static std::size_t put_title_word(const char (&title)[FIELD_SLOTS][SLOT_WIDTH],
                                  char* out) {
  for (std::size_t slot = 0; slot < FIELD_SLOTS; ++slot) {
    // The first slot is empty when the tagged line has no value; the first
    // empty slot after it ends the field.
    if (slot > 0 && title[slot][0] == '\0') break;
    Words words = words_of(title[slot]);
    Word word;
    while (next_word(words, word)) {
      std::size_t length = fold_word(word, true, out, MAX_WORD_LETTERS);
      if (length != 0 && !is_listed(out, length, TITLE_STOP_WORDS)) {
        return length;
      }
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

// FNV-1a over the bytes, then a final mix (MurmurHash3's), so that keys
// that differ in their last letter, as suffixed keys do, land far apart.
constexpr std::uint64_t HASH_START = 0xCBF29CE484222325u;

static std::uint64_t hash_bytes(std::uint64_t state, const char* bytes,
                                std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    state = (state ^ static_cast<unsigned char>(bytes[i])) * 0x100000001B3u;
  }
  return state;
}

static std::uint64_t finish_hash(std::uint64_t state) {
  state ^= state >> 33;
  state *= 0xFF51AFD7ED558CCDu;
  state ^= state >> 33;
  state *= 0xC4CEB9FE1A85EC53u;
  return state ^ state >> 33;
}

// Calls visit with each of the key's KEY_FILTER_PROBES bits of the filter:
// from two halves of its hash, as h1 + i * h2, each scaled to the filter's
// size by a multiplication rather than a division.
template <typename Visit>
static bool each_bit_of(const KeySet& set, std::uint64_t hash, Visit visit) {
  auto step = static_cast<std::uint32_t>(hash >> 32) | 1u;
  auto probe = static_cast<std::uint32_t>(hash);
  for (unsigned i = 0; i < KEY_FILTER_PROBES; ++i, probe += step) {
    auto bit = static_cast<std::size_t>(
        (std::uint64_t{probe} * std::uint64_t{set.bit_count}) >> 32);
    if (!visit(set.words[bit / 64], std::uint64_t{1} << (bit % 64))) {
      return false;
    }
  }
  return true;
}

static bool may_hold(const KeySet& set, std::uint64_t hash) {
  return each_bit_of(set, hash, [](std::uint64_t& word, std::uint64_t mask) {
    return (word & mask) != 0;
  });
}

static void add_hash(KeySet& set, std::uint64_t hash) {
  each_bit_of(set, hash, [](std::uint64_t& word, std::uint64_t mask) {
    word |= mask;
    return true;
  });
}

// The suffix of number index in SUFFIX_COUNT order; returns its length.
static std::size_t make_suffix(std::size_t index, char (&suffix)[2]) {
  if (index == 0) return 0;
  if (index <= 26) {
    suffix[0] = static_cast<char>('a' + index - 1);
    return 1;
  }
  index -= 27;
  suffix[0] = static_cast<char>('a' + index / 26);
  suffix[1] = static_cast<char>('a' + index % 26);
  return 2;
}

// Writes value in decimal digits at out, zero-terminated; returns the
// number of digits.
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
  set.used = true;
  std::uint64_t state = hash_bytes(HASH_START, key, base_length);
  std::uint64_t base_hash = finish_hash(state);
  SuffixMemo& memo = set.memos[(base_hash >> 32) % set.memo_count];
  std::size_t index = memo.base_hash == base_hash ? memo.next_suffix : 0;
  for (; index < SUFFIX_COUNT; ++index) {
    char suffix[2];
    std::size_t length = make_suffix(index, suffix);
    std::uint64_t hash = finish_hash(hash_bytes(state, suffix, length));
    if (may_hold(set, hash)) continue;
    add_hash(set, hash);
    memo = {base_hash, static_cast<std::uint32_t>(index + 1)};
    std::memcpy(key + base_length, suffix, length);
    key[base_length + length] = '\0';
    return;
  }
  memo = {base_hash, static_cast<std::uint32_t>(SUFFIX_COUNT)};
  key[base_length] = '-';
  put_decimal(line, key + base_length + 1);
}

static constinit std::uint64_t filter_words[KEY_FILTER_BITS / 64];
static constinit SuffixMemo suffix_memos[SUFFIX_MEMO_COUNT];
static constinit KeySet key_set{filter_words, KEY_FILTER_BITS, suffix_memos,
                                SUFFIX_MEMO_COUNT, false};
static_assert(KEY_FILTER_BITS % 64 == 0 && KEY_FILTER_BITS < (1ull << 32),
              "whole words, and bits that a 32-bit probe scales to");

void assign_citation_key(ArticleRecord& record) {
  std::size_t length = make_base_key(record, record.key);
  make_key_unique(key_set, record.key, length, record.first_line);
}

void reset_citation_keys() {
  if (!key_set.used) return;
  std::memset(filter_words, 0, sizeof filter_words);
  std::memset(suffix_memos, 0, sizeof suffix_memos);
  key_set.used = false;
}

}  // namespace refmill
