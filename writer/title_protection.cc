#include "writer/title_protection.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "platform/byte_scan.h"
#include "platform/code_page.h"
#include "platform/letter_case.h"
#include "reader/text.h"
#include "writer/tex_commands.h"

namespace refmill {

enum class TokenKind {
  control_word,    // A backslash and the letters of a command's name.
  control_symbol,  // A backslash and one other byte.
  open_brace,
  close_brace,
  dollar,
  word,  // Letters and digits.
  other,
};

struct Token {
  TokenKind kind = TokenKind::other;
  std::size_t length = 1;
  // Of a word only:
  std::size_t letters = 0;
  bool capital = false;
  bool later_capital = false;  // A capital after its first letter.
  bool digit = false;
  bool small = false;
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

// Letters of ASCII, the most of any title, are told apart without a call.
static Token read_word(const char* text) {
  Token token;
  token.kind = TokenKind::word;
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
    token.small = token.small || !capital;
    ++token.letters;
    i += length;
  }
  token.length = i;
  return token;
}

// Reads the token that starts at text, which is not at its end, of which
// length bytes are there.
static Token read_token(const char* text, std::size_t length) {
  Token token;
  switch (text[0]) {
    case '\\': {
      ControlSequence control = read_control(text, length, false);
      token.kind = control.symbol == '\0' && control.length > 1
                       ? TokenKind::control_word
                       : TokenKind::control_symbol;
      token.length = control.length;
      return token;
    }
    case '{':
      token.kind = TokenKind::open_brace;
      return token;
    case '}':
      token.kind = TokenKind::close_brace;
      return token;
    case '$':
      token.kind = TokenKind::dollar;
      return token;
    default:
      break;
  }
  Token word = read_word(text);
  if (word.length != 0) return word;
  // A symbol of several UTF-8 bytes goes whole, so no brace can split it.
  if (static_cast<unsigned char>(text[0]) >= 0x80) {
    token.length = decode_letter(text, 4).length;
  }
  return token;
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
        if (!is_capital_letter(letter.code)) {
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
struct ProtectionState {
  TitleLook look;
  std::size_t dollars = 0;  // Dollar signs met so far.
  std::size_t depth = 0;    // Braces open.
  bool math = false;
  bool after_command = false;  // The last token was a command.
  // It was a backslash alone, before a letter beyond ASCII: a brace after
  // it would make the two a "\{".
  bool after_backslash = false;
};

// Whether the token at text, outside math and braces, is protected whole.
static bool protects_whole(const Token& token, const char* text,
                           const ProtectionState& state) {
  if (token.kind == TokenKind::control_word) {
    // A name that starts in small letters ("\\textquotedblleftWisdom",
    // run together) is no capital command of its own.
    if (!is_ascii_capital(text[1]) || text[token.length] == '{') return false;
    return !capital_command_takes_argument({text + 1, token.length - 1});
  }
  if (token.kind != TokenKind::word || state.after_backslash) return false;
  if (token.later_capital || (token.capital && token.digit)) return true;
  // One capital alone: not "A", the article, and not a letter glued to TeX
  // around it ("\'E", "{\"u}X"), which is part of a word.
  char next = text[token.length];
  return token.capital && token.letters == 1 && !token.digit &&
         text[0] != 'A' && !state.after_command && next != '{' && next != '}';
}

// A line built anew. The room test of put_token() keeps it within a slot:
// what is written and what is left of the slot never take more than
// SLOT_WIDTH - 1 bytes.
struct ProtectedLine {
  char text[SLOT_WIDTH];
  std::size_t length = 0;
};

static void put_bytes(ProtectedLine& line, const char* bytes,
                      std::size_t length) {
  std::memcpy(line.text + line.length, bytes, length);
  line.length += length;
}

// Writes the token, in braces when protected and when the braces still
// leave room for the rest of the slot: rest_length bytes from the token on.
static void put_token(ProtectedLine& line, const char* text, std::size_t length,
                      bool protect, std::size_t rest_length) {
  if (protect && line.length + rest_length + 2 <= SLOT_WIDTH - 1) {
    line.text[line.length++] = '{';
    put_bytes(line, text, length);
    line.text[line.length++] = '}';
    return;
  }
  put_bytes(line, text, length);
}

static void protect_line(char* slot, ProtectionState& state) {
  ProtectedLine line;
  std::size_t slot_length = std::strlen(slot);
  for (const char* c = slot; *c != '\0';) {
    auto rest = static_cast<std::size_t>(slot + slot_length - c);
    Token token = read_token(c, rest);
    switch (token.kind) {
      case TokenKind::open_brace:
        ++state.depth;
        break;
      case TokenKind::close_brace:
        if (state.depth != 0) --state.depth;
        break;
      case TokenKind::control_symbol:
        // BibTeX counts the brace of "\{" and "\}" like any other.
        if (c[1] == '{') ++state.depth;
        if (c[1] == '}' && state.depth != 0) --state.depth;
        break;
      case TokenKind::dollar:
        if (state.dollars++ < state.look.paired_dollars) {
          state.math = !state.math;
        }
        break;
      default:
        break;
    }
    bool whole =
        state.depth == 0 && !state.math && protects_whole(token, c, state);
    put_token(line, c, token.length, whole, rest);
    state.after_command = token.kind == TokenKind::control_word ||
                          token.kind == TokenKind::control_symbol;
    state.after_backslash =
        token.kind == TokenKind::control_symbol && token.length == 1;
    c += token.length;
  }
  if (line.length == slot_length) return;
  std::memcpy(slot, line.text, line.length);
  slot[line.length] = '\0';
}

// Whether the byte at c, a capital, may need braces: one after a letter or
// a digit, or one that no letter follows.
static bool is_notable_capital(const char* line, const char* c) {
  if (c != line && is_ascii_alnum(c[-1])) return true;
  return !is_ascii_letter(c[1]);
}

// Whether the line may hold something to protect, or TeX that changes the
// state carried to the next line: a quick look at the bytes, since most
// lines hold neither, and the tokens cost several times as much. It looks
// for a capital after a letter or a digit, a capital that no letter
// follows, a byte beyond ASCII, and the bytes of TeX that count. The
// bytes that ask for a second look (capitals, bytes beyond ASCII, the TeX
// that counts and the zero that ends the line) are found a block at a time
// in the slot.
static bool may_need_protection(const char (&slot)[SLOT_WIDTH]) {
  const char* line = slot;
  for (std::size_t i = 0; i + SCAN_BLOCK <= SLOT_WIDTH; i += SCAN_BLOCK) {
    const char* block = line + i;
    unsigned marks =
        marks_of(flag_bytes_between(block, 'A', 'Z') | flag_high_bytes(block) |
                 flag_bytes_equal(block, '{', '}', '$', '\\', '\0'));
    for (; marks != 0; marks &= marks - 1) {
      const char* c = block + std::countr_zero(marks);
      if (*c == '\0') return false;
      if (!is_ascii_capital(*c) || is_notable_capital(line, c)) return true;
    }
  }
  return false;
}

void protect_title(char (*title)[SLOT_WIDTH], std::size_t slot_count) {
  ProtectionState state;
  state.look = look_at_title(title, slot_count);
  if (state.look.all_capitals) return;
  for (std::size_t slot = 0; slot < slot_count; ++slot) {
    if (slot != 0 && title[slot][0] == '\0') break;
    // A line end is white space: it ends a word and a command's name.
    state.after_command = false;
    if (may_need_protection(title[slot])) protect_line(title[slot], state);
  }
}

}  // namespace refmill
