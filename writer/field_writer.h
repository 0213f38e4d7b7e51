#ifndef REFMILL_WRITER_FIELD_WRITER_H_
#define REFMILL_WRITER_FIELD_WRITER_H_

#include <cstddef>

#include "reader/article_record.h"

namespace refmill {

// Writes a multi-line field to output_stream: the first slot's text as it
// stands, then each further slot up to the first empty one on a line of its
// own after indent - 1 spaces (indent is the column, from 1, where the text
// of continuation lines starts). No line end before the first line or after
// the last; the text is written verbatim. Reads at most slot_count slots.
void write_field_lines(const char (*slots)[SLOT_WIDTH], std::size_t slot_count,
                       int indent);

template <std::size_t N>
void write_field_lines(const char (&slots)[N][SLOT_WIDTH], int indent) {
  write_field_lines(slots, N, indent);
}

}  // namespace refmill

#endif  // REFMILL_WRITER_FIELD_WRITER_H_
