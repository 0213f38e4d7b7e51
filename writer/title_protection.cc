#include "writer/title_protection.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/byte_scan.h"
#include "platform/code_page.h"
#include "platform/letter_case.h"
#include "reader/text.h"
#include "writer/proper_nouns.h"
#include "writer/tex_commands.h"

namespace refmill {

struct Word {
  std::size_t length = 0;
  std::size_t letters = 0;
  bool capital = false;
  bool later_capital = false;  // A capital after its first letter.
  bool digit = false;
};

// Letters beyond ASCII take part in words only when they are letters: a
// symbol of code page 850 ("+-", the degree sign) ends a word.
static Letter word_letter(const char* text) {
  Letter letter = decode_letter(text, 4);
  if (!is_capital_letter(letter.code) && !is_small_letter(letter.code)) {
    letter.length = 0;
  }
  return letter;
}

// Reads the word at text, letters and digits; its length is 0 when text
// starts none. Letters of ASCII, the most of any title, are told apart
// without a call.
static Word read_word(const char* text) {
  Word token;
  std::size_t i = 0;
  for (;;) {
    // Unsigned, so that one comparison tells a range.
    unsigned c = static_cast<unsigned char>(text[i]);
    bool capital;
    std::size_t length = 1;
    if (c - 'a' < 26u) {
      capital = false;
    } else if (c - 'A' < 26u) {
      capital = true;
    } else if (c - '0' < 10u) {
      token.digit = true;
      ++i;
      continue;
    } else if (c >= 0x80) {
      Letter letter = word_letter(text + i);
      if (letter.length == 0) break;
      capital = is_capital_letter(letter.code);
      length = letter.length;
    } else {
      break;
    }
    token.later_capital = token.later_capital || (capital && i != 0);
    token.capital = token.capital || capital;
    ++token.letters;
    i += length;
  }
  token.length = i;
  return token;
}

// The word at line[start] measured a block at a time when it is of ASCII
// and shorter than a block, as nearly every word is; by read_word() else.
static Word measure_word(const char (&line)[SLOT_WIDTH], std::size_t start) {
  if (start + SCAN_BLOCK > SLOT_WIDTH) return read_word(line + start);
  const char* block = line + start;
  unsigned capitals = marks_of(flag_bytes_between(block, 'A', 'Z'));
  unsigned smalls = marks_of(flag_bytes_between(block, 'a', 'z'));
  unsigned digits = marks_of(flag_bytes_between(block, '0', '9'));
  auto length =
      static_cast<unsigned>(std::countr_zero(~(capitals | smalls | digits)));
  if (length == SCAN_BLOCK ||
      static_cast<unsigned char>(block[length]) >= 0x80) {
    return read_word(line + start);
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

// The title as a whole: how many of its dollar signs open or close math,
// and whether it is written all in capitals.
struct TitleLook {
  std::size_t paired_dollars = 0;
  bool all_capitals = false;
};

// The dollar signs of the line from text on that are no "\$": an odd run of
// backslashes before one escapes it.
static std::size_t count_dollars(const char* line, const char* text) {
  std::size_t dollars = 0;
  for (const char* c = std::strchr(text, '$'); c != nullptr;
       c = std::strchr(c + 1, '$')) {
    const char* run = c;
    while (run != line && run[-1] == '\\') --run;
    if ((c - run) % 2 == 0) ++dollars;
  }
  return dollars;
}

// Looks at the line for a small letter and counts its words of two letters
// or more and its dollar signs, up to the first small letter: past it, the
// title is not one of capitals, and only the dollar signs still count.
// Returns where it stopped.
static const char* look_for_small_letter(const char* line, TitleLook& look,
                                         std::size_t& long_words, bool& small) {
  std::size_t letters = 0;  // Of the word being read.
  for (const char* c = line;; ++c) {
    // Command names are no words of the title: "\alpha" in a title of
    // capitals leaves it one; an escaped "$" is no dollar sign.
    if (*c == '\\') {
      if (letters >= 2) ++long_words;
      letters = 0;
      auto rest = SLOT_WIDTH - static_cast<std::size_t>(c - line);
      c += read_control(c, rest, false).length - 1;
      continue;
    }
    auto byte = static_cast<unsigned char>(*c);
    if (is_ascii_letter(*c) || byte >= 0x80) {
      Letter letter = byte < 0x80 ? Letter{byte, 1} : word_letter(c);
      if (letter.length != 0) {
        if (byte < 0x80 ? !is_ascii_capital(*c)
                        : !is_capital_letter(letter.code)) {
          small = true;
          return c + letter.length;
        }
        ++letters;
        c += letter.length - 1;
        continue;
      }
    }
    if (letters >= 2) ++long_words;
    letters = 0;
    if (*c == '\0') return c;
    if (*c == '$') ++look.paired_dollars;
  }
}

// Most titles hold a small letter in their first word: the rest of them is
// only searched for dollar signs.
static TitleLook look_at_title(const char (*title)[SLOT_WIDTH],
                               std::size_t slot_count) {
  TitleLook look;  // paired_dollars counts all of them first.
  std::size_t long_words = 0;
  bool small = false;
  for (std::size_t slot = 0; slot < slot_count; ++slot) {
    if (slot != 0 && title[slot][0] == '\0') break;
    const char* rest = title[slot];
    if (!small) rest = look_for_small_letter(rest, look, long_words, small);
    if (small) look.paired_dollars += count_dollars(title[slot], rest);
  }
  look.paired_dollars -= look.paired_dollars % 2;
  look.all_capitals = !small && long_words >= 2;
  return look;
}

// The scan of the title, carried from line to line.
struct TitleScan {
  std::size_t paired_dollars = 0;
  std::size_t dollars = 0;  // Dollar signs met so far.
  std::size_t depth = 0;    // Braces open.
  bool math = false;
  // A backslash alone (before a letter beyond ASCII) ended the last line.
  bool backslash_at_end = false;
};

// The scan of one line: what was taken ends at next; a control sequence
// ends at command_end, a backslash alone at backslash_end.
struct LineScan {
  std::size_t next = 0;
  std::size_t command_end = SIZE_MAX;
  std::size_t backslash_end = SIZE_MAX;
  bool braced = false;  // The last thing taken was braced.
  // What is protected: the proper nouns, the other words and commands.
  bool nouns = true;
  bool shapes = true;
};

// Puts braces around the length bytes at line[at] when the line has room
// for them, and returns whether it had.
static bool brace(char (&line)[SLOT_WIDTH], std::size_t at,
                  std::size_t length) {
  std::size_t line_length = std::strlen(line);
  if (line_length + 2 > SLOT_WIDTH - 1) return false;
  std::memmove(line + at + length + 2, line + at + length,
               line_length - at - length + 1);
  std::memmove(line + at + 1, line + at, length);
  line[at] = '{';
  line[at + length + 1] = '}';
  return true;
}

// Whether the word at line[start] is protected by its shape: a capital after
// its first letter, a capital and a digit, or one capital alone, but not
// "A", the article, and not a letter glued to TeX around it ("\'E",
// "{\"u}X"), which is part of a word. A brace after a backslash alone
// would make the two a "\{".
static bool has_protected_shape(const char* line, std::size_t start,
                                const Word& word, const LineScan& scan) {
  // Nearly every word is of small letters after a first capital.
  if (!word.later_capital && !word.digit && word.letters != 1) return false;
  if (start == scan.backslash_end) return false;
  if (word.later_capital || (word.capital && word.digit)) return true;
  char next = line[start + word.length];
  return word.capital && word.letters == 1 && !word.digit &&
         line[start] != 'A' && start != scan.command_end && next != '{' &&
         next != '}';
}

// Takes the control sequence at line[i]: counts the brace of "\{" and "\}",
// and braces a command whose name starts with a capital and that takes no
// argument ("{\TeX}", "{\Delta}"). Returns the index after it.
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
      brace(line, i, control.length)) {
    end += 2;
    scan.braced = true;
  }
  scan.command_end = end;
  if (!word && control.length == 1) scan.backslash_end = end;
  return end;
}

// Takes the word that holds line[i], a capital or a byte beyond ASCII, and
// braces it when it is a listed proper noun or has a protected shape.
// Returns the index after it.
static std::size_t take_word(char (&line)[SLOT_WIDTH], std::size_t i,
                             const TitleScan& title, LineScan& scan) {
  // A capital inside a word (after a letter or a digit) starts none.
  std::size_t start = i;
  while (start > scan.next && is_ascii_alnum(line[start - 1])) --start;
  Word word = measure_word(line, start);
  // A symbol of several UTF-8 bytes goes whole, so no brace can split it.
  if (start + word.length <= i) return i + decode_letter(line + i, 4).length;
  std::size_t end = start + word.length;
  if (title.depth != 0 || title.math) return end;
  // Which also tells that the word starts at i.
  bool noun = scan.nouns &&
              (i == 0 || (!is_ascii_alnum(line[i - 1]) &&
                          static_cast<unsigned char>(line[i - 1]) < 0x80)) &&
              is_proper_noun(line + i, word.length);
  if ((noun || (scan.shapes && has_protected_shape(line, start, word, scan))) &&
      brace(line, start, word.length)) {
    end += 2;
    scan.braced = true;
  }
  return end;
}

// Takes the byte at line[i], one that the block scan marked, and what
// belongs to it; returns the index after what it took.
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

// Most bytes of a title are small letters, digits, spaces and punctuation,
// which neither need braces nor change the scan by themselves: a block at a
// time, only capitals, bytes beyond ASCII, the TeX that counts and the zero
// that ends the line are looked at.
static void protect_line(char (&line)[SLOT_WIDTH], TitleScan& title, bool nouns,
                         bool shapes) {
  LineScan scan;
  scan.nouns = nouns;
  scan.shapes = shapes;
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
        return;
      }
      scan.braced = false;
      scan.next = take_marked(line, i, title, scan);
      // Braces put in move what follows: the block is looked at anew.
      changed = scan.braced;
    }
    if (!changed) block += SCAN_BLOCK;
    if (scan.next > block + SCAN_BLOCK)
      block = scan.next - scan.next % SCAN_BLOCK;
  }
}

void protect_title(char (*title)[SLOT_WIDTH], std::size_t slot_count) {
  TitleLook look = look_at_title(title, slot_count);
  if (look.all_capitals) return;
  TitleScan scan;
  scan.paired_dollars = look.paired_dollars;
  for (std::size_t slot = 0; slot < slot_count; ++slot) {
    if (slot != 0 && title[slot][0] == '\0') break;
    // Braces at most double a line, so one of half a slot always has room;
    // a longer one may run out of it, and the proper nouns take it first.
    bool nouns = 2 * find_byte_below(title[slot], SLOT_WIDTH, 1) < SLOT_WIDTH;
    if (!nouns) {
      TitleScan at_start = scan;
      protect_line(title[slot], at_start, true, false);
    }
    protect_line(title[slot], scan, nouns, true);
  }
}

}  // namespace refmill
