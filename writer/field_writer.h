#ifndef REFMILL_WRITER_FIELD_WRITER_H_
#define REFMILL_WRITER_FIELD_WRITER_H_

#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/dos_text.h"
#include "reader/article_record.h"
#include "reader/text.h"
#include "writer/latex_text.h"
#include "writer/modern_names.h"

namespace refmill {

// What cli/ asks of the writers: the form of the text and of the names,
// and which fields and labels an entry takes.
struct WriterOptions {
  TextForm text;                // -e, -u.
  NameForm names{false, true};  // -, and -. for the modern names.
  bool modern_fields = false;   // -M.
  bool write_keys = false;      // -K.
  bool abstract_label = false;  // -n: "abstract", not "note".
  bool physrev_title = true;    // -t clears.
};

// The entry being written. The writers gather each entry or item in a fixed
// buffer, in DOS form (each '\n' already CR LF), and hand it to
// output_stream with one put_gathered_text() at its end: one write per entry
// instead of one per piece. A piece that does not fit after what is gathered
// sends that on first, so an entry of any size comes out whole and in order;
// only the number of writes changes, never the bytes. The gather functions
// append to the entry; nothing else writes to output_stream between them.
// Owned by the record loop, which sets the options once and reads losses
// after each record.

// Bytes the entry buffer holds: far more than a usual entry takes (a few
// hundred), so nearly every entry goes out in one write.
constexpr std::size_t ENTRY_BUFFER_SIZE = std::size_t{8} * 1024;

static_assert(SLOT_WIDTH <= SOURCE_WIDTH, "a slot is a narrower line");

struct Entry {
  // Set by the record loop before the first record; the writers only read
  // them. Apart from here, the entry starts all zero, which keeps its 150 KB
  // out of the program file.
  const WriterOptions* options;
  // What the writers had to change of the record they wrote last, such as
  // braces that -e mended: the record loop empties it and warns of it.
  LossSet losses;
  std::size_t length;  // Of what is gathered at text.
  char text[ENTRY_BUFFER_SIZE];
  // The scratch space of the writers: the field -e or -u scans, a line of it
  // whose room might not fit the entry buffer (a long line of braces or
  // letters), and the author and title lines that -M makes anew for each
  // record (the writers only read the record).
  LatexField latex;
  char wide_line[latex_text_room(SOURCE_WIDTH)];
  char modern_authors[FIELD_SLOTS][SLOT_WIDTH];
  char modern_title[FIELD_SLOTS][SLOT_WIDTH];
};

// Hands what is gathered to output_stream and empties the entry buffer: at
// the end of every entry.
void put_gathered_text(Entry& entry);

// Returns where count more bytes of the entry go, count at most
// ENTRY_BUFFER_SIZE, after handing on what is gathered when fewer are free.
// The caller then adds what it wrote there to entry.length.
inline char* entry_room(Entry& entry, std::size_t count) {
  if (ENTRY_BUFFER_SIZE - entry.length < count) put_gathered_text(entry);
  return entry.text + entry.length;
}

// Appends the length bytes at text, each '\n' as CR LF.
void gather_text(Entry& entry, const char* text, std::size_t length);

// Appends the length bytes at text as they stand: text in DOS form already.
void gather_dos_text(Entry& entry, const char* text, std::size_t length);

// Appends the zero-terminated text held in buffer, each '\n' as CR LF; a
// buffer without a zero gives all N bytes. Bytes past the zero are read, so
// all N must be set (as in the record's static buffers).
template <std::size_t N>
inline void gather_buffer(Entry& entry, const char (&buffer)[N]) {
  static_assert(dos_text_room(N) <= ENTRY_BUFFER_SIZE,
                "an empty entry buffer takes the whole text");
  char* out = entry_room(entry, dos_text_room(N));
  entry.length +=
      static_cast<std::size_t>(copy_buffer_as_dos_text(out, buffer, N) - out);
}

// Appends the record's citation key, which holds no line end.
inline void gather_key(Entry& entry, const ArticleRecord& record) {
  gather_buffer(entry, record.key);
}

// Appends the text held in buffer the quick way, as gather_buffer() does,
// when it is short: fewer than SCAN_BLOCK bytes before its zero, none of
// them marked in unwanted (bit i for buffer[i], of its first SCAN_BLOCK
// bytes), such as digits and type words, the usual numbers and entry types.
// Returns false, appending nothing, for any other text.
template <std::size_t N>
inline bool gather_short_text(Entry& entry, const char (&buffer)[N],
                              unsigned unwanted) {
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
  std::memcpy(entry_room(entry, SCAN_BLOCK), buffer, SCAN_BLOCK);
  entry.length += length;
  return true;
}

// Appends a string literal, its line ends made when compiling:
// gather_literal<"},\n  title={">(entry).
template <DosLiteral LITERAL>
void gather_literal(Entry& entry) {
  static_assert(LITERAL.length <= ENTRY_BUFFER_SIZE, "a literal fits");
  std::memcpy(entry_room(entry, LITERAL.length), LITERAL.text, LITERAL.length);
  entry.length += LITERAL.length;
}

// Appends the text of one slot of a field. gather_slot() appends it as it
// stands; another function can append it changed (escaped, say).
using PutSlotText = void (*)(Entry& entry, const char (&slot)[SLOT_WIDTH]);

// Appends the slot's text verbatim, trailing spaces included.
void gather_slot(Entry& entry, const char (&slot)[SLOT_WIDTH]);

// Appends a multi-line field, the one way every writer writes one: the
// first slot's text (nothing when it is empty), then each further slot up
// to the first empty one on a line of its own after indent - 1 spaces.
// indent is the column, counted from 1, where the text of continuation
// lines starts; an indent below 1 counts as 1. No line end before the first
// line or after the last: the caller writes what surrounds the field.
// put_slot_text appends each slot's text; the line ends and the spaces are
// appended here. Reads at most slot_count slots, so a field whose slots are
// all full ends with its last slot; slot_count 0 appends nothing. Tests and
// reports nothing.
void write_field_lines(Entry& entry, const char (*slots)[SLOT_WIDTH],
                       std::size_t slot_count, int indent,
                       PutSlotText put_slot_text = gather_slot);

// The same for a whole field of the record, slot_count taken from its type.
template <std::size_t N>
void write_field_lines(Entry& entry, const char (&slots)[N][SLOT_WIDTH],
                       int indent, PutSlotText put_slot_text = gather_slot) {
  write_field_lines(entry, slots, N, indent, put_slot_text);
}

// The two below for a form that is not verbatim: slot_count slots; the text
// held in the size bytes at text.
void write_formed_lines(Entry& entry, const char (*slots)[SLOT_WIDTH],
                        std::size_t slot_count, int indent, LossSet mended,
                        const char (*unbraced)[SLOT_WIDTH]);
void write_formed_text(Entry& entry, const char* text, std::size_t size,
                       LossSet mended);

// Text in the form entry.options->text asks for: as it stands, LaTeX-safe
// (-e) or in UTF-8 (-u), through latex_text. The writers write every text of
// a record (not the entry type) through the two below. Nearly every line of
// an export is plain text, which goes into the entry as it is looked at; from
// the first line that is not, the rest of the field is scanned and written
// in the form. mended is noted in entry.losses when -e mended braces in what
// was scanned (0 notes nothing).

// Whether the form writes text as it stands.
inline bool is_verbatim(TextForm form) {
  return !form.latex_safe && !form.utf8;
}

// Appends a multi-line field as write_field_lines() does, in the form. With
// unbraced, the lines of slots are those of unbraced with pairs of braces
// put around runs that hold no brace (as protect_title() puts them): a line
// of slots whose unbraced line is plain holds no special but braces that
// pair within it, and goes in as it stands too.
template <std::size_t N>
void write_text_lines(Entry& entry, const char (&slots)[N][SLOT_WIDTH],
                      int indent, Loss mended,
                      const char (*unbraced)[SLOT_WIDTH] = nullptr) {
  if (is_verbatim(entry.options->text)) {
    write_field_lines(entry, slots, N, indent);
    return;
  }
  write_formed_lines(entry, slots, N, indent, loss_bit(mended), unbraced);
}

// True when the field holds a line: its first slot, or, for a tagged line
// without a value, the continuation line in its second slot.
template <std::size_t N>
bool has_lines(const char (&slots)[N][SLOT_WIDTH]) {
  return slots[0][0] != '\0' || (N > 1 && slots[1][0] != '\0');
}

// Writes opening, the field and its closing brace when the field holds a
// line. A tagged line without a value is no empty field: exports put whole
// addresses and abstracts on the continuation lines after such a line.
template <DosLiteral OPENING, std::size_t N>
void write_lines_field(Entry& entry, const char (&slots)[N][SLOT_WIDTH],
                       int indent, Loss mended,
                       const char (*unbraced)[SLOT_WIDTH] = nullptr) {
  if (!has_lines(slots)) return;
  gather_literal<OPENING>(entry);
  write_text_lines(entry, slots, indent, mended, unbraced);
  gather_literal<"}">(entry);
}

// Appends the zero-terminated text held in text (journal, pages, volume,
// year), as gather_buffer() does when the form is verbatim.
template <std::size_t N>
void write_text(Entry& entry, const char (&text)[N], LossSet mended = 0) {
  static_assert(N <= SOURCE_WIDTH, "the text is one line");
  if (is_verbatim(entry.options->text)) {
    gather_buffer(entry, text);
    return;
  }
  write_formed_text(entry, text, N, mended);
}

// Appends number when it is a run of digits, one at least, and returns
// whether it was.
template <std::size_t N>
inline bool gather_bare_digits(Entry& entry, const char (&number)[N]) {
  if (gather_short_text(entry, number,
                        ~marks_of(flag_bytes_between(number, '0', '9')))) {
    return true;
  }
  if (number[0] == '\0' || !is_all_digits(number)) return false;
  gather_buffer(entry, number);
  return true;
}

// Appends a number of the record (volume, pages, year): a run of digits as
// it stands, anything else as write_text() does.
template <std::size_t N>
void gather_number_text(Entry& entry, const char (&number)[N]) {
  if (number[0] != '\0' && !gather_bare_digits(entry, number)) {
    write_text(entry, number);
  }
}

// Writes opening, then value: bare only when BibTeX reads it as a number,
// since BibTeX skips an entry with any other bare value, an empty one
// included.
template <DosLiteral OPENING, std::size_t N>
void write_number_field(Entry& entry, const char (&value)[N]) {
  gather_literal<OPENING>(entry);
  if (gather_bare_digits(entry, value)) return;
  gather_literal<"{">(entry);
  write_text(entry, value);
  gather_literal<"}">(entry);
}

}  // namespace refmill

#endif  // REFMILL_WRITER_FIELD_WRITER_H_
