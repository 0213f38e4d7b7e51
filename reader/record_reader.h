#ifndef REFMILL_READER_RECORD_READER_H_
#define REFMILL_READER_RECORD_READER_H_

#include <cstddef>

#include "reader/article_record.h"

namespace refmill {

// Reads the next record of input_stream into record, which clear_record()
// has just emptied: skips to the next "Author" line, captures the author
// lines and rewrites them, then takes the fields the settings ask for up to
// the blank line that ends the record. On return bad_line is clear when a
// record was read; set when the input ended before an "Author" line or a
// line after it was malformed (the record has been read to its end and is to
// be dropped). Prints nothing.
void read_record(ArticleRecord& record);

// Stores the current line's value and those of the continuation lines after
// it in slots, one line a slot, and leaves the reader on the line that ended
// the field (a tagged line, or one without a value). Lines beyond
// slot_count - 1 are read as part of the field but not stored; the slot
// after the last line stored is emptied, so the field always ends within its
// slots.
void read_field_lines(char (*slots)[SLOT_WIDTH], std::size_t slot_count);

template <std::size_t N>
void read_field_lines(char (&slots)[N][SLOT_WIDTH]) {
  read_field_lines(slots, N);
}

// Turns "a" to "z" of text into "A" to "Z" in place; every other byte,
// letters of the code page included, stays.
void uppercase_in_place(char* text);

}  // namespace refmill

#endif  // REFMILL_READER_RECORD_READER_H_
