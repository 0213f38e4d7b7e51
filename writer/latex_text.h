#ifndef REFMILL_WRITER_LATEX_TEXT_H_
#define REFMILL_WRITER_LATEX_TEXT_H_

#include <cstddef>
#include <cstdint>

#include "platform/code_page.h"
#include "reader/article_record.h"

namespace refmill {

// What the writers make of a record's text. latex_safe (-e): plain ASCII
// that LaTeX typesets and BibTeX reads whatever the export holds, good TeX
// kept as it is. utf8 (-u): code page 850 letters converted, valid UTF-8
// kept; with latex_safe, only the letters with a text form that LaTeX's
// utf8 input takes, while math symbols stay math commands.
struct TextForm {
  bool latex_safe = false;
  bool utf8 = false;
};

// A field is scanned whole, then written a line at a time. The scan pairs
// the "$" signs from left to right across lines, a pair being math only
// when it holds good math (tex_math.h), and pairs the braces inside and
// outside math apart. With latex_safe, each line then goes out with:
// - "&", "%", "#" escaped, in math too; a math pair as "{$" and "$}", which
//   keep bibtex from changing its case; any other "$" as "\$";
// - outside math "_", "^", "<", ">", "|" escaped or as text commands;
// - a command that LaTeX knows in math only put in math, with its
//   arguments and scripts ("\Phi_i" as "{$\Phi_i$}"); a text command or an
//   accent kept when its argument is there; "\ " and "\," braced; any
//   other backslash as \textbackslash{};
// - a brace without a partner, "\{" too (bibtex counts it), as a command;
// - a letter beyond ASCII as latex_letter() gives it (a math form in
//   "{$...$}" outside math), or in UTF-8; "?" for a byte without a meaning
//   in text, but a line end or a page break is a space.
// With utf8 alone only the letters change. Code page 850 and UTF-8 give the
// same output: each valid UTF-8 sequence counts as one letter.

// The most bytes put_latex_line() writes for one byte of its line, and the
// room it needs for a line of length bytes.
constexpr std::size_t LATEX_GROWTH = LATEX_FORM_MAX + 4;
constexpr std::size_t latex_text_room(std::size_t length) {
  return LATEX_GROWTH * length;
}

// The most bytes of a field a scan takes, all its lines together.
constexpr std::size_t LATEX_FIELD_BYTES = LONG_FIELD_SLOTS * SLOT_WIDTH;

// A byte of the field: its offset from the field's first byte.
using Place = std::uint32_t;
static_assert(LATEX_FIELD_BYTES <= 0xFFFFFFFF, "a place fits 32 bits");

// The field last scanned: the scratch space of the writing, owned by the
// record loop (1 MB, too much for a stack).
struct LatexField {
  const char* lines[LONG_FIELD_SLOTS];
  Place start[LONG_FIELD_SLOTS + 1];  // Line i is start[i] to start[i + 1].
  std::uint16_t first_special[LONG_FIELD_SLOTS];  // Its first byte not plain.
  bool has_pairing[LONG_FIELD_SLOTS];             // A "$" or a brace.
  bool starts_in_math[LONG_FIELD_SLOTS];
  std::size_t line_count;
  TextForm form;
  bool braces_mended;  // A brace without a partner, written as a command.
  bool letters_lost;   // put_latex_line() wrote a letter as "?".
  // Set for each "$" of a math pair and each brace with its partner; valid
  // only at the "$" signs and braces.
  bool paired[LATEX_FIELD_BYTES];
  // Open braces waiting for their partners: the group braces from the
  // bottom, "\{" from the top (a brace takes a byte, so they never meet).
  Place brace_stack[LATEX_FIELD_BYTES];
};

// Scans the field whose first slot is slots[0], up to the first empty slot
// after it, at most slot_count and LONG_FIELD_SLOTS slots and
// LATEX_FIELD_BYTES bytes. put_latex_line() reads the slots again, which
// must stay as they are until then.
void scan_latex_field(LatexField& field, const char (*slots)[SLOT_WIDTH],
                      std::size_t slot_count, TextForm form);

// The same for the text held in the size bytes at text, up to its zero (or
// all of them), as a field of one line.
void scan_latex_text(LatexField& field, const char* text, std::size_t size,
                     TextForm form);

// What copy_plain_line() returns for a line that is not plain.
constexpr std::size_t NOT_PLAIN = SIZE_MAX;

// Copies the text held in the size bytes at text to out (room for size
// bytes) and returns its length when put_latex_line() would write it as it
// stands in form, on a line of a field whose lines before it are plain as
// well; NOT_PLAIN otherwise, out then holding nothing of use. Looks at each
// byte once: the plain lines at the start of a field, nearly all of an
// export, need no scan (they hold no "$" and no brace to pair).
std::size_t copy_plain_line(const char* text, std::size_t size, TextForm form,
                            char* out);

// Whether put_latex_line() writes line exactly as it stands.
bool latex_line_is_plain(const LatexField& field, std::size_t line);

// The room put_latex_line() needs for line.
std::size_t latex_line_room(const LatexField& field, std::size_t line);

// Writes line (counted from 0, below field.line_count) to out, which has
// latex_line_room() bytes, in the form of the scan, and returns the end of
// what it wrote: no zero, no line end. Sets field.letters_lost when it wrote
// a letter as "?".
char* put_latex_line(LatexField& field, std::size_t line, char* out);

}  // namespace refmill

#endif  // REFMILL_WRITER_LATEX_TEXT_H_
