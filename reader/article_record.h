#ifndef REFMILL_READER_ARTICLE_RECORD_H_
#define REFMILL_READER_ARTICLE_RECORD_H_

#include <cstddef>
#include <cstdint>

namespace refmill {

// A slot holds one input line of a multi-line field; a field's slots hold
// its lines and the empty slot that ends them: 9 lines of authors and title;
// 400 of keywords, address and abstract under -M, otherwise 9, 9 and 73 (the
// slots past them cost no memory).
constexpr std::size_t SLOT_WIDTH = 512;
constexpr std::size_t FIELD_SLOTS = 10;
constexpr std::size_t LONG_FIELD_SLOTS = 401;
constexpr std::size_t SHORT_FIELD_LINES = FIELD_SLOTS - 1;
constexpr std::size_t ABSTRACT_LINES = 73;
constexpr std::size_t MODERN_FIELD_LINES = LONG_FIELD_SLOTS - 1;
// Source and journal hold up to 511 characters; pages, volume and year 19;
// first_author as much of the authors as a first author takes, with room for
// a zero and for looks of 16 bytes; key 95; month "jan" to "dec".
constexpr std::size_t SOURCE_WIDTH = 520;
constexpr std::size_t NUMBER_WIDTH = 20;
constexpr std::size_t FIRST_AUTHOR_SPAN = 64;
constexpr std::size_t FIRST_AUTHOR_WIDTH = 80;
constexpr std::size_t CITATION_KEY_WIDTH = 96;
constexpr std::size_t MONTH_WIDTH = 4;

// The tags of the fields a record takes, in the order of their warnings, a
// bit each in a TagSet; then "Author" and any other line.
enum class FieldTag : unsigned {
  title,
  source,
  pages,
  document,
  keywords,
  abstract,
  address,
  doi,
  issn,
  author,
  other,
};
constexpr std::size_t FIELD_TAG_COUNT =
    static_cast<std::size_t>(FieldTag::author);
using TagSet = std::uint16_t;
constexpr TagSet tag_bit(FieldTag tag) {
  return static_cast<TagSet>(1u << static_cast<unsigned>(tag));
}

// What a record lost on its way to the output, a bit a kind in a LossSet,
// noted by the reader and the writers, warned of under -w.
enum class Loss : unsigned {
  // The record was dropped: the rule its first malformed line broke, or tags
  // of a record but no "Author" line.
  tab_in_column_1,
  no_space_in_column_1,
  tab_in_column_11,
  no_space_in_column_11,
  short_line,
  no_author_line,
  // A field was cut at its capacity.
  author_lines,
  title_lines,
  keyword_lines,
  address_lines,
  abstract_lines,
  source_length,
  pages_length,
  volume_length,
  issn_length,
  // Names past the author lines' room; a DOI that no field takes (-M).
  author_names,
  doi_left_out,
  // A second "Author" line (second_author_line): two records run together.
  second_author,
  // Fields before the "Author" line: kept under -M (from early_line on),
  // dropped otherwise (early_tags, tag_lines).
  fields_before_author,
  dropped_before_author,
  // A field given twice, the later kept (repeated_tags, repeat_lines).
  given_twice,
  // The export ends inside a line that starts a field, dropped (cut_line).
  last_line_cut,
  // -e wrote a brace without a partner as a command.
  author_braces,
  title_braces,
  journal_braces,
  keyword_braces,
  address_braces,
  abstract_braces,
  issn_braces,
  // -M: an ISSN not of 8 characters, written as read; a record with no
  // field, written as a note.
  issn_form,
  no_data,
  // A letter without a LaTeX form (-e, -u), written as "?".
  letters_lost,
  count,
};

using LossSet = std::uint32_t;

static_assert(static_cast<unsigned>(Loss::count) <= 32, "a LossSet holds all");

constexpr LossSet loss_bit(Loss loss) {
  return LossSet{1} << static_cast<unsigned>(loss);
}

// The losses for which the record is dropped.
constexpr LossSet DROPPING_LOSSES = loss_bit(Loss::author_lines) - 1;

// The fields of one article in fixed-width, zero-terminated buffers; a
// multi-line field ends at its first empty slot after the first.
struct ArticleRecord {
  char authors[FIELD_SLOTS][SLOT_WIDTH];
  char title[FIELD_SLOTS][SLOT_WIDTH];
  char source[SOURCE_WIDTH];
  char journal[SOURCE_WIDTH];
  char pages[NUMBER_WIDTH];
  char volume[NUMBER_WIDTH];
  char year[NUMBER_WIDTH];
  char keywords[LONG_FIELD_SLOTS][SLOT_WIDTH];
  char document[SLOT_WIDTH];
  char address[LONG_FIELD_SLOTS][SLOT_WIDTH];
  char abstract[LONG_FIELD_SLOTS][SLOT_WIDTH];
  // For keys: the start of the authors as read (of the second line when the
  // first is empty), which the rewrite does not change; ends at a zero or
  // comma.
  char first_author[FIRST_AUTHOR_WIDTH];
  std::uint64_t first_line;      // The line number of the "Author" line.
  char key[CITATION_KEY_WIDTH];  // Made by the record loop.
  // Under modern_fields: the "DOI" and "ISSN" values and the source's month.
  char doi[SLOT_WIDTH];
  char issn[NUMBER_WIDTH];
  char month[MONTH_WIDTH];
  LossSet losses;
  // What the warnings of the losses name, set with each loss (a tag's line
  // with its tag) and read only then.
  std::uint64_t second_author_line;
  std::uint64_t early_line;
  std::uint64_t cut_line;
  TagSet taken_tags;  // The fields taken so far.
  TagSet early_tags;
  TagSet repeated_tags;
  std::uint64_t tag_lines[FIELD_TAG_COUNT];
  std::uint64_t repeat_lines[FIELD_TAG_COUNT];
};

// Empties every field of record, its losses and taken_tags (slots past a
// field's empty one, which no reader looks at, may keep older text).
void clear_record(ArticleRecord& record);

}  // namespace refmill

#endif  // REFMILL_READER_ARTICLE_RECORD_H_
