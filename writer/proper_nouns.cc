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
// bytes is one), by their first letter, an ASCII capital, and their second,
// an ASCII small letter or any other byte (27).
static constexpr std::size_t shape_of(char first, char second) {
  auto small = static_cast<std::size_t>(static_cast<unsigned char>(second) -
                                        unsigned{'a'});
  return static_cast<std::size_t>(first - 'A') * 27 + (small < 26 ? small : 26);
}

static constexpr auto NOUN_LENGTHS = [] {
  std::array<std::uint32_t, 26 * 27> lengths{};
  for (std::string_view noun : PROPER_NOUNS) {
    std::size_t beyond_ascii = 0;
    for (char c : noun)
      beyond_ascii += (static_cast<unsigned char>(c) & 0xC0) == 0xC0;
    std::uint32_t& shape = lengths[shape_of(noun[0], noun[1])];
    shape |= std::uint32_t{1} << noun.size() |
             std::uint32_t{1} << (noun.size() - beyond_ascii);
  }
  return lengths;
}();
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

// The letter at text when it is one, of ASCII, code page 850 or UTF-8; a
// length of 0 for any other byte. text ends with a zero.
static Letter letter_at(const char* text) {
  auto byte = static_cast<unsigned char>(text[0]);
  if (byte < 0x80) {
    return is_ascii_letter(text[0]) ? Letter{byte, 1} : Letter{byte, 0};
  }
  Letter letter = decode_letter(text, 4);
  if (!is_capital_letter(letter.code) && !is_small_letter(letter.code)) {
    letter.length = 0;
  }
  return letter;
}

// The length of the word at text: letters and digits.
static std::size_t word_length(const char* text) {
  std::size_t i = 0;
  for (;;) {
    if (is_digit(text[i])) {
      ++i;
      continue;
    }
    std::size_t letter = letter_at(text + i).length;
    if (letter == 0) return i;
    i += letter;
  }
}

bool is_proper_noun(const char* word, std::size_t length) {
  if (length < 2 || length >= 32 || !is_ascii_capital(word[0]) ||
      (NOUN_LENGTHS[shape_of(word[0], word[1])] >> length & 1) == 0) {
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

// The scan of the title, carried from line to line.
struct NounScan {
  std::size_t paired_dollars = 0;
  std::size_t dollars = 0;  // Dollar signs met so far.
  std::size_t depth = 0;    // Braces open.
  bool math = false;
};

// Skips the command at line[i], a backslash, counting the brace of "\{"
// and "\}"; returns the index after it.
static std::size_t skip_command(const char* line, std::size_t i,
                                NounScan& scan) {
  char next = line[i + 1];
  if (next == '{') ++scan.depth;
  if (next == '}' && scan.depth != 0) --scan.depth;
  if (!is_ascii_letter(next)) return next == '\0' ? i + 1 : i + 2;
  for (++i; is_ascii_letter(line[i]);) ++i;
  return i;
}

// Puts braces around the word of length bytes at line[at], when they fit.
static void brace_word(char (&line)[SLOT_WIDTH], std::size_t at,
                       std::size_t length) {
  std::size_t line_length = std::strlen(line);
  if (line_length + 2 > SLOT_WIDTH - 1) return;
  std::memmove(line + at + length + 2, line + at + length,
               line_length - at - length + 1);
  std::memmove(line + at + 1, line + at, length);
  line[at] = '{';
  line[at + length + 1] = '}';
}

// The ASCII letters and digits from line[i] on, a block at a time: every
// title has a capitalised word or several, most of them a block or less.
static std::size_t ascii_word_length(const char (&line)[SLOT_WIDTH],
                                     std::size_t i) {
  std::size_t end = i;
  for (; end + SCAN_BLOCK <= SLOT_WIDTH; end += SCAN_BLOCK) {
    const char* block = line + end;
    unsigned others = ~marks_of(flag_bytes_between(block, 'a', 'z') |
                                flag_bytes_between(block, 'A', 'Z') |
                                flag_bytes_between(block, '0', '9'));
    auto at = static_cast<std::size_t>(std::countr_zero(others));
    if (at < SCAN_BLOCK) return end + at - i;
  }
  while (is_ascii_alnum(line[end])) ++end;
  return end - i;
}

// Handles the byte at line[i], one that the block scan marked, and returns
// the index after what it took: a command, a brace, a dollar sign, or a word
// that starts with a capital (braced when listed).
static std::size_t take_marked(char (&line)[SLOT_WIDTH], std::size_t i,
                               NounScan& scan, bool& braced) {
  switch (line[i]) {
    case '\\':
      return skip_command(line, i, scan);
    case '{':
      ++scan.depth;
      return i + 1;
    case '}':
      if (scan.depth != 0) --scan.depth;
      return i + 1;
    case '$':
      if (scan.dollars++ < scan.paired_dollars) scan.math = !scan.math;
      return i + 1;
    default:
      break;
  }
  // Words of ASCII letters, nearly all of them, are measured without a call.
  std::size_t word = ascii_word_length(line, i);
  if (static_cast<unsigned char>(line[i + word]) >= 0x80) {
    word += word_length(line + i + word);
  }
  if (word == 0) {
    return i + decode_letter(line + i, 4).length;
  }
  // A capital inside a word (after a letter or a digit) starts none.
  bool starts_word = i == 0 || (!is_ascii_alnum(line[i - 1]) &&
                                static_cast<unsigned char>(line[i - 1]) < 0x80);
  if (starts_word && scan.depth == 0 && !scan.math &&
      is_ascii_capital(line[i]) && is_proper_noun(line + i, word)) {
    brace_word(line, i, word);
    braced = line[i] == '{';
    if (braced) i += 2;
  }
  return i + word;
}

// Most bytes of a title are small letters, digits, spaces and punctuation,
// which neither start a listed word nor change the scan: a block at a time,
// only capitals, bytes beyond ASCII, the TeX that counts and the zero that
// ends the line are looked at.
static void protect_line(char (&line)[SLOT_WIDTH], NounScan& scan) {
  std::size_t next = 0;  // What is taken ends here.
  for (std::size_t block = 0; block + SCAN_BLOCK <= SLOT_WIDTH;) {
    const char* bytes = line + block;
    unsigned marks =
        marks_of(flag_bytes_between(bytes, 'A', 'Z') | flag_high_bytes(bytes) |
                 flag_bytes_equal(bytes, '{', '}', '$', '\\', '\0'));
    bool changed = false;
    for (; marks != 0 && !changed; marks &= marks - 1) {
      std::size_t i = block + static_cast<std::size_t>(std::countr_zero(marks));
      if (i < next) continue;
      if (line[i] == '\0') return;
      // Braces put in move what follows: the block is looked at anew.
      next = take_marked(line, i, scan, changed);
    }
    if (!changed) block += SCAN_BLOCK;
    if (next > block + SCAN_BLOCK) block = next - next % SCAN_BLOCK;
  }
}

void protect_proper_nouns(char (*title)[SLOT_WIDTH], std::size_t slot_count,
                          std::size_t paired_dollars) {
  NounScan scan;
  scan.paired_dollars = paired_dollars;
  for (std::size_t slot = 0; slot < slot_count; ++slot) {
    if (slot != 0 && title[slot][0] == '\0') break;
    protect_line(title[slot], scan);
  }
}

}  // namespace refmill
