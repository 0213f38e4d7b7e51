#ifndef REFMILL_WRITER_FIELD_WRITER_H_
#define REFMILL_WRITER_FIELD_WRITER_H_

#include <cstddef>
#include <cstring>

#include "platform/dos_text.h"
#include "reader/article_record.h"
#include "reader/text.h"

namespace refmill {

// Writes a multi-line field to output_stream: the first slot's text as it
// stands (nothing when it is empty), then each further slot up to the first
// empty one on a line of its own after indent - 1 spaces. indent is the
// column, counted from 1, where the text of continuation lines starts; an
// indent below 1 counts as 1. No line end before the first line or after the
// last: the caller writes what surrounds the field. The text is written
// verbatim, trailing spaces included. Reads at most slot_count slots, so a
// field whose slots are all full ends with its last slot; slot_count 0
// writes nothing. Tests and reports nothing.
void write_field_lines(const char (*slots)[SLOT_WIDTH], std::size_t slot_count,
                       int indent);

// The same for a whole field of the record, slot_count taken from its type.
template <std::size_t N>
void write_field_lines(const char (&slots)[N][SLOT_WIDTH], int indent) {
  write_field_lines(slots, N, indent);
}

// Bytes the writers gather before they must hand them on: far more than a
// usual entry takes (a few hundred), so nearly every entry goes out whole.
constexpr std::size_t GATHER_SIZE = std::size_t{16} * 1024;

// The writers gather the many small pieces of an entry or item here, in
// DOS form (each '\n' already CR LF, by copy_as_dos_text()), and hand them to
// output_stream with put_gathered_text(): one write instead of one per
// piece, and the line ends of literals worked out when compiling. A piece
// that would not fit hands on what is gathered first, so only the number of
// calls changes, never the bytes written. Empty between entries.
struct GatheredText {
  char text[GATHER_SIZE] = {};
  std::size_t length = 0;
};

extern constinit GatheredText gathered_text;

// Writes the gathered text to output_stream and empties it.
void put_gathered_text();

// gather_text() for a text that may not fit: hands on what is gathered,
// then gathers the text, or writes it at once when it is larger than all
// the room there is. Out of line, since it is rare.
void gather_text_slowly(const char* text, std::size_t length);

// Appends the length bytes at text to the gathered text, each '\n' as CR LF.
inline void gather_text(const char* text, std::size_t length) {
  if (length > (GATHER_SIZE - gathered_text.length) / 2) {
    gather_text_slowly(text, length);
    return;
  }
  char* end =
      copy_as_dos_text(gathered_text.text + gathered_text.length, text, length);
  gathered_text.length = static_cast<std::size_t>(end - gathered_text.text);
}

// Appends the zero-terminated text.
inline void gather_text(const char* text) {
  gather_text(text, std::strlen(text));
}

// Appends a string literal. Its length and its bytes are known when
// compiling, so the copy, line ends and all, comes down to a few moves.
template <std::size_t N>
void gather_literal(const char (&text)[N]) {
  gather_text(text, N - 1);
}

// gather_buffer() for any size: the text of buffer, whose SHORT_TEXT_SPAN
// bytes are all set.
void gather_buffer_text(const char* buffer);

// Appends the zero-terminated text held in buffer. A short text, the usual
// line of a field, moves in one fixed-size copy; so buffer must be of at
// least SHORT_TEXT_SPAN bytes, all set, as the record's are.
template <std::size_t N>
void gather_buffer(const char (&buffer)[N]) {
  static_assert(N >= SHORT_TEXT_SPAN, "a short copy stays inside buffer");
  gather_buffer_text(buffer);
}

// Appends text, of which look_at_short_text() gave look: a text shorter
// than SHORT_LOOK_SPAN and free of line feeds moves in one fixed-size copy,
// so text must have SHORT_LOOK_SPAN bytes, all set, as the record's
// pages, volume and year do.
void gather_looked_text(const char* text, const ShortTextLook& look);

// Appends a multi-line field as write_field_lines() writes it.
void gather_field_lines(const char (*slots)[SLOT_WIDTH], std::size_t slot_count,
                        int indent);

template <std::size_t N>
void gather_field_lines(const char (&slots)[N][SLOT_WIDTH], int indent) {
  gather_field_lines(slots, N, indent);
}

// True when the field holds a line: its first slot, or, for a tagged line
// without a value, the continuation line in its second slot.
template <std::size_t N>
bool has_lines(const char (&slots)[N][SLOT_WIDTH]) {
  return slots[0][0] != '\0' || (N > 1 && slots[1][0] != '\0');
}

}  // namespace refmill

#endif  // REFMILL_WRITER_FIELD_WRITER_H_
