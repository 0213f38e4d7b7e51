#include "writer/author_rewrite.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/code_page.h"
#include "reader/text.h"
#include "writer/modern_words.h"

namespace refmill {

static char* put_bytes(char* out, std::string_view bytes) {
  std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

// The form of a byte in put_name_text(); empty for one written as it is.
static constexpr auto NAME_FORMS = [] {
  std::array<std::string_view, 256> forms{};
  for (auto [byte, text] : NAME_TEXT_FORMS) {
    forms[static_cast<unsigned char>(byte)] = text;
  }
  return forms;
}();

char* put_name_text(char* out, const char* text, std::size_t length) {
  for (const char* end = text + length; text != end; ++text) {
    std::string_view form = NAME_FORMS[static_cast<unsigned char>(*text)];
    if (form.empty()) {
      *out++ = *text;
    } else {
      out = put_bytes(out, form);
    }
  }
  return out;
}

template <bool AS_TEXT>
static char* put_run(char* out, const char* text, std::size_t length) {
  if (AS_TEXT) return put_name_text(out, text, length);
  return put_bytes(out, {text, length});
}

static char* put_comma(char* out, bool to_and) {
  return to_and ? put_bytes(out, " and") : put_bytes(out, ",");
}

// Writes the initials at c dotted and returns where they end: at the first
// space after them, or at end. Spaces before them are copied; a comma in
// them is dotted too and starts no new author.
template <bool AS_TEXT>
static const char* put_initials(const char* c, const char* end, char*& out,
                                bool to_and) {
  while (*c == ' ') *out++ = *c++;
  while (*c != ' ' && *c != '\0') {
    std::size_t length = 1;
    if (*c == ',') {
      out = put_comma(out, to_and);
    } else if (static_cast<unsigned char>(*c) < 0xC2 && !AS_TEXT) {
      *out++ = *c;
    } else {
      if (static_cast<unsigned char>(*c) >= 0xC2) {
        length = decode_letter(c, static_cast<std::size_t>(end - c)).length;
      }
      out = put_run<AS_TEXT>(out, c, length);
    }
    *out++ = '.';
    c += length;
  }
  return c;
}

// Builds the slot anew in a work buffer and keeps its first SLOT_WIDTH - 1
// characters: as no step shortens the text, what a cut after each step
// would keep. The form comes as values: read through a reference, it would
// be loaded again after each write through a char pointer.
template <bool AS_TEXT>
static void rewrite_slot(char* slot, bool dot_initials, bool commas_to_and) {
  // A byte grows the most as a comma made " and.", or as a special made text
  // and dotted; the plain rewrite keeps to a frame of one page.
  char work[(AS_TEXT ? NAME_TEXT_GROWTH + 1 : 5) * SLOT_WIDTH];
  char* out = work;
  const char* c = slot;
  const char* const end = slot + std::strlen(slot);
  for (;;) {
    if (dot_initials) c = put_initials<AS_TEXT>(c, end, out, commas_to_and);
    const auto* comma = static_cast<const char*>(
        std::memchr(c, ',', static_cast<std::size_t>(end - c)));
    if (comma == nullptr && out == work && !AS_TEXT) return;
    const char* run_end = comma != nullptr ? comma : end;
    out = put_run<AS_TEXT>(out, c, static_cast<std::size_t>(run_end - c));
    if (comma == nullptr) break;
    out = put_comma(out, commas_to_and);
    c = comma + 1;
  }
  std::size_t length =
      std::min(static_cast<std::size_t>(out - work), SLOT_WIDTH - 1);
  std::memcpy(slot, work, length);
  slot[length] = '\0';
}

void rewrite_authors(char (&authors)[FIELD_SLOTS][SLOT_WIDTH],
                     AuthorForm form) {
  if (!form.dot_initials && !form.commas_to_and && !form.latex_safe) return;
  auto* rewrite = form.latex_safe ? rewrite_slot<true> : rewrite_slot<false>;
  for (char* slot : authors) {
    if (slot[0] == '\0') return;
    rewrite(slot, form.dot_initials, form.commas_to_and);
  }
}

static bool is_word_ignoring_case(const char* word, std::size_t length,
                                  std::string_view lower) {
  return length == lower.size() &&
         std::equal(word, word + length, lower.begin(),
                    [](char c, char low) { return ascii_lower(c) == low; });
}

// The lengths of BODY_WORDS by their first letter, a bit each: one look
// refuses nearly every word of a name.
static constexpr auto BODY_WORD_SHAPES = [] {
  std::array<std::uint16_t, 26> shapes{};
  for (std::string_view body : BODY_WORDS) {
    shapes[static_cast<std::size_t>(body[0] - 'a')] |=
        static_cast<std::uint16_t>(1u << body.size());
  }
  return shapes;
}();

static inline bool is_body_word(const char* word, std::size_t length) {
  unsigned letter = static_cast<unsigned char>(word[0] | 0x20) - unsigned{'a'};
  if (length >= 16 || letter >= 26 ||
      (BODY_WORD_SHAPES[letter] >> length & 1) == 0) {
    return false;
  }
  return std::ranges::any_of(BODY_WORDS, [&](std::string_view body) {
    return is_word_ignoring_case(word, length, body);
  });
}

static Letter letter_at(const char* text, std::size_t length) {
  auto byte = static_cast<unsigned char>(text[0]);
  return byte < 0x80 ? Letter{byte, 1} : decode_letter(text, length);
}

static inline bool is_initials(const char* word, std::size_t length) {
  bool capital = false;
  for (std::size_t i = 0; i < length;) {
    Letter letter = letter_at(word + i, length - i);
    if (word[i] != '-' && word[i] != '.') {
      if (!is_capital_letter(letter.code)) return false;
      capital = true;
    }
    i += letter.length;
  }
  return capital;
}

// is_corporate_word(), inline in the loop over every word of every name.
static inline bool marks_body(const char* word, std::size_t length,
                              bool first) {
  return (first && !is_initials(word, length)) || is_body_word(word, length);
}

bool is_corporate_word(const char* word, std::size_t length, bool first) {
  return marks_body(word, length, first);
}

// The case of a word as BibTeX tells it, by its first letter. A backslash
// or a brace, which put_name_text() makes a command, starts a small word.
static int word_case(const char* word, std::size_t length) {
  for (std::size_t i = 0; i < length;) {
    if (word[i] == '\\' || word[i] == '{' || word[i] == '}') return -1;
    Letter letter = letter_at(word + i, length - i);
    if (is_capital_letter(letter.code)) return 1;
    if (is_small_letter(letter.code)) return -1;
    i += letter.length;
  }
  return 0;
}

// What a byte is to a name as it is gathered; a word joins its bytes' bits.
enum : unsigned char { NAME_WORD_END = 1, NAME_SPECIAL = 2, NAME_BRACE = 4 };

static constexpr auto NAME_BYTES = [] {
  std::array<unsigned char, 256> kinds{};
  for (auto [byte, text] : NAME_TEXT_FORMS) {
    kinds[static_cast<unsigned char>(byte)] = NAME_SPECIAL;
  }
  kinds['{'] = kinds['}'] = NAME_SPECIAL | NAME_BRACE;
  for (char c : {' ', '\t', '\n', '\v', '\f', '\r', ',', '\0'}) {
    kinds[static_cast<unsigned char>(c)] = NAME_WORD_END;
  }
  return kinds;
}();

// A formatted name: every byte grown the most (a capital of the code page
// as a command, a dot and a space), braces, two ", " and a suffix's dot.
constexpr std::size_t NAME_GROWTH = LATEX_FORM_MAX + 2;
static_assert(NAME_TEXT_GROWTH <= NAME_GROWTH);
constexpr std::size_t FORMATTED_NAME_SIZE = NAME_GROWTH * SLOT_WIDTH + 7;

// Writes the initials dotted and spaced as form says. A hyphen joins the
// initials around it, and is dropped first or last.
static char* put_initials(const char* word, std::size_t length, NameForm form,
                          char* out) {
  bool any = false;
  bool hyphen = false;
  for (std::size_t i = 0; i < length;) {
    if (word[i] == '-' || word[i] == '.') {
      hyphen = hyphen || word[i] == '-';
      ++i;
      continue;
    }
    if (any) *out++ = hyphen ? '-' : ' ';
    if (static_cast<unsigned char>(word[i]) < 0x80) {
      *out++ = word[i++];
    } else {
      Letter letter = decode_letter(word + i, length - i);
      LatexLetter latex = latex_letter(letter.code);
      if (form.command_initials && latex.kind == LatexKind::text) {
        out = put_bytes(out, latex.form);
      } else {
        out = put_bytes(out, {word + i, letter.length});
      }
      i += letter.length;
    }
    if (form.dot_initials) *out++ = '.';
    any = true;
    hyphen = false;
  }
  return out;
}

// The written form of a suffix ("Jr."), or an empty view for another word.
static std::string_view suffix_form(const char* word, std::size_t length) {
  if (length > 1 && word[length - 1] == '.') --length;
  for (const auto& suffix : NAME_SUFFIXES) {
    if (is_word_ignoring_case(word, length, suffix.lower)) {
      return suffix.written;
    }
  }
  return {};
}

// What the words of a name tell. Of the words after the first (the surname
// to BibTeX), split: whether BibTeX would split them at one before the last
// (a small word after a capital one, or an "and"); last_splits: whether at
// the last, which may be a suffix.
struct NameShape {
  std::size_t words = 0;
  bool corporate = false;
  bool capital = false;
  bool split = false;
  bool last_splits = false;
  unsigned kinds = 0;     // Of NAME_BYTES, of all its bytes.
  bool overlong = false;  // Bytes past the buffer were lost.
};

// A name as it is gathered, one space between words. It keeps SLOT_WIDTH
// bytes; a word, from one line, fits after them before it is measured.
struct RawName {
  char text[2 * SLOT_WIDTH];
  std::size_t length = 0;
  std::size_t slot = 0;  // The export line it starts on.
  std::size_t first_end = 0;
  std::size_t last_start = 0;
  NameShape shape;
};

// Adds the word at c to the name and returns its end.
static const char* add_word(RawName& name, const char* c, std::size_t slot) {
  std::size_t start = name.length != 0 ? name.length + 1 : 0;
  std::size_t end = start;
  unsigned kinds = 0;
  for (unsigned char kind;
       (kind = NAME_BYTES[static_cast<unsigned char>(*c)]) != NAME_WORD_END;
       ++c) {
    kinds |= kind;
    name.text[end++] = *c;
  }
  NameShape& shape = name.shape;
  if (end == start) return c;
  if (end > SLOT_WIDTH) {
    shape.overlong = true;
    return c;
  }
  const char* word = name.text + start;
  std::size_t length = end - start;
  if (start == 0) {
    name.slot = slot;
    name.first_end = end;
  } else {
    name.text[start - 1] = ' ';
    int letter_case = word_case(word, length);
    shape.split = shape.split || shape.last_splits;
    shape.last_splits = (shape.capital && letter_case < 0) ||
                        is_word_ignoring_case(word, length, "and");
    shape.capital = shape.capital || letter_case > 0;
  }
  shape.corporate = shape.corporate || marks_body(word, length, start == 0);
  shape.kinds |= kinds;
  ++shape.words;
  name.last_start = start;
  name.length = end;
  return c;
}

// Writes length bytes of the name as put_name_text() does.
static char* put_part(char* out, const RawName& name, const char* text,
                      std::size_t length) {
  if ((name.shape.kinds & NAME_SPECIAL) == 0)
    return put_bytes(out, {text, length});
  return put_name_text(out, text, length);
}

// Writes the name in its modern form into out (FORMATTED_NAME_SIZE bytes,
// the first kept for an opening brace) and returns it.
static std::string_view format_name(const RawName& name, NameForm form,
                                    char* out) {
  const NameShape& shape = name.shape;
  const char* text = name.text;
  char* start = out + 1;
  if (shape.corporate) {
    out = put_part(start, name, text, name.length);
    *--start = '{';
    *out++ = '}';
    return {start, static_cast<std::size_t>(out - start)};
  }
  if (shape.words == 1) return {text, name.length};
  const char* surname = text + name.first_end + 1;
  const char* last = text + name.last_start;
  const char* end = text + name.length;
  std::string_view suffix;
  if (last != surname) {
    suffix = suffix_form(last, static_cast<std::size_t>(end - last));
  }
  const char* surname_end = suffix.empty() ? end : last - 1;
  out = start;
  if (!form.surname_first) {
    out = put_initials(text, name.first_end, form, out);
    *out++ = ' ';
  }
  out = put_part(out, name, surname,
                 static_cast<std::size_t>(surname_end - surname));
  if (form.surname_first && ((shape.kinds & NAME_BRACE) != 0 || shape.split ||
                             (suffix.empty() && shape.last_splits))) {
    *--start = '{';
    *out++ = '}';
  }
  if (!suffix.empty()) {
    out = put_bytes(out, form.surname_first ? ", " : " ");
    out = put_bytes(out, suffix);
  }
  if (form.surname_first) {
    out = put_bytes(out, ", ");
    out = put_initials(text, name.first_end, form, out);
  }
  return {start, static_cast<std::size_t>(out - start)};
}

struct Joints {
  std::string_view between;  // Less its last space at the end of a line.
  // After the last name of a cut list; less between where no name is left.
  std::string_view cut;
};

static constexpr Joints AND_JOINTS = {" and ", " and others"};
static constexpr Joints COMMA_JOINTS = {", ", ", et al."};

struct NameLines {
  char (*lines)[SLOT_WIDTH];
  std::size_t line = 0;        // The line being written,
  std::size_t length = 0;      // its length so far.
  std::size_t names = 0;       // Names written.
  std::size_t last_slot = 0;   // The export line of the last name written.
  bool cut = false;            // Names were left out.
  std::size_t joint_line = 0;  // Where the joint before the last name is.
  std::size_t joint_at = 0;
};

static void put_piece(NameLines& out, std::string_view piece) {
  std::memcpy(out.lines[out.line] + out.length, piece.data(), piece.size());
  out.length += piece.size();
}

// Every line keeps room for the ending of a cut list after its last name,
// so a joint or that ending always fits.
static bool fits(std::size_t length, const Joints& joints) {
  return length + joints.cut.size() <= SLOT_WIDTH - 1;
}

// Puts a formatted name after the last one when the export had them on one
// line and it fits, else on a new line while one is left (the field keeps
// an empty slot after the last), else wherever it fits; otherwise it and
// every later name are left out.
static void place_name(NameLines& out, std::string_view name, std::size_t slot,
                       const Joints& joints) {
  bool first = out.names == 0;
  std::size_t joint = first ? 0 : joints.between.size();
  bool fits_here = fits(out.length + joint + name.size(), joints);
  bool line_left =
      !first && out.line + 2 < FIELD_SLOTS && fits(name.size(), joints);
  if (!fits_here && !line_left) {
    out.cut = true;
    return;
  }
  if (!first) {
    out.joint_line = out.line;
    out.joint_at = out.length;
    put_piece(out, joints.between);
    if (line_left && (!fits_here || slot != out.last_slot)) {
      out.lines[out.line][--out.length] = '\0';
      ++out.line;
      out.length = 0;
    }
  }
  put_piece(out, name);
  ++out.names;
  out.last_slot = slot;
}

// Puts " and" into the comma joint before the last name of a whole list:
// in place of the comma after one name ("A and B"), after it after several
// ("A, B, and C"). It grows less than the room a line keeps for ", et al.".
// A joint on an earlier line ended it.
static void put_last_and(NameLines& out) {
  char* line = out.lines[out.joint_line];
  std::size_t tail = out.joint_at + 1;
  std::size_t length = out.joint_line == out.line ? out.length : tail;
  std::size_t at = out.names == 2 ? out.joint_at : tail;
  std::memmove(line + at + 4, line + tail, length - tail);
  std::memcpy(line + at, " and", 4);
  length += at + 4 - tail;
  line[length] = '\0';
  if (out.joint_line == out.line) out.length = length;
}

static void end_name(RawName& name, NameLines& out, const Joints& joints,
                     NameForm form) {
  if (name.length != 0 && !out.cut) {
    if (name.shape.overlong) {
      out.cut = true;
    } else {
      char formatted[FORMATTED_NAME_SIZE];
      place_name(out, format_name(name, form, formatted), name.slot, joints);
    }
  }
  name.length = 0;
  name.shape = {};
}

bool rewrite_modern_authors(const char (&raw)[FIELD_SLOTS][SLOT_WIDTH],
                            char (&authors)[FIELD_SLOTS][SLOT_WIDTH],
                            bool list_cut, NameForm form) {
  static_assert(FORMATTED_NAME_SIZE > SLOT_WIDTH,
                "a name fits before it is placed");
  const Joints& joints = form.and_separator ? AND_JOINTS : COMMA_JOINTS;
  NameLines out{authors};
  RawName name;
  for (std::size_t slot = 0; slot < FIELD_SLOTS; ++slot) {
    if (slot != 0 && raw[slot][0] == '\0') break;
    // A line end inside a name is white space in it.
    for (const char* c = raw[slot];; ++c) {
      c = add_word(name, c, slot);
      if (*c == '\0') break;
      if (*c == ',') end_name(name, out, joints, form);
    }
  }
  end_name(name, out, joints, form);
  if (!form.and_separator && !out.cut && !list_cut && out.names > 1) {
    put_last_and(out);
  }
  if (out.cut || list_cut) {
    std::string_view ending = joints.cut;
    if (out.names == 0) ending.remove_prefix(joints.between.size());
    put_piece(out, ending);
  }
  out.lines[out.line][out.length] = '\0';
  authors[out.line + 1][0] = '\0';
  return out.cut;
}

}  // namespace refmill
