#ifndef REFMILL_WRITER_FIELD_WRITER_H_
#define REFMILL_WRITER_FIELD_WRITER_H_

#include <cstddef>

#include "reader/article_record.h"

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

// True when the field holds a line: its first slot, or, for a tagged line
// without a value, the continuation line in its second slot.
template <std::size_t N>
bool has_lines(const char (&slots)[N][SLOT_WIDTH]) {
  return slots[0][0] != '\0' || (N > 1 && slots[1][0] != '\0');
}

}  // namespace refmill

#endif  // REFMILL_WRITER_FIELD_WRITER_H_
