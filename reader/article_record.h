#ifndef REFMILL_READER_ARTICLE_RECORD_H_
#define REFMILL_READER_ARTICLE_RECORD_H_

#include <cstddef>
#include <cstdint>

namespace refmill {

// One input line of a multi-line field.
constexpr std::size_t SLOT_WIDTH = 512;
// Slots of authors, title, keywords and address: 9 lines and the empty slot
// that ends the field.
constexpr std::size_t FIELD_SLOTS = 10;
// Slots of abstract: 73 lines and the ending empty slot.
constexpr std::size_t ABSTRACT_SLOTS = 74;
// source and journal: a joined source of up to 511 characters, with room.
constexpr std::size_t SOURCE_WIDTH = 520;
// pages, volume and year: at most 19 characters each.
constexpr std::size_t NUMBER_WIDTH = 20;
// first_author: the first FIRST_AUTHOR_SPAN characters of the author
// field, as many as any first author takes, with room for a zero and for
// looks of 16 bytes.
constexpr std::size_t FIRST_AUTHOR_SPAN = 64;
constexpr std::size_t FIRST_AUTHOR_WIDTH = 80;
// key: a citation key of at most 95 characters and its zero.
constexpr std::size_t CITATION_KEY_WIDTH = 96;

// The fields of one article in fixed-width, zero-terminated buffers. A
// multi-line field holds one input line per slot and ends at its first empty
// slot after the first; the reader always leaves one such slot within the
// field, so a field of N slots holds at most N - 1 lines.
struct ArticleRecord {
  char authors[FIELD_SLOTS][SLOT_WIDTH];
  char title[FIELD_SLOTS][SLOT_WIDTH];
  char source[SOURCE_WIDTH];
  char journal[SOURCE_WIDTH];
  char pages[NUMBER_WIDTH];
  char volume[NUMBER_WIDTH];
  char year[NUMBER_WIDTH];
  char keywords[FIELD_SLOTS][SLOT_WIDTH];
  char document[SLOT_WIDTH];
  char address[FIELD_SLOTS][SLOT_WIDTH];
  char abstract[ABSTRACT_SLOTS][SLOT_WIDTH];
  // For the citation key, which must not depend on the author rewrite's
  // options: while settings.write_keys is on, the first FIRST_AUTHOR_SPAN
  // characters of the author field as the export writes it (of its first
  // line, or of its second when the tagged line has no value), up to the
  // first zero or comma of which the first author is read.
  char first_author[FIRST_AUTHOR_WIDTH];
  // The number of the record's "Author" line in the input (line_number).
  std::uint64_t first_line;
  // The citation key of the record, while settings.write_keys is on: given
  // by the record loop after the record is read, written by the writers.
  char key[CITATION_KEY_WIDTH];
};

// Empties every field of record, journal, pages, volume, year, first_author
// and key included, so that no field shows what an earlier article left
// there. Resets only
// the first character of each buffer: text ends at its first zero. In a
// multi-line field that is the first slot and every slot up to the empty
// one that ends the field; slots past that end, which no reader of the field
// looks at, may keep older text.
void clear_record(ArticleRecord& record);

}  // namespace refmill

#endif  // REFMILL_READER_ARTICLE_RECORD_H_
