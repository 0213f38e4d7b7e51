#include "writer/latex_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/byte_scan.h"
#include "platform/code_page.h"
#include "reader/text.h"
#include "writer/tex_commands.h"
#include "writer/tex_math.h"

namespace refmill {

// The first byte of the size bytes at text that is a zero or of class STOP,
// or size: a block at a time, since nearly all the text of an export is
// plain. With COPY, the blocks looked at are copied to copy (room for size
// bytes) on the way, so that a plain line is copied as it is looked at.
// NO_CLASS finds the zero alone.
constexpr auto NO_CLASS = static_cast<ByteClass>(0);

template <ByteClass STOP, bool COPY = false>
static std::size_t find_stop(const char* text, std::size_t size,
                             char* copy = nullptr) {
  std::size_t i = 0;
  for (; i + SCAN_BLOCK <= size; i += SCAN_BLOCK) {
    unsigned candidates = 0;
    if constexpr (STOP != NO_CLASS) {
      candidates = mark_class_candidates<STOP>(text + i);
    }
    // TEX_SPECIAL takes a zero, a control character, anyway.
    if constexpr (STOP != TEX_SPECIAL) {
      candidates |= marks_of(flag_bytes_equal(text + i, '\0'));
    }
    if constexpr (COPY) std::memcpy(copy + i, text + i, SCAN_BLOCK);
    for (; candidates != 0; candidates &= candidates - 1) {
      std::size_t at =
          i + static_cast<std::size_t>(std::countr_zero(candidates));
      if (is_of_class(text[at], STOP) || text[at] == '\0') return at;
    }
  }
  for (; i < size && text[i] != '\0' && !is_of_class(text[i], STOP); ++i) {
    if constexpr (COPY) copy[i] = text[i];
  }
  return i;
}

// The first byte from text[i] on, below length, that is of class STOP.
template <ByteClass STOP>
static std::size_t find_stop(const char* text, std::size_t i,
                             std::size_t length) {
  return i + find_stop<STOP>(text + i, length - i);
}

// ---------------------------------------------------------------------------
// The field.

// What the scan found at a "$" or a brace, for the writing pass.
enum Mark : unsigned char {
  TEXT_DOLLAR,  // A "$" written as "\$".
  MATH_OPEN,
  MATH_CLOSE,
  PAIRED,    // A brace with its partner.
  UNPAIRED,  // A brace without one.
};

static std::size_t line_length(const LatexField& field, std::size_t line) {
  return static_cast<std::size_t>(field.start[line + 1] - field.start[line]);
}

static Place place_of(const LatexField& field, std::size_t line,
                      std::size_t column) {
  return static_cast<Place>(field.start[line] + column);
}

static void begin_field(LatexField& field, TextForm form) {
  field.line_count = 0;
  field.any_special = false;
  field.form = form;
  field.braces_mended = false;
  field.letters_lost = false;
  field.start[0] = 0;
}

// Adds the text held in the size bytes at text as the field's next line,
// with its length and where its text first needs more than a copy.
static void add_line(LatexField& field, const char* text, std::size_t size) {
  std::size_t line = field.line_count;
  std::size_t room = LATEX_FIELD_BYTES - field.start[line];
  if (size > room) size = room;
  std::size_t first = field.form.latex_safe ? find_stop<TEX_SPECIAL>(text, size)
                      : field.form.utf8     ? find_stop<HIGH_BYTE>(text, size)
                                            : 0;
  std::size_t length = first + strnlen(text + first, size - first);
  field.lines[line] = text;
  field.start[line + 1] = static_cast<Place>(field.start[line] + length);
  field.first_special[line] = static_cast<std::uint16_t>(first);
  field.any_special = field.any_special || first != length;
  field.has_pairing[line] = false;
  field.starts_in_math[line] = false;
  field.line_count = line + 1;
}

// Whether the text between the "$" at column open of line open_line and
// the one at column close of line close_line is good math. A line end
// counts as a space.
static bool is_good_math(const LatexField& field, std::size_t open_line,
                         std::size_t open, std::size_t close_line,
                         std::size_t close) {
  MathCheck check;
  for (std::size_t line = open_line; line <= close_line; ++line) {
    const char* text = field.lines[line];
    std::size_t i = line == open_line ? open + 1 : 0;
    std::size_t end = line == close_line ? close : line_length(field, line);
    if (line != open_line) feed_math(check, MathPart::skip);
    while (i < end && check.good) i += read_math_part(check, text, i, end);
  }
  return is_whole_formula(check);
}

// ---------------------------------------------------------------------------
// The scan.

// Pairs the "$" at column of line with the open one, if any, and marks
// both; a pair is math only when it holds good math.
struct DollarPairing {
  bool open = false;
  std::size_t open_line = 0;
  std::size_t open_column = 0;
};

static void pair_dollar(LatexField& field, DollarPairing& pairing,
                        std::size_t line, std::size_t column) {
  if (!pairing.open) {
    pairing = {true, line, column};
    return;
  }
  bool math =
      is_good_math(field, pairing.open_line, pairing.open_column, line, column);
  field.marks[place_of(field, pairing.open_line, pairing.open_column)] =
      math ? MATH_OPEN : TEXT_DOLLAR;
  field.marks[place_of(field, line, column)] = math ? MATH_CLOSE : TEXT_DOLLAR;
  pairing.open = false;
}

// First pass over a line: where the plain text ends, and the "$" pairs.
static void scan_dollars(LatexField& field, std::size_t line,
                         DollarPairing& pairing) {
  const char* text = field.lines[line];
  std::size_t length = line_length(field, line);
  std::size_t i = field.first_special[line];
  for (i = find_stop<TEX_PAIRING>(text, i, length); i < length;
       i = find_stop<TEX_PAIRING>(text, i, length)) {
    char c = text[i];
    if (c == '\\') {
      ControlSequence control = read_control(text + i, length - i, false);
      if (control.symbol == '{' || control.symbol == '}') {
        field.has_pairing[line] = true;
      }
      i += control.length;
      continue;
    }
    if (c == '$') pair_dollar(field, pairing, line, i);
    field.has_pairing[line] = true;
    ++i;
  }
}

// The braces of one kind that wait for a partner, from bottom up or from
// top down in brace_stack.
struct BraceStack {
  std::size_t size = 0;
  bool from_top = false;
};

static Place& stack_entry(LatexField& field, const BraceStack& stack,
                          std::size_t index) {
  return stack.from_top ? field.brace_stack[LATEX_FIELD_BYTES - 1 - index]
                        : field.brace_stack[index];
}

static void open_brace(LatexField& field, BraceStack& stack, Place place) {
  field.marks[place] = UNPAIRED;
  stack_entry(field, stack, stack.size++) = place;
}

// Pairs a closing brace with the last open one above floor.
static void close_brace(LatexField& field, BraceStack& stack, Place place,
                        std::size_t floor) {
  if (stack.size == floor) {
    field.marks[place] = UNPAIRED;
    field.braces_mended = true;
    return;
  }
  field.marks[stack_entry(field, stack, --stack.size)] = PAIRED;
  field.marks[place] = PAIRED;
}

// Second pass: pairs the braces outside math over the whole field, and the
// "\{" inside each formula apart. The group braces of a formula pair, or it
// would not be one.
static void scan_braces(LatexField& field) {
  BraceStack groups;
  BraceStack literals{0, true};
  std::size_t math_floor = 0;  // Where a formula's "\{" begin in literals.
  bool in_math = false;
  for (std::size_t line = 0; line < field.line_count; ++line) {
    field.starts_in_math[line] = in_math;
    if (!field.has_pairing[line]) continue;
    const char* text = field.lines[line];
    std::size_t length = line_length(field, line);
    // Only "$", braces and backslashes count here.
    for (std::size_t i =
             find_stop<TEX_PAIRING>(text, field.first_special[line], length);
         i < length; i = find_stop<TEX_PAIRING>(text, i, length)) {
      char c = text[i];
      Place place = place_of(field, line, i);
      if (c == '\\') {
        ControlSequence control = read_control(text + i, length - i, false);
        if (control.symbol == '{') open_brace(field, literals, place);
        if (control.symbol == '}') {
          close_brace(field, literals, place, in_math ? math_floor : 0);
        }
        i += control.length;
        continue;
      }
      if (c == '$' && field.marks[place] == MATH_OPEN) {
        in_math = true;
        math_floor = literals.size;
      } else if (c == '$' && field.marks[place] == MATH_CLOSE) {
        in_math = false;
        if (literals.size > math_floor) field.braces_mended = true;
        literals.size = math_floor;
      } else if ((c == '{' || c == '}') && in_math) {
        field.marks[place] = PAIRED;
      } else if (c == '{') {
        open_brace(field, groups, place);
      } else if (c == '}') {
        close_brace(field, groups, place, 0);
      }
      ++i;
    }
  }
  if (groups.size > 0 || literals.size > 0) field.braces_mended = true;
}

// The pairings, for latex_safe. A line that is plain to its end, as nearly
// all are, holds nothing to pair.
static void scan_field(LatexField& field) {
  if (!field.form.latex_safe || !field.any_special) return;
  DollarPairing pairing;
  bool any_pairing = false;
  for (std::size_t line = 0; line < field.line_count; ++line) {
    if (field.first_special[line] == line_length(field, line)) continue;
    scan_dollars(field, line, pairing);
    any_pairing = any_pairing || field.has_pairing[line];
  }
  if (pairing.open) {
    field.marks[place_of(field, pairing.open_line, pairing.open_column)] =
        TEXT_DOLLAR;
  }
  if (any_pairing) scan_braces(field);
}

void scan_latex_field(LatexField& field, const char (*slots)[SLOT_WIDTH],
                      std::size_t slot_count, TextForm form) {
  begin_field(field, form);
  if (slot_count > LONG_FIELD_SLOTS) slot_count = LONG_FIELD_SLOTS;
  for (std::size_t i = 0; i < slot_count; ++i) {
    if (i > 0 && slots[i][0] == '\0') break;
    add_line(field, slots[i], SLOT_WIDTH);
  }
  scan_field(field);
}

void scan_latex_text(LatexField& field, const char* text, std::size_t size,
                     TextForm form) {
  begin_field(field, form);
  add_line(field, text, size);
  scan_field(field);
}

std::size_t copy_plain_line(const char* text, std::size_t size, TextForm form,
                            char* out) {
  std::size_t first = form.latex_safe
                          ? find_stop<TEX_SPECIAL, true>(text, size, out)
                      : form.utf8 ? find_stop<HIGH_BYTE, true>(text, size, out)
                                  : find_stop<NO_CLASS, true>(text, size, out);
  return first == size || text[first] == '\0' ? first : NOT_PLAIN;
}

bool latex_line_is_plain(const LatexField& field, std::size_t line) {
  return field.first_special[line] == line_length(field, line) &&
         !field.starts_in_math[line];
}

std::size_t latex_line_room(const LatexField& field, std::size_t line) {
  return latex_text_room(line_length(field, line));
}

// ---------------------------------------------------------------------------
// The writing pass.

template <std::size_t N>
static char* put_literal(char* out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

static char* put_bytes(char* out, const char* text, std::size_t length) {
  std::memcpy(out, text, length);
  return out + length;
}

static char* put_form(char* out, const char* form) {
  return put_bytes(out, form, std::strlen(form));
}

// A control character: a line end or a page break is a space to TeX's
// eyes, anything else it refuses.
static char control_character_form(char c) {
  return c == '\n' || c == '\r' || c == '\v' || c == '\f' ? ' ' : '?';
}

// The letter at text[i] outside math.
static char* put_text_letter(LatexField& field, char* out, const char* text,
                             std::size_t i, std::size_t length,
                             std::size_t& taken) {
  Letter letter = decode_letter(text + i, length - i);
  taken = letter.length;
  LatexLetter latex = latex_letter(letter.code);
  if (latex.kind == LatexKind::text && !latex.approximate &&
      !latex.command_only && field.form.utf8) {
    if (letter.length > 1) return put_bytes(out, text + i, letter.length);
    return out + put_utf8(letter.code, out);
  }
  if (latex.kind == LatexKind::none) field.letters_lost = true;
  if (latex.kind != LatexKind::math) return put_form(out, latex.form);
  out = put_literal(out, "{$");
  out = put_form(out, latex.form);
  return put_literal(out, "$}");
}

// The letter at text[i] inside math: a form that is a bare superscript is
// braced, so that it never meets a script of the text; one that ends in a
// command name is parted from a letter that may follow.
static char* put_math_letter(char* out, const char* text, std::size_t i,
                             std::size_t length, std::size_t& taken) {
  Letter letter = decode_letter(text + i, length - i);
  taken = letter.length;
  LatexLetter latex = latex_letter(letter.code);
  if (latex.kind != LatexKind::math) return put_literal(out, "?");
  if (latex.form[0] == '^') {
    *out++ = '{';
    out = put_form(out, latex.form);
    *out++ = '}';
    return out;
  }
  out = put_form(out, latex.form);
  if (is_ascii_letter(out[-1]) && latex.form[0] == '\\') *out++ = ' ';
  return out;
}

// The brace "\{" or "\}" at place inside or outside math.
static char* put_literal_brace(LatexField& field, char* out, char symbol,
                               Place place, bool in_math) {
  if (field.marks[place] == PAIRED) {
    *out++ = '\\';
    *out++ = symbol;
    return out;
  }
  if (in_math) {
    return symbol == '{' ? put_literal(out, "\\lbrace ")
                         : put_literal(out, "\\rbrace ");
  }
  return symbol == '{' ? put_literal(out, "\\textbraceleft{}")
                       : put_literal(out, "\\textbraceright{}");
}

// Writes the formula part at text[i] of line; returns where it ends.
// Everything in a formula has passed the check, so most of it is copied.
static char* put_math_part(LatexField& field, char* out, std::size_t line,
                           std::size_t i, std::size_t& taken) {
  const char* text = field.lines[line];
  std::size_t length = line_length(field, line);
  char c = text[i];
  taken = 1;
  if (c == '&' || c == '%' || c == '#') {
    *out++ = '\\';
    *out++ = c;
    return out;
  }
  if (c == '\\') {
    ControlSequence control = read_control(text + i, length - i);
    taken = control.length;
    if (control.symbol == '{' || control.symbol == '}') {
      return put_literal_brace(field, out, control.symbol,
                               place_of(field, line, i), true);
    }
    return put_bytes(out, text + i, control.length);
  }
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x80) return put_math_letter(out, text, i, length, taken);
  if ((byte < ' ' && c != '\t') || byte == 0x7F) {
    *out++ = control_character_form(c);
    return out;
  }
  *out++ = c;
  return out;
}

// Whether the argument a text command wants follows text[i]: a brace
// with its partner, or a letter or digit, after spaces.
static bool has_text_argument(const LatexField& field, std::size_t line,
                              std::size_t i) {
  const char* text = field.lines[line];
  std::size_t length = line_length(field, line);
  while (i < length && text[i] == ' ') ++i;
  if (i == length) return false;
  if (text[i] == '{') return field.marks[place_of(field, line, i)] == PAIRED;
  return is_ascii_alnum(text[i]);
}

// Whether text[i] is "\i" or "\j", the dotless letters an accent takes.
static bool is_dotless_letter(const char* text, std::size_t i,
                              std::size_t length) {
  return i + 2 <= length && text[i] == '\\' &&
         (text[i + 1] == 'i' || text[i + 1] == 'j') &&
         (i + 2 == length || !is_ascii_letter(text[i + 2]));
}

// Whether an accent has its letter at text[i]: a letter, "\i" or "\j",
// or a group of its own holding one of those, two letters (\t{oo}) or
// nothing (\^{}). Anything else an accent refuses, or places badly.
static bool has_accent_letter(const LatexField& field, std::size_t line,
                              std::size_t i) {
  const char* text = field.lines[line];
  std::size_t length = line_length(field, line);
  if (i == length) return false;
  if (is_ascii_letter(text[i])) return true;
  if (is_dotless_letter(text, i, length)) return true;
  if (text[i] != '{' || field.marks[place_of(field, line, i)] != PAIRED)
    return false;
  std::size_t j = i + 1;
  if (is_dotless_letter(text, j, length)) {
    j += 2;
  } else {
    while (j < length && j < i + 3 && is_ascii_letter(text[j])) ++j;
  }
  return j < length && text[j] == '}';
}

// The control sequence at text[i] outside math.
static char* put_text_control(LatexField& field, char* out, std::size_t line,
                              std::size_t i, std::size_t& taken) {
  const char* text = field.lines[line];
  std::size_t length = line_length(field, line);
  ControlSequence control = read_control(text + i, length - i);
  const Command* command = control.command;
  char symbol = control.symbol;
  taken = control.length;
  if (command != nullptr && command->text == InText::wrap) {
    std::size_t end = math_command_end(text, i, length);
    if (end != 0) {
      out = put_literal(out, "{$");
      for (std::size_t j = i; j < end; j += taken) {
        out = put_math_part(field, out, line, j, taken);
      }
      taken = end - i;
      return put_literal(out, "$}");
    }
  }
  bool keep = command != nullptr && command->text == InText::keep &&
              (command->args == 0 || has_text_argument(field, line, i + taken));
  if (command != nullptr && command->text == InText::accent) {
    std::size_t letter = i + taken;
    while (letter < length && text[letter] == ' ') ++letter;
    keep = has_accent_letter(field, line, letter);
  }
  if (symbol == ' ' || symbol == ',') {
    // Braced: bibtex drops the space of a "\ " that ends a field, which
    // leaves "\}", and takes the comma of "\," in a name list for one
    // between names.
    *out++ = '{';
    out = put_bytes(out, text + i, taken);
    *out++ = '}';
    return out;
  }
  if (keep || is_text_symbol(symbol) ||
      (is_accent_symbol(symbol) && has_accent_letter(field, line, i + 2))) {
    return put_bytes(out, text + i, taken);
  }
  if (symbol == '{' || symbol == '}') {
    return put_literal_brace(field, out, symbol, place_of(field, line, i),
                             false);
  }
  out = put_literal(out, "\\textbackslash{}");
  if (symbol == '\\') return put_literal(out, "\\textbackslash{}");
  // The name of an unknown command is letters, written as they are; the
  // character of any other control symbol is written as it would be alone.
  if (symbol != '\0') taken = 1;
  return put_bytes(out, text + i + 1, taken - 1);
}

// One byte outside math that is not plain, at text[i]: a special
// character, a "$", a brace, a backslash or a letter beyond ASCII.
static char* put_text_special(LatexField& field, char* out, std::size_t line,
                              std::size_t i, std::size_t& taken,
                              bool& in_math) {
  const char* text = field.lines[line];
  std::size_t length = line_length(field, line);
  char c = text[i];
  taken = 1;
  switch (c) {
    case '&':
    case '%':
    case '#':
    case '_':
      *out++ = '\\';
      *out++ = c;
      return out;
    case '^':
      return put_literal(out, "\\^{}");
    case '<':
      return put_literal(out, "\\textless{}");
    case '>':
      return put_literal(out, "\\textgreater{}");
    case '|':
      return put_literal(out, "\\textbar{}");
    case '$':
      if (field.marks[place_of(field, line, i)] == MATH_OPEN) {
        in_math = true;
        return put_literal(out, "{$");
      }
      return put_literal(out, "\\$");
    case '{':
    case '}':
      if (field.marks[place_of(field, line, i)] == PAIRED) {
        *out++ = c;
        return out;
      }
      return c == '{' ? put_literal(out, "\\textbraceleft{}")
                      : put_literal(out, "\\textbraceright{}");
    case '\\':
      return put_text_control(field, out, line, i, taken);
    default:
      break;
  }
  if (static_cast<unsigned char>(c) >= 0x80) {
    return put_text_letter(field, out, text, i, length, taken);
  }
  *out++ = control_character_form(c);
  return out;
}

static char* put_safe_line(LatexField& field, std::size_t line, char* out) {
  const char* text = field.lines[line];
  std::size_t length = line_length(field, line);
  bool in_math = field.starts_in_math[line];
  std::size_t i = 0;
  if (!in_math) {
    i = field.first_special[line];
    out = put_bytes(out, text, i);
  }
  while (i < length) {
    std::size_t taken = 0;
    if (in_math) {
      if (text[i] == '$') {
        out = put_literal(out, "$}");
        in_math = false;
        ++i;
        continue;
      }
      out = put_math_part(field, out, line, i, taken);
      i += taken;
      continue;
    }
    std::size_t run_end = find_stop<TEX_SPECIAL>(text, i, length);
    out = put_bytes(out, text + i, run_end - i);
    i = run_end;
    if (i == length) break;
    out = put_text_special(field, out, line, i, taken, in_math);
    i += taken;
  }
  return out;
}

static char* put_utf8_line(LatexField& field, std::size_t line, char* out) {
  const char* text = field.lines[line];
  std::size_t length = line_length(field, line);
  std::size_t i = field.first_special[line];
  out = put_bytes(out, text, i);
  while (i < length) {
    std::size_t run_end = find_stop<HIGH_BYTE>(text, i, length);
    out = put_bytes(out, text + i, run_end - i);
    i = run_end;
    if (i == length) break;
    Letter letter = decode_letter(text + i, length - i);
    if (letter.length > 1) {
      out = put_bytes(out, text + i, letter.length);
    } else {
      out += put_utf8(letter.code, out);
    }
    i += letter.length;
  }
  return out;
}

char* put_latex_line(LatexField& field, std::size_t line, char* out) {
  if (line >= field.line_count) return out;
  if (field.form.latex_safe) return put_safe_line(field, line, out);
  if (field.form.utf8) return put_utf8_line(field, line, out);
  return put_bytes(out, field.lines[line], line_length(field, line));
}

}  // namespace refmill
