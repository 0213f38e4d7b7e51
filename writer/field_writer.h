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

static_assert(GATHER_SIZE <= TEXT_BUFFER_SIZE, "reserve_text() can give it");

// The writers gather the many small pieces of an entry or item in DOS form
// (each '\n' already CR LF) straight into output_stream's buffer, in a place
// of GATHER_SIZE bytes that reserve_text() gave, and commit them with
// put_gathered_text(): one write instead of one per piece, no copy of the
// entry, and the line ends of literals worked out when compiling. A piece
// that might not fit commits what is gathered and reserves a new place
// first, so only the number of calls changes, never the bytes written. The
// first piece of an entry reserves the place. It is valid only until the
// next write to the stream, so nothing else writes to output_stream while
// one is held, and none is held between entries.
//
// Pointers rather than a base and a length: the place moves with the
// stream's buffer, so a length would cost each piece a further load and add.
struct GatheredText {
  char* text = nullptr;      // The place; nullptr while none is held.
  char* end = nullptr;       // The end of what is gathered there.
  char* room_end = nullptr;  // The end of the place.
};

extern constinit GatheredText gathered_text;

// Commits the gathered text to output_stream and gives up the place: at the
// end of every entry, and before anything else writes to output_stream.
void put_gathered_text();

// Commits the gathered text and reserves a new place of GATHER_SIZE bytes.
// On a stream that is closed the place is one whose text is dropped.
void gather_in_new_place();

// Bytes free in the place: 0 while none is held.
inline std::size_t room_left() {
  return static_cast<std::size_t>(gathered_text.room_end - gathered_text.end);
}

// Reserves a new place when fewer than bytes bytes are free in this one,
// so that a piece of at most bytes (no more than GATHER_SIZE) then fits
// without a further look.
inline void make_room(std::size_t bytes) {
  if (room_left() < bytes) gather_in_new_place();
}

// gather_text() for a text that may not fit: commits what is gathered,
// then gathers the text in a new place, or writes it at once when it is
// larger than any place. Out of line, since it is rare.
void gather_text_slowly(const char* text, std::size_t length);

// Appends the length bytes at text to the gathered text, each '\n' as CR LF.
inline void gather_text(const char* text, std::size_t length) {
  if (length > room_left() / 2) {
    gather_text_slowly(text, length);
    return;
  }
  gathered_text.end = copy_as_dos_text(gathered_text.end, text, length);
}

// Appends the zero-terminated text.
inline void gather_text(const char* text) {
  gather_text(text, std::strlen(text));
}

// A string literal in DOS form, worked out when compiling, for
// gather_literal(). text is padded with zeros to whole blocks of 16, so that
// the literal moves in one copy of a size known when compiling; the zeros
// lie past the gathered length.
template <std::size_t N>
struct DosLiteral {
  static_assert(N > 1, "an empty literal gathers nothing");
  char text[(2 * (N - 1) + 15) / 16 * 16] = {};
  std::size_t length = 0;

  consteval DosLiteral(const char (&literal)[N]) {
    length =
        static_cast<std::size_t>(copy_as_dos_text(text, literal, N - 1) - text);
  }
};

// Appends a string literal: gather_literal<"},\n  title={">().
template <DosLiteral LITERAL>
void gather_literal() {
  make_room(sizeof LITERAL.text);
  std::memcpy(gathered_text.end, LITERAL.text, sizeof LITERAL.text);
  gathered_text.end += LITERAL.length;
}

// The room, in bytes, that gather_buffer_text() needs for a buffer of size
// bytes: each byte may become two, and copies go in blocks of 16.
constexpr std::size_t buffer_copy_room(std::size_t size) {
  return 2 * size + 16;
}

// Appends the zero-terminated text held in the size bytes at buffer, each
// '\n' as CR LF; a buffer without a zero gathers all size bytes. Reads in
// blocks, never past the size bytes, so these must all be set (as in the
// record's static buffers). Hands on what is gathered first when
// buffer_copy_room(size) bytes might not fit after it.
void gather_buffer_text(const char* buffer, std::size_t size);

// Appends the zero-terminated text held in buffer.
template <std::size_t N>
void gather_buffer(const char (&buffer)[N]) {
  static_assert(buffer_copy_room(N) <= GATHER_SIZE, "a copy fits when empty");
  gather_buffer_text(buffer, N);
}

// The bytes gather_short_text() copies at once.
constexpr std::size_t SHORT_COPY_SPAN = 32;

// Appends the zero-terminated text, which must have SHORT_COPY_SPAN bytes
// to read, all set, and no line feed: in one copy of fixed size when it is
// shorter than that, as a citation key nearly always is.
inline void gather_short_text(const char* text) {
  make_room(SHORT_COPY_SPAN);
  std::memcpy(gathered_text.end, text, SHORT_COPY_SPAN);
  const void* zero = std::memchr(text, '\0', SHORT_COPY_SPAN);
  if (zero == nullptr) {
    gather_text(text);
    return;
  }
  gathered_text.end += static_cast<const char*>(zero) - text;
}

// gather_looked_text() for the texts its one fixed-size copy cannot take.
void gather_looked_text_slowly(const char* text);

// Appends text, of which look_at_short_text() gave look: a text shorter
// than SHORT_LOOK_SPAN and free of line feeds moves in one fixed-size copy,
// so text must have SHORT_LOOK_SPAN bytes, all set, as the record's
// pages, volume and year do.
inline void gather_looked_text(const char* text, const ShortTextLook& look) {
  if (look.length == SHORT_LOOK_SPAN || look.line_feed) {
    gather_looked_text_slowly(text);
    return;
  }
  make_room(SHORT_LOOK_SPAN);
  std::memcpy(gathered_text.end, text, SHORT_LOOK_SPAN);
  gathered_text.end += look.length;
}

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
