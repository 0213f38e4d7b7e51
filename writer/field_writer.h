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
#include "writer/author_rewrite.h"
#include "writer/latex_text.h"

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

// The entry being written, gathered in text with output_stream's line ends
// and handed on whole; a piece that does not fit sends on what is gathered
// first, so an entry of any size comes out in order. Owned by the record
// loop, which sets options first and reads losses after each record.
constexpr std::size_t ENTRY_BUFFER_SIZE = std::size_t{8} * 1024;

struct Entry {
  const WriterOptions* options;
  LossSet losses;  // What the writers changed of the records, such as braces.
  std::size_t length;       // Of what is gathered at text.
  std::size_t field_count;  // Of the -M entry.
  char text[ENTRY_BUFFER_SIZE];
  // Scratch space: the field -e or -u scans, a line of it too wide for the
  // entry buffer, the lines -M makes anew for each record, and one keyword
  // as it is gathered, with a block to spare.
  LatexField latex;
  char wide_line[latex_text_room(SOURCE_WIDTH)];
  char modern_authors[FIELD_SLOTS][SLOT_WIDTH];
  char modern_title[FIELD_SLOTS][SLOT_WIDTH];
  char modern_keywords[LONG_FIELD_SLOTS][SLOT_WIDTH];
  char keyword[LONG_FIELD_SLOTS * SLOT_WIDTH + SCAN_BLOCK];
};

// Hands what is gathered to output_stream and empties the entry buffer.
void put_gathered_text(Entry& entry);

// Where count (at most ENTRY_BUFFER_SIZE) more bytes go, room made; the
// caller adds what it wrote to entry.length.
inline char* entry_room(Entry& entry, std::size_t count) {
  if (ENTRY_BUFFER_SIZE - entry.length < count) put_gathered_text(entry);
  return entry.text + entry.length;
}

// Appends the length bytes at text.
void gather_bytes(Entry& entry, const char* text, std::size_t length);

// Copies the text in the size bytes at text up to its zero (all of them
// without one) to out, which has room for size bytes, a span at a time, and
// returns its length.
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

// Appends the zero-terminated text in buffer (all N bytes without a zero).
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

// Appends a literal with the output's line ends: gather_literal<"}">(entry).
// A writer of many pieces reads the stream's form once, as line_feeds: after
// a store into the entry, which may alter any byte, the flag is loaded anew.
template <Literal LITERAL>
void gather_literal(Entry& entry,
                    bool line_feeds = output_stream.line_feed_ends) {
  // Both arrays hold the length of the DOS form, the longer.
  constexpr std::size_t LENGTH = LITERAL.dos.length;
  constexpr std::size_t LF_LENGTH = sizeof LITERAL.text / 2 - 1;
  static_assert(LENGTH <= ENTRY_BUFFER_SIZE);
  bool plain = LENGTH == LF_LENGTH || line_feeds;
  std::memcpy(entry_room(entry, LENGTH),
              plain ? LITERAL.text : LITERAL.dos.text, LENGTH);
  entry.length += plain ? LF_LENGTH : LENGTH;
}

// Appends the text in buffer and returns true when it is short: 1 to
// SCAN_BLOCK - 1 bytes before its zero, none marked in unwanted (bit i for
// buffer[i]). Appends nothing for any other text.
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
  // The whole block goes in; the bytes past the text count for nothing.
  std::memcpy(entry_room(entry, SCAN_BLOCK), buffer, SCAN_BLOCK);
  entry.length += length;
  return true;
}

// Appends a multi-line field in entry.options->text: the first slot's text,
// then each further slot up to the first empty one, at most slot_count in
// all, on a line of its own after indent - 1 spaces (none below 2). With a
// joint (16 bytes at most) the lines go on one line, joined by it, the white
// space around each dropped (-M). With unbraced, the slots before
// protect_title(), a line whose unbraced form is plain goes in as it stands,
// its new braces too. Notes mended when -e mends braces.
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

// True when the field holds a line: in its first slot, or in its second
// after a tagged line without a value, as exports write some addresses.
template <std::size_t N>
bool has_lines(const char (&slots)[N][SLOT_WIDTH]) {
  return slots[0][0] != '\0' || (N > 1 && slots[1][0] != '\0');
}

// Writes opening, the field and "}" when the field holds a line.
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

// Appends the text in the size bytes at text up to its zero, in the form.
void write_formed_text(Entry& entry, const char* text, std::size_t size,
                       LossSet mended);

template <std::size_t N>
void write_text(Entry& entry, const char (&text)[N], LossSet mended = 0) {
  static_assert(N <= SOURCE_WIDTH, "the text is one line");
  if (!entry.options->text.latex_safe && !entry.options->text.utf8) {
    gather_buffer(entry, text);
    return;
  }
  write_formed_text(entry, text, N, mended);
}

// Appends number and returns true when it is a run of digits, one at least.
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

// Appends a number of the record (volume, pages, year) as write_text() does,
// digits a block at a time.
template <std::size_t N>
void gather_number_text(Entry& entry, const char (&number)[N]) {
  if (number[0] != '\0' && !gather_bare_digits(entry, number)) {
    write_text(entry, number);
  }
}

// Writes opening, then value: bare only when BibTeX reads it as a number,
// since BibTeX skips an entry with any other bare value, an empty one too.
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
