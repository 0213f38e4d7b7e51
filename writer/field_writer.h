#ifndef REFMILL_WRITER_FIELD_WRITER_H_
#define REFMILL_WRITER_FIELD_WRITER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/console.h"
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
// buffer, its line ends already in the form of output_stream (LF alone after
// use_line_feed_ends(), as under -M), and hand it to output_stream as it
// stands at its end: one write per entry. A piece that does not fit after
// what is gathered sends that on first, so an entry of any size comes out
// whole and in order. The text of a record holds no line end (a slot is one
// line of the export), so it is copied as it stands. Owned by the record
// loop, which sets the options once and reads losses after each record.
constexpr std::size_t ENTRY_BUFFER_SIZE = std::size_t{8} * 1024;

struct Entry {
  // Set by the record loop before the first record. Apart from it, the
  // entry starts all zero, which keeps it out of the program file.
  const WriterOptions* options;
  // What the writers had to change of the record they wrote last, such as
  // braces that -e mended: the record loop empties it and warns of it.
  LossSet losses;
  std::size_t length;       // Of what is gathered at text.
  std::size_t field_count;  // Of the -M entry, which always holds one.
  char text[ENTRY_BUFFER_SIZE];
  // The scratch space of the writers: the field -e or -u scans, a line of it
  // too wide for the entry buffer, and the author and title lines that -M
  // makes anew for each record (the writers only read the record).
  LatexField latex;
  char wide_line[latex_text_room(SOURCE_WIDTH)];
  char modern_authors[FIELD_SLOTS][SLOT_WIDTH];
  char modern_title[FIELD_SLOTS][SLOT_WIDTH];
  // The keywords of -M as biblatex splits them (at commas), and one keyword
  // as it is gathered (a block to spare, which runs are copied in).
  char modern_keywords[LONG_FIELD_SLOTS][SLOT_WIDTH];
  char keyword[LONG_FIELD_SLOTS * SLOT_WIDTH + SCAN_BLOCK];
};

// Hands what is gathered to output_stream and empties the entry buffer.
void put_gathered_text(Entry& entry);

// Returns where count more bytes of the entry go, count at most
// ENTRY_BUFFER_SIZE, after handing on what is gathered when fewer are free.
// The caller then adds what it wrote there to entry.length.
inline char* entry_room(Entry& entry, std::size_t count) {
  if (ENTRY_BUFFER_SIZE - entry.length < count) put_gathered_text(entry);
  return entry.text + entry.length;
}

// Appends the length bytes at text as they stand.
void gather_bytes(Entry& entry, const char* text, std::size_t length);

// Copies the text held in the size bytes at text up to its zero (all size
// bytes when there is none) to out, which has room for size bytes, a span
// at a time, and returns its length.
inline std::size_t copy_to_zero(char* out, const char* text, std::size_t size) {
  std::size_t i = 0;
  for (; i + SCAN_SPAN <= size; i += SCAN_SPAN) {
    std::uint64_t zeros = mark_span_bytes_below(text + i, 1, out + i);
    if (zeros != 0)
      return i + static_cast<std::size_t>(std::countr_zero(zeros));
  }
  for (; i < size && text[i] != '\0'; ++i) out[i] = text[i];
  return i;
}

// Appends the zero-terminated text held in buffer; all N bytes when there
// is no zero.
template <std::size_t N>
void gather_buffer(Entry& entry, const char (&buffer)[N]) {
  static_assert(N <= ENTRY_BUFFER_SIZE);
  entry.length += copy_to_zero(entry_room(entry, N), buffer, N);
}

// A string literal in both forms of line end, made when compiling.
template <std::size_t N>
struct Literal {
  char text[2 * N] = {};
  DosLiteral<N> dos;
  consteval Literal(const char (&literal)[N]) : dos(literal) {
    for (std::size_t i = 0; i < N; ++i) text[i] = literal[i];
  }
};

// Appends a string literal, its line ends as the output wants them:
// gather_literal<"},\n  title={">(entry). A writer of many pieces reads the
// form once and passes it as line_feeds: a store into the entry may alter
// any byte, so each read of the stream's flag would be another load.
template <Literal LITERAL>
void gather_literal(Entry& entry,
                    bool line_feeds = output_stream.line_feed_ends) {
  // The DOS form is the longer; both arrays hold its length.
  constexpr std::size_t LENGTH = LITERAL.dos.length;
  static_assert(LENGTH <= sizeof LITERAL.text && LENGTH <= ENTRY_BUFFER_SIZE);
  // A literal without a line end is the same in both forms.
  if constexpr (LENGTH == sizeof LITERAL.text / 2 - 1) {
    std::memcpy(entry_room(entry, LENGTH), LITERAL.text, LENGTH);
    entry.length += LENGTH;
    return;
  }
  std::memcpy(entry_room(entry, LENGTH),
              line_feeds ? LITERAL.text : LITERAL.dos.text, LENGTH);
  entry.length += line_feeds ? sizeof LITERAL.text / 2 - 1 : LENGTH;
}

// Appends the text held in buffer, when it is short: fewer than SCAN_BLOCK
// bytes before its zero, none of them marked in unwanted (bit i for
// buffer[i] of its first block), such as the digits of a number. Returns
// false, appending nothing, for any other text.
template <std::size_t N>
bool gather_short_text(Entry& entry, const char (&buffer)[N],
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

// Whether the form writes text as it stands.
inline bool is_verbatim(TextForm form) {
  return !form.latex_safe && !form.utf8;
}

// Appends a multi-line field in the form entry.options->text asks for: the
// first slot's text (nothing when it is empty), then each further slot up to
// the first empty one, at most slot_count in all, on a line of its own after
// indent - 1 spaces (an indent below 1 counts as 1); no line end before the
// first line or after the last. With a joint, the lines go on one line
// instead, joint (16 bytes at most) between two lines of text and the white
// space around each line dropped, so that no line of a field can look like
// the start of another (-M). Nearly every line is plain text, which goes in
// as it is looked at; from the first line that is not, the rest of the
// field is scanned and written in the form (latex_text). With unbraced, the
// lines are looked at in unbraced, the lines of slots less the pairs of
// braces that protect_title() put in: a line whose unbraced line is plain
// goes in as it stands. mended is noted in entry.losses when -e mended
// braces.
void write_text_lines(Entry& entry, const char (*slots)[SLOT_WIDTH],
                      std::size_t slot_count, int indent, Loss mended,
                      const char (*unbraced)[SLOT_WIDTH] = nullptr,
                      std::string_view joint = {});

template <std::size_t N>
void write_text_lines(Entry& entry, const char (&slots)[N][SLOT_WIDTH],
                      int indent, Loss mended,
                      const char (*unbraced)[SLOT_WIDTH] = nullptr,
                      std::string_view joint = {}) {
  write_text_lines(entry, slots, N, indent, mended, unbraced, joint);
}

// True when the field holds a line: its first slot, or, for a tagged line
// without a value, the continuation line in its second slot. Exports put
// whole addresses and abstracts on the lines after such a line.
template <std::size_t N>
bool has_lines(const char (&slots)[N][SLOT_WIDTH]) {
  return slots[0][0] != '\0' || (N > 1 && slots[1][0] != '\0');
}

// Writes opening, the field and its closing brace when the field holds a
// line.
template <Literal OPENING, std::size_t N>
void write_lines_field(Entry& entry, const char (&slots)[N][SLOT_WIDTH],
                       int indent, Loss mended,
                       const char (*unbraced)[SLOT_WIDTH] = nullptr,
                       std::string_view joint = {}) {
  if (!has_lines(slots)) return;
  gather_literal<OPENING>(entry);
  write_text_lines(entry, slots, indent, mended, unbraced, joint);
  gather_literal<"}">(entry);
}

// Appends the text held in the size bytes at text (journal, pages, volume,
// year), in the form, up to its zero.
void write_formed_text(Entry& entry, const char* text, std::size_t size,
                       LossSet mended);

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
template <Literal OPENING, std::size_t N>
void write_number_field(Entry& entry, const char (&value)[N],
                        bool line_feeds = output_stream.line_feed_ends) {
  gather_literal<OPENING>(entry, line_feeds);
  if (gather_bare_digits(entry, value)) return;
  gather_literal<"{">(entry);
  write_text(entry, value);
  gather_literal<"}">(entry);
}

}  // namespace refmill

#endif  // REFMILL_WRITER_FIELD_WRITER_H_
