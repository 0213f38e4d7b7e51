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
// the line as read, matches only when it is the bare tag. The tag's zero is
// compared too, so a comparison of fixed size, worked out when compiling,
// does it.
template <std::size_t N>
static bool has_tag(const char (&tag)[N]) {
  static_assert(N <= LINE_BUFFER_SIZE, "the comparison stays in line_buffer");
  return std::memcmp(line_buffer, tag, N) == 0;
}

// Copies the current line's value into the record's buffer text. A short
// value, as nearly every one is, moves in one fixed-size copy: line_value
// lies within the first 12 bytes of line_buffer, so the span stays inside
// it. Returns the length of the copy.
template <std::size_t N>
static std::size_t store_line_value(char (&text)[N]) {
  static_assert(VALUE_COLUMN + SHORT_TEXT_SPAN <= LINE_BUFFER_SIZE &&
                    SHORT_TEXT_SPAN <= N,
                "a short copy stays inside line_buffer and the buffer");
  std::size_t length = copy_short_text(text, line_value);
  if (length != SHORT_TEXT_SPAN) return length;
  copy_text(text, line_value);
  return std::strlen(text);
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

static void read_pages(ArticleRecord& record) {
  // Pages are short: one look tells the length, one fixed copy takes them.
  static_assert(VALUE_COLUMN + SHORT_LOOK_SPAN <= LINE_BUFFER_SIZE &&
                    SHORT_LOOK_SPAN <= NUMBER_WIDTH,
                "a short copy stays inside line_buffer and pages");
  ShortTextLook look = look_at_short_text(line_value);
  std::size_t length = look.length;
  if (length < SHORT_LOOK_SPAN) {
    std::memcpy(record.pages, line_value, SHORT_LOOK_SPAN);
  } else {
    copy_text(record.pages, line_value);
    length = std::strlen(record.pages);
  }
  read_line();
  if (!settings.first_page_only) return;
  auto* dash = static_cast<char*>(std::memchr(record.pages, '-', length));
  if (dash != nullptr) *dash = '\0';
}

// The continuation lines of a source are pieces of one text, split wherever
// the export's line width ran out: they are joined with nothing between.
// What goes beyond MAX_SOURCE_LENGTH is dropped.
static void read_source(ArticleRecord& record) {
  // The first piece always fits whole.
  std::size_t length = store_line_value(record.source);
  for (;;) {
    read_line();
    if (tag_char != 0 || blank_line) break;
    std::size_t piece_length = std::strlen(line_value);
    std::size_t room = MAX_SOURCE_LENGTH - length;
    std::size_t taken = piece_length < room ? piece_length : room;
    std::memcpy(record.source + length, line_value, taken);
    length += taken;
  }
  record.source[length] = '\0';
  split_source(record);
}

static void read_document(ArticleRecord& record) {
  store_line_value(record.document);
  uppercase_in_place(record.document);
  read_line();
}

// Takes the current line by the first tag that matches and leaves the reader
// on the line after what it took. Returns false, having read nothing, when
// no tag of a field to capture matches.
// The tags differ in their first letter but for "Abstract" and "Address",
// so one jump on it leaves at most two comparisons.
static bool take_tagged_field(ArticleRecord& record) {
  switch (line_buffer[0]) {
    case 'A':
      if (has_tag("Abstract") && settings.write_abstract) {
        read_field_lines(record.abstract);
        return true;
      }
      if (has_tag("Address") && settings.write_address) {
        read_field_lines(record.address);
        return true;
      }
      return false;
    case 'D':
      if (!has_tag("Document")) return false;
      read_document(record);
      return true;
    case 'K':
      if (!has_tag("KeyWords+") || !settings.write_keywords) return false;
      read_field_lines(record.keywords);
      return true;
    case 'P':
      if (!has_tag("Page(s)")) return false;
      read_pages(record);
      return true;
    case 'S':
      if (!has_tag("Source")) return false;
      read_source(record);
      return true;
    case 'T':
      if (!has_tag("Title")) return false;
      read_field_lines(record.title);
      return true;
    default:
      return false;
  }
}

// A field the settings do not ask for is passed over line by line, its
// continuation lines with it. Most lines that get here continue such a
// field: the usual ones go by unread, the others match no tag, since theirs
// is empty, and skip the comparisons.
static void take_field(ArticleRecord& record) {
  if (line_buffer[0] != '\0' && take_tagged_field(record)) return;
  while (read_continuation_value(nullptr)) {
  }
  read_line();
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
  read_field_lines(record.authors);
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

void read_field_lines(char (*slots)[SLOT_WIDTH], std::size_t slot_count) {
  std::size_t stored = 0;
  for (;;) {
    // Lines past the field's capacity still belong to it, so the field ends
    // where it would with room to spare; they are only not kept.
    if (stored + 1 < slot_count) store_line_value(slots[stored++]);
    // The usual continuation lines go straight into the next slot; past
    // the capacity into the ending slot, which is emptied at the end.
    while (read_continuation_value(slots[stored])) {
      if (stored + 1 < slot_count) ++stored;
    }
    read_line();
    // A malformed line keeps the tag_char of the line before it: after the
    // tagged line it ends the field, after a continuation line it is taken.
    if (tag_char != 0 || line_value[0] == '\0') break;
  }
  // A field met twice in a record must not show lines of the first time.
  slots[stored][0] = '\0';
}

void uppercase_in_place(char* text) {
  // A subtraction chosen by a comparison, not a branch: the letters of a
  // word alternate between cases unpredictably.
  for (; *text != '\0'; ++text) {
    auto c = static_cast<unsigned char>(*text);
    bool lower = static_cast<unsigned char>(c - 'a') <= 'z' - 'a';
    *text = static_cast<char>(c - (lower ? 'a' - 'A' : 0));
  }
}

}  // namespace refmill
