#ifndef REFMILL_WRITER_FIELD_WRITER_H_
#define REFMILL_WRITER_FIELD_WRITER_H_

#include <bit>
#include <cstddef>
#include <cstring>

#include "cli/settings.h"
#include "platform/dos_text.h"
#include "reader/article_record.h"
#include "reader/text.h"
#include "writer/latex_text.h"

namespace refmill {

// The entry buffer. The writers gather each entry or item in a fixed buffer
// of their own, in DOS form (each '\n' already CR LF), and hand it to
// output_stream with one put_gathered_text() at its end: one write per entry
// instead of one per piece. A piece that does not fit after what is gathered
// sends that on first, so an entry of any size comes out whole and in order;
// only the number of writes changes, never the bytes. The gather functions
// append to the entry; nothing else writes to output_stream between them.

// Bytes the entry buffer holds: far more than a usual entry takes (a few
// hundred), so nearly every entry goes out in one write.
constexpr std::size_t ENTRY_BUFFER_SIZE = std::size_t{8} * 1024;

// The entry gathered so far: its length bytes at text. Only the gather
// functions change it; it is declared here so that the small ones can be
// inline.
struct EntryBuffer {
  char text[ENTRY_BUFFER_SIZE];
  std::size_t length;
};

extern constinit EntryBuffer entry_buffer;

// Hands what is gathered to output_stream and empties the entry buffer: at
// the end of every entry.
void put_gathered_text();

// Returns where count more bytes of the entry go, count at most
// ENTRY_BUFFER_SIZE, after handing on what is gathered when fewer are free.
// The caller then adds what it wrote there to entry_buffer.length.
inline char* entry_room(std::size_t count) {
  if (ENTRY_BUFFER_SIZE - entry_buffer.length < count) put_gathered_text();
  return entry_buffer.text + entry_buffer.length;
}

// Appends the length bytes at text, each '\n' as CR LF.
void gather_text(const char* text, std::size_t length);

// Appends the length bytes at text as they stand: text in DOS form already.
void gather_dos_text(const char* text, std::size_t length);

// Appends the zero-terminated text held in buffer, each '\n' as CR LF; a
// buffer without a zero gives all N bytes. Bytes past the zero are read, so
// all N must be set (as in the record's static buffers).
template <std::size_t N>
inline void gather_buffer(const char (&buffer)[N]) {
  static_assert(dos_text_room(N) <= ENTRY_BUFFER_SIZE,
                "an empty entry buffer takes the whole text");
  char* out = entry_room(dos_text_room(N));
  entry_buffer.length +=
      static_cast<std::size_t>(copy_buffer_as_dos_text(out, buffer, N) - out);
}

// Appends the record's citation key, which holds no line end.
inline void gather_key(const ArticleRecord& record) {
  gather_buffer(record.key);
}

// Appends the text held in buffer the quick way, as gather_buffer() does,
// when it is short: fewer than SCAN_BLOCK bytes before its zero, none of
// them marked in unwanted (bit i for buffer[i], of its first SCAN_BLOCK
// bytes), such as digits and type words, the usual numbers and entry types.
// Returns false, appending nothing, for any other text.
template <std::size_t N>
inline bool gather_short_text(const char (&buffer)[N], unsigned unwanted) {
  static_assert(N >= SCAN_BLOCK, "the buffer holds a block");
  unsigned zeros = marks_of(flag_bytes_equal(buffer, '\0'));
  auto length =
      static_cast<unsigned>(std::countr_zero(zeros | 1u << SCAN_BLOCK));
  if (length == 0 || length == SCAN_BLOCK ||
      (unwanted & ((1u << length) - 1)) != 0) {
    return false;
  }
  // The whole block goes in; what follows the text is overwritten later or
  // lies past the entry's end.
  std::memcpy(entry_room(SCAN_BLOCK), buffer, SCAN_BLOCK);
  entry_buffer.length += length;
  return true;
}

// The marks of the bytes of buffer's first block that are no digits.
inline unsigned non_digit_marks(const char* buffer) {
  return ~marks_of(flag_bytes_between(buffer, '0', '9'));
}

// Appends a string literal, its line ends made when compiling:
// gather_literal<"},\n  title={">().
template <DosLiteral LITERAL>
void gather_literal() {
  static_assert(LITERAL.length <= ENTRY_BUFFER_SIZE, "a literal fits");
  std::memcpy(entry_room(LITERAL.length), LITERAL.text, LITERAL.length);
  entry_buffer.length += LITERAL.length;
}

// Appends the text of one slot of a field. gather_slot() appends it as it
// stands; another function can append it changed (escaped, say).
using PutSlotText = void (*)(const char (&slot)[SLOT_WIDTH]);

// Appends the slot's text verbatim, trailing spaces included.
void gather_slot(const char (&slot)[SLOT_WIDTH]);

// Appends a multi-line field, the one way both writers write one: the first
// slot's text (nothing when it is empty), then each further slot up to the
// first empty one on a line of its own after indent - 1 spaces. indent is
// the column, counted from 1, where the text of continuation lines starts;
// an indent below 1 counts as 1. No line end before the first line or after
// the last: the caller writes what surrounds the field. put_slot_text
// appends each slot's text; the line ends and the spaces are appended here.
// Reads at most slot_count slots, so a field whose slots are all full ends
// with its last slot; slot_count 0 appends nothing. Tests and reports
// nothing.
void write_field_lines(const char (*slots)[SLOT_WIDTH], std::size_t slot_count,
                       int indent, PutSlotText put_slot_text = gather_slot);

// The same for a whole field of the record, slot_count taken from its type.
template <std::size_t N>
void write_field_lines(const char (&slots)[N][SLOT_WIDTH], int indent,
                       PutSlotText put_slot_text = gather_slot) {
  write_field_lines(slots, N, indent, put_slot_text);
}

// Text as the settings want it written: as it stands, or LaTeX-safe (-e),
// or in UTF-8 (-u), through latex_text. The writers write every text of a
// record (not the entry type) through these two.

// Appends the slot's text as put_latex_line() writes it: slot is one of
// the field scan_latex_field() last scanned.
void gather_latex_slot(const char (&slot)[SLOT_WIDTH]);

// Appends the text held in a single buffer as put_latex_line() writes it,
// after scan_latex_text().
void gather_latex_text(const char* buffer, std::size_t size);

// The form settings.latex_safe_text and settings.utf8_text ask for.
inline TextForm text_form() {
  return {settings.latex_safe_text, settings.utf8_text};
}

inline bool text_is_verbatim() {
  return !settings.latex_safe_text && !settings.utf8_text;
}

// Appends a multi-line field of text as write_field_lines() does, its text
// as the settings want it.
template <std::size_t N>
void write_text_lines(const char (&slots)[N][SLOT_WIDTH], int indent) {
  if (text_is_verbatim()) {
    write_field_lines(slots, indent);
    return;
  }
  scan_latex_field(slots, text_form());
  write_field_lines(slots, indent, gather_latex_slot);
}

// Appends the text held in buffer (journal, pages, volume, year) as the
// settings want it, as gather_buffer() does when they want it verbatim.
template <std::size_t N>
void gather_text_buffer(const char (&buffer)[N]) {
  static_assert(N <= SOURCE_WIDTH, "gather_latex_text() takes the line");
  if (text_is_verbatim()) {
    gather_buffer(buffer);
    return;
  }
  gather_latex_text(buffer, N);
}

// Appends number when it is a run of digits, one at least, and returns
// whether it was.
template <std::size_t N>
inline bool gather_bare_digits(const char (&number)[N]) {
  if (gather_short_text(number, non_digit_marks(number))) return true;
  if (number[0] == '\0' || !is_all_digits(number)) return false;
  gather_buffer(number);
  return true;
}

// Appends a number of the record (volume, pages, year): a run of digits as
// it stands, anything else as gather_text_buffer() does.
template <std::size_t N>
void gather_number_text(const char (&number)[N]) {
  if (number[0] != '\0' && !gather_bare_digits(number)) {
    gather_text_buffer(number);
  }
}

// Writes opening, then value: bare only when BibTeX reads it as a number,
// since BibTeX skips an entry with any other bare value, an empty one
// included.
template <DosLiteral OPENING, std::size_t N>
void write_number_field(const char (&value)[N]) {
  gather_literal<OPENING>();
  if (gather_bare_digits(value)) return;
  gather_literal<"{">();
  gather_text_buffer(value);
  gather_literal<"}">();
}

// What the writers had to change of the record they wrote last, such as
// braces that -e mended: set by the writers, read and emptied by the record
// loop, which warns of it under -w.
extern constinit LossSet writer_losses;

// Notes loss when the text last written held a brace without a partner,
// which -e wrote as a command.
inline void note_mended_braces(Loss loss) {
  if (settings.latex_safe_text && latex_braces_mended()) {
    writer_losses |= loss_bit(loss);
  }
}

// True when the field holds a line: its first slot, or, for a tagged line
// without a value, the continuation line in its second slot.
template <std::size_t N>
bool has_lines(const char (&slots)[N][SLOT_WIDTH]) {
  return slots[0][0] != '\0' || (N > 1 && slots[1][0] != '\0');
}

}  // namespace refmill

#endif  // REFMILL_WRITER_FIELD_WRITER_H_
