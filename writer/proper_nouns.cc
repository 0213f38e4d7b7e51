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
// compiling.
constexpr unsigned NOUN_SLOT_BITS = 11;
constexpr std::size_t NOUN_SLOTS = std::size_t{1} << NOUN_SLOT_BITS;
static_assert(2 * PROPER_NOUNS.size() <= NOUN_SLOTS);

static constexpr std::size_t slot_of(std::string_view word) {
  return static_cast<std::size_t>(hash_text(word) >> (64 - NOUN_SLOT_BITS));
}

// Each slot holds the index of its word in PROPER_NOUNS, plus one; 0 is empty.
static constexpr auto NOUN_TABLE = [] {
  std::array<std::uint16_t, NOUN_SLOTS> slots{};
  for (std::size_t i = 0; i < PROPER_NOUNS.size(); ++i) {
    std::size_t slot = slot_of(PROPER_NOUNS[i]);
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

// A word's length as a bit of a mask, in both forms.
static constexpr std::uint32_t length_bits(std::string_view noun) {
  std::size_t beyond_ascii = 0;
  for (char c : noun) {
    beyond_ascii += (static_cast<unsigned char>(c) & 0xC0) == 0xC0;
  }
  std::size_t letters = noun.size() - beyond_ascii;
  return (std::uint32_t{1} << noun.size()) | (std::uint32_t{1} << letters);
}

// The first look of all, one load and a shift: the lengths by the first
// byte alone, none for a byte that starts no listed word.
static constexpr auto BY_FIRST = [] {
  std::array<std::uint32_t, 256> lengths{};
  for (std::string_view noun : PROPER_NOUNS) {
    lengths[static_cast<unsigned char>(noun[0])] |= length_bits(noun);
  }
  return lengths;
}();

template <bool LAST>
static constexpr auto noun_lengths() {
  std::array<std::uint32_t, 26 * 27> lengths{};
  for (std::string_view noun : PROPER_NOUNS) {
    lengths[shape_of(noun[0], LAST ? noun.back() : noun[1])] |=
        length_bits(noun);
  }
  return lengths;
}
static constexpr auto BY_SECOND = noun_lengths<false>();
static constexpr auto BY_LAST = noun_lengths<true>();
static_assert(LONGEST_PROPER_NOUN < 32, "a length is a bit of a mask");
static_assert(std::ranges::all_of(PROPER_NOUNS, [](std::string_view noun) {
  return noun.size() > 1 && noun[0] >= 'A' && noun[0] <= 'Z';
}));

static bool is_listed(std::string_view word) {
  for (std::size_t slot = slot_of(word); NOUN_TABLE[slot] != 0;
       slot = (slot + 1) % NOUN_SLOTS) {
    if (PROPER_NOUNS[NOUN_TABLE[slot] - 1U] == word) return true;
  }
  return false;
}

bool is_proper_noun(const char* word, std::size_t length) {
  if (length >= 32 ||
      (BY_FIRST[static_cast<unsigned char>(word[0])] >> length & 1) == 0 ||
      ((BY_SECOND[shape_of(word[0], word[1])] &
        BY_LAST[shape_of(word[0], word[length - 1])]) >>
           length &
       1) == 0) {
    return false;
  }
  std::string_view text(word, length);
  if (std::ranges::none_of(
          text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return is_listed(text);
  }
  // The word in UTF-8, as the table holds it.
  char utf8[LONGEST_PROPER_NOUN + 4];
  std::size_t size = 0;
  for (std::size_t i = 0; i < length;) {
    if (size > LONGEST_PROPER_NOUN) return false;
    Letter letter = decode_letter(word + i, length - i);
    size += put_utf8(letter.code, utf8 + size);
    i += letter.length;
  }
  return is_listed({utf8, size});
}

}  // namespace refmill
