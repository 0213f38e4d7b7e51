#include "writer/proper_nouns.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/byte_scan.h"
#include "platform/code_page.h"
#include "platform/letter_case.h"
#include "reader/text.h"
#include "writer/proper_nouns_table.h"

namespace refmill {

static constexpr std::size_t LONGEST_PROPER_NOUN =
    std::ranges::max(PROPER_NOUNS, {}, &std::string_view::size).size();

// The listed words in a hash table with open addressing, built when
// compiling: nearly every capitalised word of a title is looked up, and
// nearly none of them is listed.
static constexpr std::uint32_t next_hash(std::uint32_t hash, char c) {
  return hash * 31 + static_cast<unsigned char>(c);
}

static constexpr std::size_t slot_of(std::uint32_t hash, std::size_t length) {
  auto mixed = static_cast<std::uint32_t>((hash + length) * 0x9E3779B1u);
  return mixed >> 21;
}
constexpr std::size_t NOUN_SLOTS = std::size_t{1} << 11;
static_assert(2 * PROPER_NOUNS.size() <= NOUN_SLOTS);

// Each slot holds the index of its word in PROPER_NOUNS, plus one; 0 is empty.
static constexpr auto NOUN_TABLE = [] {
  std::array<std::uint16_t, NOUN_SLOTS> slots{};
  for (std::size_t i = 0; i < PROPER_NOUNS.size(); ++i) {
    std::uint32_t hash = 0;
    for (char c : PROPER_NOUNS[i]) hash = next_hash(hash, c);
    std::size_t slot = slot_of(hash, PROPER_NOUNS[i].size());
    while (slots[slot] != 0) slot = (slot + 1) % NOUN_SLOTS;
    slots[slot] = static_cast<std::uint16_t>(i + 1);
  }
  return slots;
}();

// A first look that refuses nearly every word: the lengths in bytes the
// listed words have, in UTF-8 and in code page 850 (where a letter of two
// bytes is one), by their first letter, an ASCII capital, and another byte,
// an ASCII small letter or any other (27): their second, or their last.
static constexpr std::size_t shape_of(char first, char other) {
  auto small = static_cast<std::size_t>(static_cast<unsigned char>(other) -
                                        unsigned{'a'});
  return static_cast<std::size_t>(first - 'A') * 27 + (small < 26 ? small : 26);
}

template <bool LAST>
static constexpr auto noun_lengths() {
  std::array<std::uint32_t, 26 * 27> lengths{};
  for (std::string_view noun : PROPER_NOUNS) {
    std::size_t beyond_ascii = 0;
    for (char c : noun) {
      beyond_ascii += (static_cast<unsigned char>(c) & 0xC0) == 0xC0;
    }
    std::uint32_t& shape =
        lengths[shape_of(noun[0], LAST ? noun.back() : noun[1])];
    shape |= std::uint32_t{1} << noun.size() |
             std::uint32_t{1} << (noun.size() - beyond_ascii);
  }
  return lengths;
}
static constexpr auto BY_SECOND = noun_lengths<false>();
static constexpr auto BY_LAST = noun_lengths<true>();
static_assert(LONGEST_PROPER_NOUN < 32, "a length is a bit of a mask");
static_assert(std::ranges::all_of(PROPER_NOUNS, [](std::string_view noun) {
  return noun.size() > 1 && noun[0] >= 'A' && noun[0] <= 'Z';
}));

static bool is_listed(std::string_view word, std::uint32_t hash) {
  for (std::size_t slot = slot_of(hash, word.size()); NOUN_TABLE[slot] != 0;
       slot = (slot + 1) % NOUN_SLOTS) {
    if (PROPER_NOUNS[NOUN_TABLE[slot] - 1U] == word) return true;
  }
  return false;
}

bool is_proper_noun(const char* word, std::size_t length) {
  if (length < 2 || length >= 32 || !is_ascii_capital(word[0]) ||
      ((BY_SECOND[shape_of(word[0], word[1])] &
        BY_LAST[shape_of(word[0], word[length - 1])]) >>
           length &
       1) == 0) {
    return false;
  }
  std::uint32_t hash = 0;
  bool ascii = true;
  for (std::size_t i = 0; i < length; ++i) {
    hash = next_hash(hash, word[i]);
    ascii = ascii && static_cast<unsigned char>(word[i]) < 0x80;
  }
  if (ascii) return is_listed({word, length}, hash);
  // The word in UTF-8, as the table holds it.
  char utf8[LONGEST_PROPER_NOUN + 4];
  std::size_t size = 0;
  hash = 0;
  for (std::size_t i = 0; i < length;) {
    if (size > LONGEST_PROPER_NOUN) return false;
    Letter letter = decode_letter(word + i, length - i);
    std::size_t start = size;
    size += put_utf8(letter.code, utf8 + size);
    for (; start < size; ++start) hash = next_hash(hash, utf8[start]);
    i += letter.length;
  }
  return is_listed({utf8, size}, hash);
}

}  // namespace refmill
