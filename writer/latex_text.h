#ifndef REFMILL_WRITER_LATEX_TEXT_H_
#define REFMILL_WRITER_LATEX_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/code_page.h"
#include "reader/article_record.h"

namespace refmill {

// What the writers make of a record's text. latex_safe (-e): plain ASCII
// that LaTeX typesets and BibTeX reads whatever the export holds, good TeX
// kept. utf8 (-u): code page 850 letters in UTF-8, valid UTF-8 kept; with
// latex_safe, only the letters of a text form that LaTeX's utf8 input
// takes. Each valid UTF-8 sequence counts as one letter.
struct TextForm {
  bool latex_safe = false;
  bool utf8 = false;
};

// A field is scanned whole, then written a line at a time, as often and in
// any order until the next scan. The scan pairs the "$" signs left to right
// across lines (a pair is math when it holds good math, tex_math.h) and the
// braces inside and outside math apart. With latex_safe, a line goes out so:
// - "&", "%", "#" escaped, in math too; outside math "_", "^", "<", ">", "|"
//   escaped or as text commands;
// - a math pair of "$" as "{$...$}" (bibtex keeps its case), any other "$"
//   as "\$";
// - a math-only command put in math with its arguments and scripts; a text
//   command or an accent kept when its argument is there; "\ " and "\,"
//   braced; any other backslash as \textbackslash{};
// - a brace or "\{" without a partner as a command that prints it;
// - a letter beyond ASCII as latex_letter() gives it; "?" for a byte without
//   a meaning in text (a line end or a page break is a space, a tab stays).
// With utf8 alone, only the letters change.

// The most bytes put_latex_line() writes for one byte, and for a line.
constexpr std::size_t LATEX_GROWTH = LATEX_FORM_MAX + 4;
constexpr std::size_t latex_text_room(std::size_t length) {
  return LATEX_GROWTH * length;
}

// The most bytes of a field a scan takes, all its lines together.
constexpr std::size_t LATEX_FIELD_BYTES = LONG_FIELD_SLOTS * SLOT_WIDTH;

// A byte of the field: its offset from the field's first byte.
using Place = std::uint32_t;
static_assert(LATEX_FIELD_BYTES <= 0xFFFFFFFF, "a place fits 32 bits");

// The field last scanned: the writing's scratch space (1 MB), owned by the
// record loop.
struct LatexField {
  std::string_view lines[LONG_FIELD_SLOTS];
  Place start[LONG_FIELD_SLOTS + 1];              // Where each line starts.
  std::uint16_t first_special[LONG_FIELD_SLOTS];  // Its first byte not plain.
  bool starts_in_math[LONG_FIELD_SLOTS];
  std::size_t line_count;
  TextForm form;
  bool braces_mended;  // A brace without a partner, written as a command.
  bool letters_lost;   // put_latex_line() wrote a letter as "?".
  // At each "$" and brace: a "$" of a math pair, a brace with its partner.
  bool paired[LATEX_FIELD_BYTES];
  // Open braces waiting for partners: "{" from the bottom, "\{" from the top.
  Place brace_stack[LATEX_FIELD_BYTES];
};

// Scans the slots of a field up to the first empty one after the first, at
// most slot_count, LONG_FIELD_SLOTS and LATEX_FIELD_BYTES bytes; they must
// stay as they are until put_latex_line() has written them.
void scan_latex_field(LatexField& field, const char (*slots)[SLOT_WIDTH],
                      std::size_t slot_count, TextForm form);

// The same for the size bytes at text, up to a zero, as one line.
void scan_latex_text(LatexField& field, const char* text, std::size_t size,
                     TextForm form);

// What copy_plain_line() returns for a line that is not plain.
constexpr std::size_t NOT_PLAIN = SIZE_MAX;

// Copies the size bytes at text, up to a zero, to out (room for size bytes)
// and returns their length when put_latex_line() would write them as they
// stand after plain lines, else NOT_PLAIN, with nothing of use in out: the
// plain lines that start a field, nearly all of an export, need no scan.
std::size_t copy_plain_line(const char* text, std::size_t size, TextForm form,
                            char* out);

// Whether put_latex_line() writes line exactly as it stands.
inline bool latex_line_is_plain(const LatexField& field, std::size_t line) {
  return field.first_special[line] == field.lines[line].size();
}

// The room put_latex_line() needs for line.
inline std::size_t latex_line_room(const LatexField& field, std::size_t line) {
  return latex_text_room(field.lines[line].size());
}

// Writes line (from 0; none past line_count) of the field to out, which has
// latex_line_room() bytes, and returns the end of what it wrote (no zero, no
// line end). Sets field.letters_lost for a letter written as "?".
char* put_latex_line(LatexField& field, std::size_t line, char* out);

}  // namespace refmill

#endif  // REFMILL_WRITER_LATEX_TEXT_H_
