#include "writer/latex_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "platform/byte_scan.h"
#include "reader/text.h"
#include "writer/tex_commands.h"
#include "writer/tex_math.h"

namespace refmill {

// The first byte of text[from] to text[size] that is a zero or of class
// STOP, or size: a block at a time, since nearly all text is plain. With
// COPY, the bytes looked at are copied to copy on the way.
template <ByteClass STOP, bool COPY = false>
static std::size_t find_stop(const char* text, std::size_t from,
                             std::size_t size, char* copy = nullptr) {
  std::size_t i = from;
  for (; i + SCAN_BLOCK <= size; i += SCAN_BLOCK) {
    unsigned candidates = mark_class_candidates<STOP>(text + i);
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

// The first byte of text[from] to text[size] that the form does not copy
// as it stands; with COPY, the bytes before it are copied to copy. With
// neither form, no class: the zero alone ends the line.
template <bool COPY = false>
static std::size_t find_special(TextForm form, const char* text,
                                std::size_t from, std::size_t size,
                                char* copy = nullptr) {
  return form.latex_safe ? find_stop<TEX_SPECIAL, COPY>(text, from, size, copy)
         : form.utf8     ? find_stop<HIGH_BYTE, COPY>(text, from, size, copy)
                         : find_stop<ByteClass{}, COPY>(text, from, size, copy);
}

// The braces of one kind that wait for a partner, at one end of the field's
// brace stack: each takes a byte of the field, so the ends never meet.
struct BraceStack {
  Place* const bottom;
  std::ptrdiff_t step;  // 1 up from the first entry, -1 down from the last.
  Place* top = bottom;
};

static void open_brace(LatexField& field, BraceStack& stack, Place place) {
  field.paired[place] = false;
  *stack.top = place;
  stack.top += stack.step;
}

// Pairs a closing brace with the last open one above floor.
static void close_brace(LatexField& field, BraceStack& stack, Place place,
                        const Place* floor) {
  field.paired[place] = stack.top != floor;
  if (stack.top == floor) {
    field.braces_mended = true;
  } else {
    stack.top -= stack.step;
    field.paired[*stack.top] = true;
  }
}

// Pairs the "$" signs from left to right over the whole field, and the
// braces outside math; the "\{" inside each formula pair apart. The group
// braces of a formula pair, or it would not be one.
static void scan_pairing(LatexField& field) {
  BraceStack groups{field.brace_stack, 1};
  BraceStack literals{field.brace_stack + LATEX_FIELD_BYTES - 1, -1};
  Place* math_floor = literals.top;  // Where a formula's "\{" begin.
  bool open = false;                 // A "$" waits for its partner.
  bool in_math = false;
  for (std::size_t line = 0; line < field.line_count; ++line) {
    field.starts_in_math[line] = in_math;
    const char* text = field.lines[line].data();
    std::size_t length = field.lines[line].size();
    std::size_t i = field.first_special[line];
    while ((i = find_stop<TEX_PAIRING>(text, i, length)) < length) {
      bool escaped = text[i] == '\\';
      ControlSequence control = escaped
                                    ? read_control(text + i, length - i, false)
                                    : ControlSequence{1, nullptr, text[i]};
      Place place = field.start[line] + static_cast<Place>(i);
      i += control.length;
      char c = control.symbol;
      if (!is_one_of(c, escaped ? "{}" : "${}")) continue;
      if (escaped && c == '{') {
        open_brace(field, literals, place);
      } else if (escaped) {
        close_brace(field, literals, place,
                    in_math ? math_floor : literals.bottom);
      } else if (c == '$' && !open) {
        open = true;
        in_math =
            is_good_math({field.lines + line, field.line_count - line}, i);
        field.paired[place] = in_math;
        math_floor = literals.top;
      } else if (c == '$') {
        open = false;
        field.paired[place] = in_math;
        if (in_math && literals.top != math_floor) field.braces_mended = true;
        if (in_math) literals.top = math_floor;
        in_math = false;
      } else if (in_math) {
        field.paired[place] = true;
      } else if (c == '{') {
        open_brace(field, groups, place);
      } else {
        close_brace(field, groups, place, groups.bottom);
      }
    }
  }
  if (groups.top != groups.bottom || literals.top != literals.bottom) {
    field.braces_mended = true;
  }
}

// Scans count lines of width bytes, up to an empty one after the first.
static void scan(LatexField& field, const char* text, std::size_t width,
                 std::size_t count, TextForm form) {
  field.line_count = 0;
  field.form = form;
  field.braces_mended = false;
  field.letters_lost = false;
  field.start[0] = 0;
  for (std::size_t line = 0; line < count; ++line, text += width) {
    if (line > 0 && text[0] == '\0') break;
    std::size_t size = std::min(width, LATEX_FIELD_BYTES - field.start[line]);
    std::size_t first = find_special(form, text, 0, size);
    std::size_t length = first + strnlen(text + first, size - first);
    field.lines[line] = {text, length};
    field.start[line + 1] = static_cast<Place>(field.start[line] + length);
    field.first_special[line] = static_cast<std::uint16_t>(first);
    field.starts_in_math[line] = false;
    field.line_count = line + 1;
  }
  if (form.latex_safe) scan_pairing(field);
}

void scan_latex_field(LatexField& field, const char (*slots)[SLOT_WIDTH],
                      std::size_t slot_count, TextForm form) {
  scan(field, slots[0], SLOT_WIDTH, std::min(slot_count, LONG_FIELD_SLOTS),
       form);
}

void scan_latex_text(LatexField& field, const char* text, std::size_t size,
                     TextForm form) {
  scan(field, text, size, 1, form);
}

std::size_t copy_plain_line(const char* text, std::size_t size, TextForm form,
                            char* out) {
  std::size_t first = find_special<true>(form, text, 0, size, out);
  return first == size || text[first] == '\0' ? first : NOT_PLAIN;
}

// Writes the texts to out, one after another, and returns their end.
template <typename... Texts>
static char* put(char* out, const Texts&... texts) {
  auto put_one = [&out](std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    out += text.size();
  };
  (put_one(texts), ...);
  return out;
}

// text.substr(i, count) without its range check.
static std::string_view bytes(std::string_view text, std::size_t i,
                              std::size_t count) {
  return {text.data() + i, count};
}

// A line being written, and the marks of the scan from its first byte on.
struct Line {
  LatexField& field;
  std::string_view text;
  const bool* paired;
};

// The brace, "{" or "\{", of count bytes at text[i]: as it stands when it
// has its partner, else as a command that prints it.
static char* put_brace(const Line& line, char* out, std::size_t i,
                       std::size_t count, bool in_math) {
  char brace = line.text[i + count - 1];
  if (line.paired[i]) return put(out, bytes(line.text, i, count));
  if (in_math) return put(out, brace == '{' ? "\\lbrace " : "\\rbrace ");
  return put(out, brace == '{' ? "\\textbraceleft{}" : "\\textbraceright{}");
}

// The letter at text[i]. Inside math, a form that is a bare superscript is
// braced, so that it never meets a script of the text, and one that ends
// in a command name is parted from a letter that may follow.
static char* put_letter(Line& line, char* out, std::size_t i,
                        std::size_t& taken, bool in_math) {
  Letter letter = decode_letter(&line.text[i], line.text.size() - i);
  TextForm form = line.field.form;
  taken = letter.length;
  if (!form.latex_safe) return out + put_utf8(letter.code, out);
  LatexLetter latex = latex_letter(letter.code);
  std::string_view latex_form = latex.form;
  if (in_math && latex.kind != LatexKind::math) return put(out, "?");
  if (in_math && latex_form[0] == '^') return put(out, "{", latex_form, "}");
  if (in_math) {
    out = put(out, latex_form);
    if (latex_form[0] == '\\' && is_ascii_letter(out[-1])) *out++ = ' ';
    return out;
  }
  if (form.utf8 && latex.kind == LatexKind::text && !latex.approximate &&
      !latex.command_only) {
    return out + put_utf8(letter.code, out);
  }
  if (latex.kind == LatexKind::none) line.field.letters_lost = true;
  if (latex.kind != LatexKind::math) return put(out, latex_form);
  return put(out, "{$", latex_form, "$}");
}

// Whether an accent has its letter at text[i]: a letter, "\i" or "\j", or a
// group of its own holding one of those, two letters (\t{oo}) or nothing
// (\^{}). Anything else an accent refuses, or places badly.
static bool has_accent_letter(const Line& line, std::size_t i) {
  std::string_view rest = bytes(line.text, i, line.text.size() - i);
  auto is_dotless = [](std::string_view text) {
    return (text.starts_with("\\i") || text.starts_with("\\j")) &&
           (text.size() == 2 || !is_ascii_letter(text[2]));
  };
  if (rest.empty()) return false;
  if (is_ascii_letter(rest[0]) || is_dotless(rest)) return true;
  if (rest[0] != '{' || !line.paired[i]) return false;
  std::size_t j = is_dotless(bytes(rest, 1, rest.size() - 1)) ? 3 : 1;
  while (j < 3 && j < rest.size() && is_ascii_letter(rest[j])) ++j;
  return j < rest.size() && rest[j] == '}';
}

static char* put_special(Line& line, char* out, std::size_t i,
                         std::size_t& taken, bool& in_math);

// The control sequence at text[i]. Everything in a formula has passed the
// check of math, so it is copied there.
static char* put_control(Line& line, char* out, std::size_t i,
                         std::size_t& taken, bool in_math) {
  std::string_view text = line.text;
  ControlSequence control = read_control(&text[i], text.size() - i, !in_math);
  const Command* command = control.command;
  char symbol = control.symbol;
  InText kind = command != nullptr ? command->text : InText::other;
  taken = control.length;
  if (symbol == '{' || symbol == '}') {
    return put_brace(line, out, i, taken, in_math);
  }
  if (in_math) return put(out, bytes(text, i, taken));
  std::size_t end =
      kind == InText::wrap ? math_command_end(text.data(), i, text.size()) : 0;
  if (end != 0) {
    bool math = true;
    out = put(out, "{$");
    for (std::size_t j = i; j < end; j += taken) {
      out = put_special(line, out, j, taken, math);
    }
    taken = end - i;
    return put(out, "$}");
  }
  if (symbol == ' ' || symbol == ',') {
    // Braced: bibtex drops the space of a "\ " that ends a field, which
    // leaves "\}", and takes the comma of "\," in a name list for one
    // between names.
    return put(out, "{", bytes(text, i, taken), "}");
  }
  std::size_t argument = i + taken;
  while (argument < text.size() && text[argument] == ' ') ++argument;
  bool keep =
      is_one_of(symbol, TEXT_SYMBOLS) ||
      (is_one_of(symbol, ACCENT_SYMBOLS) && has_accent_letter(line, i + 2));
  if (kind == InText::keep) {
    // Its argument: a brace with its partner, or a letter or digit.
    keep = command->args == 0 ||
           (argument < text.size() &&
            (text[argument] == '{' ? line.paired[argument]
                                   : is_ascii_alnum(text[argument])));
  }
  if (kind == InText::accent) keep = has_accent_letter(line, argument);
  if (keep) return put(out, bytes(text, i, taken));
  if (symbol == '\\') return put(out, "\\textbackslash{}\\textbackslash{}");
  out = put(out, "\\textbackslash{}");
  // The name of an unknown command is letters, written as they are; the
  // character of any other control symbol is written as it would be alone.
  if (symbol != '\0') taken = 1;
  return put(out, bytes(text, i + 1, taken - 1));
}

// The byte at text[i] that is not copied as it stands outside math, or any
// byte inside, and what belongs to it; a "$" of a math pair opens or closes
// math.
static char* put_special(Line& line, char* out, std::size_t i,
                         std::size_t& taken, bool& in_math) {
  char c = line.text[i];
  auto byte = static_cast<unsigned char>(c);
  taken = 1;
  if (byte >= 0x80) return put_letter(line, out, i, taken, in_math);
  if (c == '\\') return put_control(line, out, i, taken, in_math);
  if (c == '{' || c == '}') return put_brace(line, out, i, 1, in_math);
  if (c == '$') {
    bool closes = in_math;
    in_math = !closes && line.paired[i];
    return put(out, closes ? "$}" : in_math ? "{$" : "\\$");
  }
  if (is_one_of(c, in_math ? "&%#" : "&%#_")) {
    return put(out, "\\", bytes(line.text, i, 1));
  }
  if ((byte < ' ' && c != '\t') || byte == 0x7F) {
    // A line end or a page break is a space to TeX, any other control an
    // error.
    return put(out, is_one_of(c, "\n\r\v\f") ? " " : "?");
  }
  if (in_math) return put(out, bytes(line.text, i, 1));
  if (c == '^') return put(out, "\\^{}");
  if (c == '<') return put(out, "\\textless{}");
  if (c == '>') return put(out, "\\textgreater{}");
  return put(out, "\\textbar{}");  // "|", the last of TEX_SPECIAL.
}

char* put_latex_line(LatexField& field, std::size_t line_index, char* out) {
  if (line_index >= field.line_count) return out;
  Line line{field, field.lines[line_index],
            field.paired + field.start[line_index]};
  std::string_view text = line.text;
  // What is not special outside math is copied inside too.
  bool in_math = field.starts_in_math[line_index];
  std::size_t i = field.first_special[line_index];
  out = put(out, bytes(text, 0, i));
  while (i < text.size()) {
    std::size_t taken = 1;
    out = put_special(line, out, i, taken, in_math);
    std::size_t run_end =
        find_special(field.form, text.data(), i + taken, text.size());
    out = put(out, bytes(text, i + taken, run_end - i - taken));
    i = run_end;
  }
  return out;
}

}  // namespace refmill
