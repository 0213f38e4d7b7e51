#include "writer/title_protection.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/byte_scan.h"
#include "platform/code_page.h"
#include "reader/text.h"
#include "writer/proper_nouns_table.h"
#include "writer/tex_commands.h"

namespace refmill {

static constexpr std::size_t LONGEST_PROPER_NOUN =
    std::ranges::max(PROPER_NOUNS, {}, &std::string_view::size).size();
static_assert(std::ranges::all_of(PROPER_NOUNS, [](std::string_view noun) {
  return noun.size() > 1 && noun[0] >= 'A' && noun[0] <= 'Z';
}));

// The listed words in a hash table with open addressing: each slot holds
// the index of its word plus one, or 0.
constexpr unsigned NOUN_SLOT_BITS = 11;
constexpr std::size_t NOUN_SLOTS = std::size_t{1} << NOUN_SLOT_BITS;
static_assert(2 * PROPER_NOUNS.size() <= NOUN_SLOTS);

static constexpr std::size_t slot_of(std::string_view word) {
  return static_cast<std::size_t>(hash_text(word) >> (64 - NOUN_SLOT_BITS));
}

static constexpr auto NOUN_TABLE = [] {
  std::array<std::uint16_t, NOUN_SLOTS> slots{};
  for (std::size_t i = 0; i < PROPER_NOUNS.size(); ++i) {
    std::size_t slot = slot_of(PROPER_NOUNS[i]);
    while (slots[slot] != 0) slot = (slot + 1) % NOUN_SLOTS;
    slots[slot] = static_cast<std::uint16_t>(i + 1);
  }
  return slots;
}();

// A first look that refuses nearly every word: by its first capital and its
// length in UTF-8 or code page 850, the kinds (a small ASCII letter, or 26)
// of the second byte (bits 0 to 26) and last byte (bits 32 to 58) listed.
static constexpr auto BYTE_KINDS = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    kinds[byte] = static_cast<std::uint8_t>(byte - 'a' < 26 ? byte - 'a' : 26);
  }
  return kinds;
}();

static constexpr std::size_t kind_of(char c) {
  return BYTE_KINDS[static_cast<unsigned char>(c)];
}

static constexpr std::size_t look_of(char first, std::size_t length) {
  return static_cast<std::size_t>(first - 'A') * (LONGEST_PROPER_NOUN + 1) +
         length;
}

static constexpr auto FIRST_LOOK = [] {
  std::array<std::uint64_t, 26 * (LONGEST_PROPER_NOUN + 1)> kinds{};
  for (std::string_view noun : PROPER_NOUNS) {
    std::size_t lead_bytes = 0;
    for (char c : noun) {
      lead_bytes += (static_cast<unsigned char>(c) & 0xC0) == 0xC0;
    }
    for (std::size_t length : {noun.size(), noun.size() - lead_bytes}) {
      kinds[look_of(noun[0], length)] |= std::uint64_t{1} << kind_of(noun[1]) |
                                         std::uint64_t{1}
                                             << (32 + kind_of(noun.back()));
    }
  }
  return kinds;
}();

// True when the word (length bytes of code page 850 or UTF-8) is one of
// PROPER_NOUNS, its letters in the same case.
static bool is_proper_noun(const char* word, std::size_t length) {
  if (length < 2 || length > LONGEST_PROPER_NOUN ||
      !is_ascii_capital(word[0])) {
    return false;
  }
  std::uint64_t kinds = FIRST_LOOK[look_of(word[0], length)];
  if ((kinds >> kind_of(word[1]) & kinds >> (32 + kind_of(word[length - 1])) &
       1) == 0) {
    return false;
  }
  // The word in UTF-8, as the table holds it.
  std::string_view text(word, length);
  char utf8[LONGEST_PROPER_NOUN + 4];
  if (std::ranges::any_of(
          text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < length;) {
      if (size > LONGEST_PROPER_NOUN) return false;
      Letter letter = decode_letter(word + i, length - i);
      size += put_utf8(letter.code, utf8 + size);
      i += letter.length;
    }
    text = {utf8, size};
  }
  for (std::size_t slot = slot_of(text); NOUN_TABLE[slot] != 0;
       slot = (slot + 1) % NOUN_SLOTS) {
    if (PROPER_NOUNS[NOUN_TABLE[slot] - 1U] == text) return true;
  }
  return false;
}

// The letter at text, of ASCII or beyond; of length 0 for anything else, a
// symbol ("+-") among them.
static Letter letter_at(const char* text, std::size_t room) {
  auto byte = static_cast<unsigned char>(*text);
  if (byte < 0x80) return {byte, is_ascii_letter(*text) ? 1u : 0u};
  Letter letter = decode_letter(text, room);
  if (!is_capital_letter(letter.code) && !is_small_letter(letter.code)) {
    letter.length = 0;
  }
  return letter;
}

struct Word {
  std::size_t length = 0;
  std::size_t letters = 0;
  bool capital = false;
  bool later_capital = false;  // A capital after its first letter.
  bool digit = false;
};

// Reads the run of letters and digits at line[start].
static Word read_word(const char (&line)[SLOT_WIDTH], std::size_t start) {
  Word word;
  std::size_t i = start;
  for (;;) {
    if (is_digit(line[i])) {
      word.digit = true;
      ++i;
      continue;
    }
    Letter letter = letter_at(line + i, SLOT_WIDTH - i);
    if (letter.length == 0) break;
    bool capital = is_capital_letter(letter.code);
    word.later_capital = word.later_capital || (capital && i != start);
    word.capital = word.capital || capital;
    ++word.letters;
    i += letter.length;
  }
  word.length = i - start;
  return word;
}

// The word at line[start], a block at a time when it is of ASCII and
// shorter than a block, as nearly every word is.
static Word measure_word(const char (&line)[SLOT_WIDTH], std::size_t start) {
  if (start + SCAN_BLOCK > SLOT_WIDTH) return read_word(line, start);
  const char* block = line + start;
  unsigned capitals = marks_of(flag_bytes_between(block, 'A', 'Z'));
  unsigned smalls = marks_of(flag_bytes_between(block, 'a', 'z'));
  unsigned digits = marks_of(flag_bytes_between(block, '0', '9'));
  auto length =
      static_cast<unsigned>(std::countr_zero(~(capitals | smalls | digits)));
  if (length == SCAN_BLOCK ||
      static_cast<unsigned char>(block[length]) >= 0x80) {
    return read_word(line, start);
  }
  unsigned in_word = (1u << length) - 1;
  Word word;
  word.length = length;
  // Only whether a word without digits has one letter matters.
  word.letters = length;
  word.capital = (capitals & in_word) != 0;
  word.later_capital = (capitals & in_word & ~1u) != 0;
  word.digit = (digits & in_word) != 0;
  return word;
}

// Whether the title is written all in capitals: no small letter, and two
// words of two letters or more. Command names are no words ("\alpha").
static bool is_in_capitals(const char (*title)[SLOT_WIDTH],
                           std::size_t line_count) {
  std::size_t long_words = 0;
  for (std::size_t slot = 0; slot < line_count; ++slot) {
    const char* line = title[slot];
    std::size_t letters = 0;  // Of the word being read.
    for (std::size_t i = 0;;) {
      Letter letter = letter_at(line + i, SLOT_WIDTH - i);
      if (letter.length != 0) {
        if (!is_capital_letter(letter.code)) return false;
        ++letters;
        i += letter.length;
        continue;
      }
      if (letters >= 2) ++long_words;
      letters = 0;
      if (line[i] == '\0') break;
      i += line[i] == '\\'
               ? read_control(line + i, SLOT_WIDTH - i, false).length
               : 1;
    }
  }
  return long_words >= 2;
}

// The dollar signs of the title that are no "\$" (an odd run of
// backslashes before one escapes it), less a last one without a partner.
static std::size_t count_paired_dollars(const char (*title)[SLOT_WIDTH],
                                        std::size_t line_count) {
  std::size_t dollars = 0;
  for (std::size_t slot = 0; slot < line_count; ++slot) {
    const char* line = title[slot];
    for (const char* c = std::strchr(line, '$'); c != nullptr;
         c = std::strchr(c + 1, '$')) {
      const char* run = c;
      while (run != line && run[-1] == '\\') --run;
      if ((c - run) % 2 == 0) ++dollars;
    }
  }
  return dollars - dollars % 2;
}

// The scan of the title, carried from line to line.
struct TitleScan {
  std::size_t paired_dollars;
  std::size_t dollars = 0;  // Dollar signs met so far.
  std::size_t depth = 0;    // Braces open.
  bool math = false;
  bool backslash_at_end = false;  // A backslash alone ended the last line.
};

// The scan of one line, of length bytes with the braces put in: what was
// taken ends at next, the last control sequence at command_end, a backslash
// alone at backslash_end. nouns and shapes tell what is protected.
struct LineScan {
  std::size_t length;
  bool nouns;
  bool shapes;
  std::size_t next = 0;
  std::size_t command_end = SIZE_MAX;
  std::size_t backslash_end = SIZE_MAX;
};

// Braces the length bytes at line[at] when the line has room for two more.
static bool brace(char (&line)[SLOT_WIDTH], LineScan& scan, std::size_t at,
                  std::size_t length) {
  if (scan.length + 2 > SLOT_WIDTH - 1) return false;
  std::memmove(line + at + length + 2, line + at + length,
               scan.length - at - length + 1);
  std::memmove(line + at + 1, line + at, length);
  line[at] = '{';
  line[at + length + 1] = '}';
  scan.length += 2;
  return true;
}

// Whether the word at line[start] is protected by its shape (see
// protect_title()); a capital alone glued to TeX ("\'E", "X{") is part of a
// word, and a brace after a backslash alone would make a "\{".
static bool has_protected_shape(const char (&line)[SLOT_WIDTH],
                                std::size_t start, const Word& word,
                                const LineScan& scan) {
  if (!word.later_capital && !word.digit && word.letters != 1) return false;
  if (start == scan.backslash_end) return false;
  if (word.later_capital || (word.capital && word.digit)) return true;
  char next = line[start + word.length];
  return word.capital && word.letters == 1 && !word.digit &&
         line[start] != 'A' && start != scan.command_end && next != '{' &&
         next != '}';
}

// Takes the control sequence at line[i], counting "\{" and "\}", braced when
// a capital command without argument ("{\TeX}"). Returns the index after it.
static std::size_t take_control(char (&line)[SLOT_WIDTH], std::size_t i,
                                TitleScan& title, LineScan& scan) {
  ControlSequence control = read_control(line + i, SLOT_WIDTH - i, false);
  std::size_t end = i + control.length;
  bool word = control.symbol == '\0' && control.length > 1;
  if (control.symbol == '{') ++title.depth;
  if (control.symbol == '}' && title.depth != 0) --title.depth;
  // A name that starts in small letters ("\textquotedblleftWisdom", run
  // together) is no capital command of its own.
  if (word && scan.shapes && title.depth == 0 && !title.math &&
      is_ascii_capital(line[i + 1]) && line[end] != '{' &&
      !capital_command_takes_argument({line + i + 1, control.length - 1}) &&
      brace(line, scan, i, control.length)) {
    end += 2;
  }
  scan.command_end = end;
  if (!word && control.length == 1) scan.backslash_end = end;
  return end;
}

// Takes the word that holds line[i], a capital or a byte beyond ASCII,
// braced when a proper noun or of a protected shape. Returns the index after.
static std::size_t take_word(char (&line)[SLOT_WIDTH], std::size_t i,
                             const TitleScan& title, LineScan& scan) {
  // A capital inside a word (after a letter or a digit) starts none.
  std::size_t start = i;
  while (start > scan.next && is_ascii_alnum(line[start - 1])) --start;
  Word word = measure_word(line, start);
  // A symbol of several UTF-8 bytes goes whole, so no brace can split it.
  if (start + word.length <= i) {
    return i + decode_letter(line + i, SLOT_WIDTH - i).length;
  }
  std::size_t end = start + word.length;
  if (title.depth != 0 || title.math) return end;
  // Not right after an ASCII letter or digit or a byte beyond ASCII: which
  // also tells that the word starts at i.
  bool noun = scan.nouns &&
              (i == 0 || (!is_ascii_alnum(line[i - 1]) &&
                          static_cast<unsigned char>(line[i - 1]) < 0x80)) &&
              is_proper_noun(line + i, word.length);
  if ((noun || (scan.shapes && has_protected_shape(line, start, word, scan))) &&
      brace(line, scan, start, word.length)) {
    end += 2;
  }
  return end;
}

// Takes the marked byte at line[i] and what belongs to it, as above.
static std::size_t take_marked(char (&line)[SLOT_WIDTH], std::size_t i,
                               TitleScan& title, LineScan& scan) {
  switch (line[i]) {
    case '\\':
      return take_control(line, i, title, scan);
    case '{':
      ++title.depth;
      return i + 1;
    case '}':
      if (title.depth != 0) --title.depth;
      return i + 1;
    case '$':
      if (title.dollars++ < title.paired_dollars) title.math = !title.math;
      return i + 1;
    default:
      return take_word(line, i, title, scan);
  }
}

// Protects a line, a block at a time: only capitals, bytes beyond ASCII, the
// TeX that counts and the zero are looked at. Returns the line's length.
static std::size_t protect_line(char (&line)[SLOT_WIDTH], std::size_t length,
                                TitleScan& title, bool nouns, bool shapes) {
  LineScan scan{length, nouns, shapes};
  // A line end is white space: it ends a word and a command's name.
  if (title.backslash_at_end) scan.backslash_end = 0;
  for (std::size_t block = 0; block + SCAN_BLOCK <= SLOT_WIDTH;) {
    const char* bytes = line + block;
    unsigned marks =
        marks_of(flag_bytes_between(bytes, 'A', 'Z') | flag_high_bytes(bytes) |
                 flag_bytes_equal(bytes, '{', '}', '$', '\\', '\0'));
    bool changed = false;
    for (; marks != 0 && !changed; marks &= marks - 1) {
      std::size_t i = block + static_cast<std::size_t>(std::countr_zero(marks));
      if (i < scan.next) continue;
      if (line[i] == '\0') {
        title.backslash_at_end = scan.backslash_end == i;
        return scan.length;
      }
      length = scan.length;
      scan.next = take_marked(line, i, title, scan);
      // Braces put in move what follows: the block is looked at anew.
      changed = scan.length != length;
    }
    if (!changed) block += SCAN_BLOCK;
    if (scan.next > block + SCAN_BLOCK)
      block = scan.next - scan.next % SCAN_BLOCK;
  }
  return scan.length;
}

void protect_title(char (&title)[FIELD_SLOTS][SLOT_WIDTH]) {
  std::size_t line_count = 1;
  while (line_count < FIELD_SLOTS && title[line_count][0] != '\0') ++line_count;
  if (is_in_capitals(title, line_count)) return;
  TitleScan scan{count_paired_dollars(title, line_count)};
  for (std::size_t slot = 0; slot < line_count; ++slot) {
    // Braces at most double a line, so one of half a slot always has room;
    // a longer one may run out of it, and the proper nouns take it first.
    std::size_t length = find_byte_below(title[slot], SLOT_WIDTH, 1);
    bool nouns = 2 * length < SLOT_WIDTH;
    if (!nouns) {
      TitleScan at_start = scan;
      length = protect_line(title[slot], length, at_start, true, false);
    }
    protect_line(title[slot], length, scan, nouns, true);
  }
}

}  // namespace refmill
