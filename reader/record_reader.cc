#include "reader/record_reader.h"

#include <cstring>

#include "cli/settings.h"
#include "reader/line_reader.h"
#include "reader/source_parser.h"
#include "reader/text.h"
#include "writer/author_rewrite.h"

namespace refmill {

static_assert(LINE_READ_LENGTH - VALUE_COLUMN < SLOT_WIDTH,
              "every line value fits a slot and the document field");
static_assert(CONTINUATION_VALUE_SIZE <= SLOT_WIDTH,
              "a continuation line's value is read straight into a slot");
static_assert(LINE_READ_LENGTH - VALUE_COLUMN <= MAX_SOURCE_LENGTH,
              "the first line of a source is never cut");

// Compares the whole of line_buffer, so that a malformed line, which holds
// the line as read, matches only when it is the bare tag: its zero too.
template <std::size_t N>
static bool has_tag(const char (&tag)[N]) {
  static_assert(N <= LINE_BUFFER_SIZE, "the comparison stays in line_buffer");
  return std::memcmp(line_buffer, tag, N) == 0;
}

// Reads up to the next well-formed "Author" line. Returns false, with
// bad_line set, when the input ends first; a last line without a line feed
// arrives together with the end and is not looked at.
static bool find_author_line() {
  for (;;) {
    bad_line = false;
    read_line();
    if (input_stream.at_end) {
      bad_line = true;
      return false;
    }
    if (!bad_line && has_tag("Author")) return true;
  }
}

// Stores the current line's value and those of the continuation lines after
// it in slots, one line a slot, and leaves the reader on the line that ended
// the field (a tagged line, or one without a value: a blank line, the end of
// the input, 11 spaces). A malformed line keeps the tag of the line before,
// so it ends the field after the tagged line and is stored after a
// continuation line. Lines beyond slot_count - 1 are read as part of the
// field but not stored; the slot after the last line stored is emptied, so the
// field always ends within its slots and shows nothing of an earlier
// occurrence.
static void read_field_lines(char (*slots)[SLOT_WIDTH],
                             std::size_t slot_count) {
  std::size_t stored = 0;
  for (;;) {
    // Lines past the field's capacity still belong to it, so the field ends
    // where it would with room to spare; they are only not kept.
    if (stored + 1 < slot_count) {
      copy_text(slots[stored++], line_value, line_value_length);
    }
    // The usual continuation lines go straight into the next slot; past
    // the capacity into the ending slot, which is emptied at the end.
    while (read_continuation_value(slots[stored])) {
      if (stored + 1 < slot_count) ++stored;
    }
    // A malformed line keeps the tag_char of the line before it: after the
    // tagged line it ends the field, after a continuation line it is taken.
    if (tag_char != 0 || line_value[0] == '\0') break;
  }
  // A field met twice in a record must not show lines of the first time.
  slots[stored][0] = '\0';
}

// The take_ functions take the current line, and what belongs to it, into
// the record and leave the reader on the line after it. They return true:
// the line is taken.

// Takes a multi-line field when wanted, returning wanted.
template <std::size_t N>
static bool take_lines(char (&slots)[N][SLOT_WIDTH], bool wanted) {
  if (wanted) read_field_lines(slots, N);
  return wanted;
}

static bool take_pages(ArticleRecord& record) {
  copy_text(record.pages, line_value, line_value_length);
  read_line();
  if (!settings.first_page_only) return true;
  char* dash = std::strchr(record.pages, '-');
  if (dash != nullptr) *dash = '\0';
  return true;
}

// The continuation lines of a source are pieces of one text, split wherever
// the export's line width ran out: they are joined with nothing between.
// What goes beyond MAX_SOURCE_LENGTH is dropped.
static bool take_source(ArticleRecord& record) {
  // The first piece always fits whole.
  std::size_t length = line_value_length;
  copy_text(record.source, line_value, length);
  for (;;) {
    read_line();
    if (tag_char != 0 || blank_line) break;
    std::size_t room = MAX_SOURCE_LENGTH - length;
    std::size_t taken = line_value_length < room ? line_value_length : room;
    std::memcpy(record.source + length, line_value, taken);
    length += taken;
  }
  record.source[length] = '\0';
  split_source(record);
  return true;
}

static bool take_document(ArticleRecord& record) {
  copy_text(record.document, line_value, line_value_length);
  uppercase_in_place(record.document);
  read_line();
  return true;
}

// Takes the current line by its tag. Returns false, having read nothing,
// when the tag is none of a field to capture. The tags differ in their first
// letter but for "Abstract" and "Address".
static bool take_tagged_field(ArticleRecord& record) {
  switch (line_buffer[0]) {
    case 'A':
      if (has_tag("Abstract")) {
        return take_lines(record.abstract, settings.write_abstract);
      }
      return has_tag("Address") &&
             take_lines(record.address, settings.write_address);
    case 'D':
      return has_tag("Document") && take_document(record);
    case 'K':
      return has_tag("KeyWords+") &&
             take_lines(record.keywords, settings.write_keywords);
    case 'P':
      return has_tag("Page(s)") && take_pages(record);
    case 'S':
      return has_tag("Source") && take_source(record);
    case 'T':
      return has_tag("Title") && take_lines(record.title, true);
    default:
      return false;
  }
}

// A field the settings do not ask for is passed over line by line, its
// continuation lines with it.
static void take_field(ArticleRecord& record) {
  if (take_tagged_field(record)) return;
  while (read_continuation_value(nullptr)) {
  }
}

// Keeps the start of the author lines as the export writes them, before
// the rewrite: the citation key made from it is then the same under every
// option. A copy of fixed size, the slot's zero and what follows it
// included, costs less than a look for the comma that ends the first
// author, which the key's maker does anyway.
static void keep_first_author(ArticleRecord& record) {
  static_assert(
      FIRST_AUTHOR_SPAN < FIRST_AUTHOR_WIDTH && FIRST_AUTHOR_SPAN <= SLOT_WIDTH,
      "the copy stays within the slot and leaves room for a zero");
  const char* line =
      record.authors[0][0] != '\0' ? record.authors[0] : record.authors[1];
  std::memcpy(record.first_author, line, FIRST_AUTHOR_SPAN);
  record.first_author[FIRST_AUTHOR_SPAN] = '\0';
}

void read_record(ArticleRecord& record) {
  if (!find_author_line()) return;
  record.first_line = line_number;
  take_lines(record.authors, true);
  if (settings.write_keys) keep_first_author(record);
  rewrite_authors(record.authors);
  if (blank_line) return;
  // The end of the input is tested only after a field has been taken: a last
  // line without a line feed is kept when it continues that field, and not
  // looked at when it would start a new one.
  for (;;) {
    take_field(record);
    if (input_stream.at_end || blank_line) return;
  }
}

}  // namespace refmill
