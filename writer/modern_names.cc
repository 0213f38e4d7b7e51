#include "writer/modern_names.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/byte_scan.h"
#include "platform/code_page.h"
#include "platform/letter_case.h"
#include "reader/text.h"

namespace refmill {

// Compares the word with a lower-case ASCII word, ignoring the case of the
// word's ASCII letters.
static bool is_word_ignoring_case(const char* word, std::size_t length,
                                  std::string_view lower) {
  if (length != lower.size()) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (ascii_lower(word[i]) != lower[i]) return false;
  }
  return true;
}

bool is_listed_body_word(const char* word, std::size_t length) {
  for (std::string_view body : BODY_WORDS) {
    if (is_word_ignoring_case(word, length, body)) return true;
  }
  return false;
}

// Letters of ASCII, nearly all initials, are told apart without a call.
static bool is_initials(const char* word, std::size_t length) {
  bool capital = false;
  for (std::size_t i = 0; i < length;) {
    if (word[i] == '-' || word[i] == '.') {
      ++i;
      continue;
    }
    if (static_cast<unsigned char>(word[i]) < 0x80) {
      if (!is_ascii_capital(word[i])) return false;
      capital = true;
      ++i;
      continue;
    }
    Letter letter = decode_letter(word + i, length - i);
    if (!is_capital_letter(letter.code)) return false;
    capital = true;
    i += letter.length;
  }
  return capital;
}

// What parts the words of a name: any white space, or, in a name gathered
// from the export lines, the one space that stands for it.
enum class Gaps { white, single_spaces };

template <Gaps GAPS>
static bool is_gap(char c) {
  if constexpr (GAPS == Gaps::single_spaces) return c == ' ';
  return is_white(c);
}

// The length of the word at text, which ends at a gap or at end.
template <Gaps GAPS>
static std::size_t word_length(const char* text, const char* end) {
  const char* c = text;
  while (c != end && !is_gap<GAPS>(*c)) ++c;
  return static_cast<std::size_t>(c - text);
}

// The marks of the gaps among the SCAN_BLOCK bytes at block.
template <Gaps GAPS>
static unsigned mark_gaps(const char* block) {
  if constexpr (GAPS == Gaps::single_spaces) {
    return marks_of(flag_bytes_equal(block, ' '));
  }
  return marks_of(flag_bytes_equal(block, ' ') |
                  flag_bytes_between(block, '\t', '\r'));
}

template <Gaps GAPS>
static bool is_corporate(const char* name, std::size_t length) {
  // Nearly every name fits in a block: its words are found from the marks
  // of its bytes, and initials of ASCII by them too.
  if (length <= SCAN_BLOCK) {
    char block[SCAN_BLOCK] = {};
    std::memcpy(block, name, length);
    unsigned gaps = mark_gaps<GAPS>(block) | ~0u << length;
    unsigned capitals = marks_of(flag_bytes_between(block, 'A', 'Z'));
    unsigned others = ~(capitals | marks_of(flag_bytes_equal(block, '-', '.')));
    bool first = true;
    for (unsigned words = ~gaps; words != 0;) {
      auto start = static_cast<unsigned>(std::countr_zero(words));
      auto word = static_cast<unsigned>(std::countr_zero(gaps >> start));
      unsigned bits = ((1u << word) - 1) << start;
      if (first && ((bits & others) != 0 || (bits & capitals) == 0) &&
          !is_initials(block + start, word)) {
        return true;
      }
      if (is_body_word(block + start, word)) return true;
      first = false;
      words &= ~bits;
    }
    return false;
  }
  const char* end = name + length;
  bool first = true;
  for (const char* c = name; c != end;) {
    if (is_gap<GAPS>(*c)) {
      ++c;
      continue;
    }
    std::size_t word = word_length<GAPS>(c, end);
    if (first && !is_initials(c, word)) return true;
    if (is_body_word(c, word)) return true;
    first = false;
    c += word;
  }
  return false;
}

bool is_corporate_name(const char* name, std::size_t length) {
  return is_corporate<Gaps::white>(name, length);
}

// The most one byte of a name can become: a capital of code page 850 as its
// command, a dot and a space.
constexpr std::size_t NAME_GROWTH = LATEX_FORM_MAX + 2;
// A formatted name: every byte grown, a pair of braces, the ", " of the
// initials and of a suffix, and the dot a suffix may gain.
constexpr std::size_t FORMATTED_NAME_SIZE = NAME_GROWTH * SLOT_WIDTH + 7;

static char* put_bytes(char* out, const char* bytes, std::size_t length) {
  std::memcpy(out, bytes, length);
  return out + length;
}

static char* put_bytes(char* out, std::string_view bytes) {
  return put_bytes(out, bytes.data(), bytes.size());
}

// Writes the initials word, dotted and spaced as form says, to out and
// returns the end. Dots of the export are dropped and made anew; hyphens
// join the initials around them, so a hyphen first or last is dropped.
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
    std::size_t letter_length = 1;
    const char* command = nullptr;
    if (static_cast<unsigned char>(word[i]) >= 0x80) {
      Letter letter = decode_letter(word + i, length - i);
      letter_length = letter.length;
      LatexLetter latex = latex_letter(letter.code);
      if (form.command_initials && latex.kind == LatexKind::text) {
        command = latex.form;
      }
    }
    if (command != nullptr) {
      out = put_bytes(out, command, std::strlen(command));
      i += letter_length;
    } else {
      for (std::size_t end = i + letter_length; i != end; ++i) *out++ = word[i];
    }
    if (form.dot_initials) *out++ = '.';
    any = true;
    hyphen = false;
  }
  return out;
}

// The case of a word as BibTeX tells it, by its first letter: the bytes
// before it that are no letters do not count.
enum class WordCase { none, small, capital };

static WordCase word_case(const char* word, std::size_t length) {
  for (std::size_t i = 0; i < length;) {
    if (static_cast<unsigned char>(word[i]) < 0x80) {
      if (is_ascii_capital(word[i])) return WordCase::capital;
      if (is_ascii_letter(word[i])) return WordCase::small;
      ++i;
      continue;
    }
    Letter letter = decode_letter(word + i, length - i);
    if (is_capital_letter(letter.code)) return WordCase::capital;
    if (is_small_letter(letter.code)) return WordCase::small;
    i += letter.length;
  }
  return WordCase::none;
}

// The form a suffix of a name is written in, or an empty view when the
// word is none: Jr, Sr, II, III, IV or V in any case, a dot after it or not.
static std::string_view suffix_form(const char* word, std::size_t length) {
  if (length > 1 && word[length - 1] == '.') --length;
  static constexpr struct {
    std::string_view lower;
    std::string_view written;
  } SUFFIXES[] = {{"jr", "Jr."},  {"sr", "Sr."}, {"ii", "II"},
                  {"iii", "III"}, {"iv", "IV"},  {"v", "V"}};
  for (const auto& suffix : SUFFIXES) {
    if (is_word_ignoring_case(word, length, suffix.lower)) {
      return suffix.written;
    }
  }
  return {};
}

// True when BibTeX would not take the surname (single spaces between its
// words) whole as the family part of "Surname, Initials": a word of small
// letters after one of capitals makes the words before it a prefix
// ("Sanchez de la Sierra"), a word "and" splits the list, and a brace or a
// comma would end or split the part.
static bool needs_braces(const char* surname, std::size_t length) {
  const char* end = surname + length;
  bool capital = false;
  for (const char* c = surname; c < end;) {
    std::size_t word = word_length<Gaps::single_spaces>(c, end);
    WordCase form = word_case(c, word);
    if ((capital && form == WordCase::small) ||
        is_word_ignoring_case(c, word, "and")) {
      return true;
    }
    capital = capital || form == WordCase::capital;
    c += word + 1;
  }
  for (const char* c = surname; c != end; ++c) {
    if (*c == '{' || *c == '}' || *c == ',') return true;
  }
  return false;
}

// Writes a person's name (one space between words, none around it, the
// initials first) to out: "Surname, Suffix, Initials" for BibTeX when
// surname_first, else "Initials Surname Suffix". The surname is every word
// after the initials, less a suffix last when a word is left before it;
// initials alone stand as the export has them, as a surname.
static char* put_person(const char* name, std::size_t length, NameForm form,
                        char* out) {
  std::size_t initials = word_length<Gaps::single_spaces>(name, name + length);
  if (initials == length) return put_bytes(out, name, length);
  const char* surname = name + initials + 1;
  std::size_t surname_length = length - initials - 1;
  std::string_view suffix;
  for (std::size_t i = surname_length; i-- > 0;) {
    if (surname[i] != ' ') continue;
    suffix = suffix_form(surname + i + 1, surname_length - i - 1);
    if (!suffix.empty()) surname_length = i;
    break;
  }
  if (!form.surname_first) {
    out = put_initials(name, initials, form, out);
    *out++ = ' ';
    out = put_bytes(out, surname, surname_length);
    if (suffix.empty()) return out;
    *out++ = ' ';
    return put_bytes(out, suffix);
  }
  bool braces = needs_braces(surname, surname_length);
  if (braces) *out++ = '{';
  out = put_bytes(out, surname, surname_length);
  if (braces) *out++ = '}';
  if (!suffix.empty()) {
    out = put_bytes(out, ", ");
    out = put_bytes(out, suffix);
  }
  out = put_bytes(out, ", ");
  return put_initials(name, initials, form, out);
}

// Writes the name (one space between words, none around it) in its modern
// form to out, which has FORMATTED_NAME_SIZE bytes, and returns its length.
static std::size_t format_name(const char* name, std::size_t length,
                               NameForm form, char* out) {
  char* start = out;
  if (is_corporate<Gaps::single_spaces>(name, length)) {
    *out++ = '{';
    out = put_bytes(out, name, length);
    *out++ = '}';
  } else {
    out = put_person(name, length, form, out);
  }
  return static_cast<std::size_t>(out - start);
}

// The pieces that join the names in one form.
struct Joints {
  std::string_view between;   // Two names on one line.
  std::string_view line_end;  // After the last name of a line.
  std::string_view cut;       // After the last name of a cut list.
  std::string_view cut_only;  // A cut list of which no name is left.
};

static constexpr Joints AND_JOINTS = {" and ", " and", " and others", "others"};
static constexpr Joints COMMA_JOINTS = {", ", ",", ", et al.", "et al."};

// The output lines as they are built, in a field of their own: a name can
// grow past the bytes it took in its slot, and the lines can move up.
struct NameLines {
  char (*lines)[SLOT_WIDTH];  // The field written, not the one read.
  std::size_t line = 0;       // The line being written.
  std::size_t length = 0;     // Its length so far.
  std::size_t names = 0;      // Names written.
  std::size_t last_slot = 0;  // The export line of the last name written.
  bool cut = false;           // Names were left out.
  // Where the joint before the last name starts, and whether it was the
  // one between two names on a line.
  std::size_t joint_line = 0;
  std::size_t joint_at = 0;
  bool joint_between = false;
};

// Lines that the names may fill: the field keeps an empty slot at its end.
constexpr std::size_t NAME_LINES = FIELD_SLOTS - 1;

static void put_piece(NameLines& out, std::string_view piece) {
  std::memcpy(out.lines[out.line] + out.length, piece.data(), piece.size());
  out.length += piece.size();
}

// True when length bytes fit on a line that must keep room for the ending
// of a cut list after them.
static bool fits(std::size_t length, const Joints& joints) {
  return length + joints.cut.size() <= SLOT_WIDTH - 1;
}

// Puts a formatted name on the line it belongs to: after the last name on
// the same line when the export had them on one line and it fits, else on a
// new line while one is left, else wherever it fits; otherwise it and every
// later name are left out. Every line keeps room for the ending of a cut
// list, so a separator or that ending always fits after its last name.
static void place_name(NameLines& out, const char* name, std::size_t length,
                       std::size_t slot, const Joints& joints) {
  if (out.names == 0) {
    if (!fits(length, joints)) {
      out.cut = true;
      return;
    }
    put_piece(out, {name, length});
  } else {
    bool same_line = slot == out.last_slot;
    bool fits_here = fits(out.length + joints.between.size() + length, joints);
    bool line_left = out.line + 1 < NAME_LINES && fits(length, joints);
    out.joint_line = out.line;
    out.joint_at = out.length;
    out.joint_between = fits_here && (same_line || !line_left);
    if (out.joint_between) {
      put_piece(out, joints.between);
    } else if (line_left) {
      put_piece(out, joints.line_end);
      out.lines[out.line][out.length] = '\0';
      ++out.line;
      out.length = 0;
    } else {
      out.cut = true;
      return;
    }
    put_piece(out, {name, length});
  }
  ++out.names;
  out.last_slot = slot;
}

// Makes the joint before the last name of a whole list of commas read
// "and": " and " after one name, ", and " after several. Every line kept
// room for ", et al." after its last name, which is more than the joint
// grows.
static void put_last_and(NameLines& out) {
  std::string_view joint = out.names == 2 ? " and" : ", and";
  std::string_view old_joint = COMMA_JOINTS.line_end;
  if (out.joint_between) {
    joint = out.names == 2 ? " and " : ", and ";
    old_joint = COMMA_JOINTS.between;
  }
  char* line = out.lines[out.joint_line];
  std::size_t length =
      out.joint_line == out.line ? out.length : std::strlen(line);
  std::size_t tail = out.joint_at + old_joint.size();
  std::size_t grown = joint.size() - old_joint.size();
  std::memmove(line + tail + grown, line + tail, length - tail);
  std::memcpy(line + out.joint_at, joint.data(), joint.size());
  if (out.joint_line == out.line) {
    out.length += grown;
  } else {
    line[length + grown] = '\0';
  }
}

// A name as it is gathered from the export lines.
struct RawName {
  char text[SLOT_WIDTH];
  std::size_t length = 0;
  std::size_t slot = 0;   // The export line it starts on.
  bool space = false;     // White space stands before the next byte.
  bool overlong = false;  // Bytes past the buffer were lost.
};

// Adds a run of length bytes whose white space is single spaces between
// other bytes, after a space when one is due. A space first counts as one
// before the run.
static void add_run(RawName& name, const char* bytes, std::size_t length,
                    std::size_t slot) {
  if (length != 0 && bytes[0] == ' ') {
    name.space = name.length != 0;
    ++bytes;
    --length;
  }
  if (length == 0) return;
  if (name.length == 0) name.slot = slot;
  std::size_t needed = (name.space ? 1 : 0) + length;
  if (name.length + needed > sizeof name.text) {
    name.overlong = true;
    return;
  }
  if (name.space) name.text[name.length++] = ' ';
  std::memcpy(name.text + name.length, bytes, length);
  name.length += length;
  name.space = false;
}

static void add_byte(RawName& name, char c, std::size_t slot) {
  if (is_white(c)) {
    name.space = name.length != 0;
    return;
  }
  add_run(name, &c, 1, slot);
}

// Formats and places the gathered name, then empties it.
static void end_name(RawName& name, NameLines& out, const Joints& joints,
                     NameForm form) {
  if (name.length != 0 && !out.cut) {
    if (name.overlong) {
      out.cut = true;
    } else {
      char formatted[FORMATTED_NAME_SIZE];
      std::size_t length = format_name(name.text, name.length, form, formatted);
      place_name(out, formatted, length, name.slot, joints);
    }
  }
  name.length = 0;
  name.space = false;
  name.overlong = false;
}

// The first byte of the slot from line[i] on that may end a run of a
// name's bytes: a comma, a control character (white space among them) or
// the zero that ends the line, and a space that is not one alone between
// two other bytes; SLOT_WIDTH when the slot holds none. A space may stand
// first in a run. Most names are one run, which is copied whole.
static std::size_t find_name_stop(const char* line, std::size_t i) {
  for (; i + SCAN_BLOCK <= SLOT_WIDTH; i += SCAN_BLOCK) {
    const char* block = line + i;
    unsigned stops =
        marks_of(flag_bytes_below(block, ' ') | flag_bytes_equal(block, ','));
    unsigned spaces = marks_of(flag_bytes_equal(block, ' '));
    // A space before a stop or a space ends the run; so does the last
    // byte's, whose next byte is not looked at here.
    unsigned ending_spaces =
        spaces & (((stops | spaces) >> 1) | (1u << (SCAN_BLOCK - 1)));
    unsigned marks = stops | ending_spaces;
    if (marks != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(marks));
    }
  }
  for (; i < SLOT_WIDTH; ++i) {
    auto byte = static_cast<unsigned char>(line[i]);
    if (byte <= ' ' || byte == ',') break;
  }
  return i;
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
    const char* line = raw[slot];
    for (std::size_t i = 0;;) {
      std::size_t stop = find_name_stop(line, i);
      add_run(name, line + i, stop - i, slot);
      if (stop == SLOT_WIDTH || line[stop] == '\0') break;
      if (line[stop] == ',') {
        end_name(name, out, joints, form);
      } else {
        add_byte(name, line[stop], slot);
      }
      i = stop + 1;
    }
    // A name that runs on to the next line is one name: the line end is
    // white space inside it.
    name.space = name.length != 0;
  }
  end_name(name, out, joints, form);
  if (!form.and_separator && !out.cut && !list_cut && out.names > 1) {
    put_last_and(out);
  }
  if (out.cut || list_cut) {
    put_piece(out, out.names != 0 ? joints.cut : joints.cut_only);
  }
  out.lines[out.line][out.length] = '\0';
  authors[out.line + 1][0] = '\0';
  return out.cut;
}

}  // namespace refmill
