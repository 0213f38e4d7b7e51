#ifndef REFMILL_WRITER_LATEX_TEXT_H_
#define REFMILL_WRITER_LATEX_TEXT_H_

#include <cstddef>
#include <cstdint>

#include "platform/code_page.h"
#include "reader/article_record.h"

namespace refmill {

// What the writers make of the text of a record.
struct TextForm {
  // LaTeX-safe: text that LaTeX typesets and BibTeX reads whatever the
  // export holds, good TeX kept as it is; letters beyond ASCII as LaTeX
  // commands, so that the text is plain ASCII.
  bool latex_safe = false;
  // UTF-8: code page 850 letters converted, valid UTF-8 kept. With
  // latex_safe, the letters that have a text form are written in UTF-8
  // rather than as commands; math symbols stay math commands, and letters
  // that LaTeX cannot typeset keep their approximate forms.
  bool utf8 = false;
};

// A field is written in two passes. scan_latex_field() (or
// scan_latex_text() for a single buffer) reads the whole field once: it
// pairs the "$" signs from left to right, across lines, keeps a pair as
// math only when what it holds is good math (not empty, braces that pair,
// every script with its argument and none doubled, only commands plain
// LaTeX knows in math, no letter that has a text form only), and pairs the
// braces inside and outside math apart. put_latex_line() then writes the
// text of one line, as often and in whatever order the caller likes, until
// the next scan.
//
// The text of each line goes out in these forms (with latex_safe):
// - "&", "%" and "#" escaped unless escaped already, in math too;
// - "$" of a math pair as "{$" and "$}" (the braces keep bibtex from
//   changing the case of the math), any other "$" as "\$";
// - outside math "_" as "\_", "^" as "\^{}", "<", ">" and "|" as
//   \textless{}, \textgreater{} and \textbar{};
// - a command that LaTeX knows in math only put in math, "\to" as
//   "{$\to$}", "\frac{a}{b}" whole when its arguments are there in braces
//   on the same line, with the scripts that follow it ("\Phi_i" as
//   "{$\Phi_i$}"); text commands ("\'e", "\emph{x}", "\it") as they are
//   when their argument is there, "\ " and "\," braced (bibtex would take
//   the space and the comma apart); any other backslash as \textbackslash{};
// - a brace without a partner as \textbraceleft{} or \textbraceright{},
//   inside math as "\lbrace " or "\rbrace ": bibtex counts "\{" as a brace
//   too, so an unpaired "\{" is mended the same way;
// - letters beyond ASCII as latex_letter() gives them (a math form in
//   "{$...$}" outside math), or in UTF-8 with utf8; "?" for bytes without a
//   meaning in text, control characters included (line ends and page
//   breaks become spaces, tabs stay).
// With utf8 alone, only the letters change.
//
// The text is bytes of code page 850 or UTF-8: each byte sequence that is
// valid UTF-8 counts as one letter, so both give the same output.

// The most bytes put_latex_line() writes for one byte of its line.
constexpr std::size_t LATEX_GROWTH = LATEX_FORM_MAX + 4;

// Bytes of room put_latex_line() needs for a line of length bytes.
constexpr std::size_t latex_text_room(std::size_t length) {
  return LATEX_GROWTH * length;
}

// Bytes a scanned field holds at most, all its lines together; a longer
// field is cut there.
constexpr std::size_t LATEX_FIELD_BYTES = LONG_FIELD_SLOTS * SLOT_WIDTH;

// A place in the field: its offset from the field's first byte.
using Place = std::uint32_t;
static_assert(LATEX_FIELD_BYTES <= 0xFFFFFFFF, "a place fits 32 bits");

// The field last scanned and what the scan found in it: the scratch space
// of the writing, owned by the record loop (1 MB, too much for a stack).
struct LatexField {
  const char* lines[LONG_FIELD_SLOTS];
  Place start[LONG_FIELD_SLOTS + 1];  // Line i is start[i] to start[i + 1].
  // The first byte of a line that is not copied as it stands.
  std::uint16_t first_special[LONG_FIELD_SLOTS];
  bool has_pairing[LONG_FIELD_SLOTS];  // A "$" or a brace in the line.
  bool starts_in_math[LONG_FIELD_SLOTS];
  std::size_t line_count;
  bool any_special;  // A line whose text is not plain to its end.
  TextForm form;
  bool braces_mended;  // A brace without a partner, written as a command.
  bool letters_lost;   // put_latex_line() wrote a letter as "?".
  // Marks are set at every "$" and brace the scan meets, and read only
  // there.
  unsigned char marks[LATEX_FIELD_BYTES];
  // Open braces waiting for their partners: the group braces from the
  // bottom, "\{" from the top (a brace takes a byte, so they never meet).
  Place brace_stack[LATEX_FIELD_BYTES];
};

// Scans a multi-line field into field: its first slot and the further
// slots up to the first empty one after it, at most slot_count and at most
// LONG_FIELD_SLOTS of them. put_latex_line() reads the slots again, so they
// must stay as they are until the field has been written. Never fails.
void scan_latex_field(LatexField& field, const char (*slots)[SLOT_WIDTH],
                      std::size_t slot_count, TextForm form);

template <std::size_t N>
void scan_latex_field(LatexField& field, const char (&slots)[N][SLOT_WIDTH],
                      TextForm form) {
  scan_latex_field(field, slots, N, form);
}

// The same for the zero-terminated text held in the size bytes at text
// (journal, pages, volume, year), as a field of one line; a text without a
// zero ends with the size bytes.
void scan_latex_text(LatexField& field, const char* text, std::size_t size,
                     TextForm form);

// What copy_plain_line() returns for a line that is not plain.
constexpr std::size_t NOT_PLAIN = SIZE_MAX;

// Copies the zero-terminated text held in the size bytes at text to out
// (room for size bytes) and returns its length, when it is a plain line: one
// that put_latex_line() writes as it stands in form while no line before it
// in its field holds more than plain text. Returns NOT_PLAIN for any other
// line, with nothing of use in out. Looks at each byte once and scans
// nothing, so a field whose first lines are plain is written a line at a
// time this way up to the first that is not, from which on it is scanned
// (the lines before take no part in the pairing of "$" and braces).
std::size_t copy_plain_line(const char* text, std::size_t size, TextForm form,
                            char* out);

// Whether put_latex_line() writes line exactly as it stands, as it does
// nearly every line of an export: plain ASCII text outside math.
bool latex_line_is_plain(const LatexField& field, std::size_t line);

// The room put_latex_line() needs for line: latex_text_room() of its length.
std::size_t latex_line_room(const LatexField& field, std::size_t line);

// Writes line (counted from 0, below field.line_count) of the field to out,
// which has latex_line_room(line) bytes, and returns the end of what it
// wrote; no zero is added and no line end written. Notes in field a letter
// written as "?".
char* put_latex_line(LatexField& field, std::size_t line, char* out);

}  // namespace refmill

#endif  // REFMILL_WRITER_LATEX_TEXT_H_
