#include "reader/record_reader.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/console.h"
#include "reader/line_reader.h"
#include "reader/source_month.h"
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
  static_assert(N <= LINE_BUFFER_SIZE, "the comparison stays in line_state.line_buffer");
  return std::memcmp(line_state.line_buffer, tag, N) == 0;
}

bool is_record_tag(const char* tag, std::size_t length) {
  // Arrays, not pointers: read-only data that needs no relocation.
  static constexpr char RECORD_TAGS[][10] = {
      "Author",   "Title",     "Source",   "Page(s)",
      "Document", "KeyWords+", "Abstract", "Address"};
  for (const char* known : RECORD_TAGS) {
    if (std::string_view(tag, length) == known) return true;
  }
  return false;
}

// Whether the current line carries a record's tag: a well-formed line in its
// compacted tag, a malformed one, which holds the line as read, in its first
// word.
static bool has_record_tag() {
  const char* tag = line_state.line_buffer;
  if (!bad_line) return is_record_tag(tag, std::strlen(tag));
  while (is_white(*tag)) ++tag;
  const char* end = tag;
  while (*end != '\0' && !is_white(*end)) ++end;
  return is_record_tag(tag, static_cast<std::size_t>(end - tag));
}

// The lines passed over since the last blank line, while looking for an
// "Author" line.
struct PassedBlock {
  std::uint64_t first_line = 0;  // 0 while the block holds no line.
  bool record_tag = false;
  bool malformed = false;
  Loss fault = Loss::no_author_line;  // The first malformed line's rule.
};

// Ends a block passed over: a record lost when it held a record's tag.
static void end_block(const PassedBlock& block, DroppedRecordReport report) {
  if (block.record_tag && report != nullptr) {
    report(block.first_line, block.fault);
  }
}

// Reads up to the next well-formed "Author" line. Returns false, with
// bad_line set, when the input ends first; a last line without a line feed
// arrives together with the end and is not looked at. Each block of lines
// passed over that held a record's tag is reported as a record dropped.
static bool find_author_line(DroppedRecordReport report) {
  PassedBlock block;
  for (;;) {
    bad_line = false;
    read_next_line();
    if (input_stream.at_end || line_state.blank_line) {
      end_block(block, report);
      if (input_stream.at_end) {
        bad_line = true;
        return false;
      }
      block = PassedBlock{};
      continue;
    }
    if (block.first_line == 0) block.first_line = line_state.line_number;
    if (!bad_line && has_tag("Author")) return true;
    if (bad_line && !block.malformed) {
      block.malformed = true;
      block.fault = line_state.bad_line_loss;
    }
    block.record_tag = block.record_tag || has_record_tag();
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
// occurrence. Returns false when lines were not stored.
static bool read_field_lines(char (*slots)[SLOT_WIDTH],
                             std::size_t slot_count) {
  std::size_t stored = 0;
  bool whole = true;
  for (;;) {
    // Lines past the field's capacity still belong to it, so the field ends
    // where it would with room to spare; they are only not kept.
    if (stored + 1 < slot_count) {
      copy_text(slots[stored++], line_state.line_value, line_state.line_value_length);
    } else {
      whole = false;
    }
    // The usual continuation lines go straight into the next slot; past
    // the capacity into the ending slot, which is emptied at the end.
    while (read_continuation_value(slots[stored])) {
      if (stored + 1 < slot_count) {
        ++stored;
      } else {
        whole = false;
      }
    }
    // A malformed line keeps the tag_char of the line before it: after the
    // tagged line it ends the field, after a continuation line it is taken.
    if (line_state.tag_char != 0 || line_state.line_value_length == 0) break;
  }
  // A field met twice in a record must not show lines of the first time.
  slots[stored][0] = '\0';
  return whole;
}

// The take_ functions take the current line, and what belongs to it, into
// the record and leave the reader on the line after it. They return true:
// the line is taken.

// Takes a multi-line field when wanted, returning wanted; lines beyond its
// capacity are noted as cut, a loss of record.
template <std::size_t N>
static bool take_lines(ArticleRecord& record, char (&slots)[N][SLOT_WIDTH],
                       bool wanted, Loss cut) {
  if (wanted && !read_field_lines(slots, N)) record.losses |= loss_bit(cut);
  return wanted;
}

// Takes a one-line field into value, noting cut when it does not fit.
template <std::size_t N>
static bool take_value(ArticleRecord& record, char (&value)[N], Loss cut) {
  if (!copy_text(value, line_state.line_value, line_state.line_value_length)) {
    record.losses |= loss_bit(cut);
  }
  read_next_line();
  return true;
}

// A DOI line's value always fits its field.
static bool take_doi(ArticleRecord& record) {
  static_assert(LINE_READ_LENGTH - VALUE_COLUMN < sizeof record.doi);
  copy_text(record.doi, line_state.line_value, line_state.line_value_length);
  read_next_line();
  return true;
}

static bool take_pages(ArticleRecord& record, bool first_page_only) {
  take_value(record, record.pages, Loss::pages_length);
  if (!first_page_only) return true;
  char* dash = std::strchr(record.pages, '-');
  if (dash != nullptr) *dash = '\0';
  return true;
}

// The continuation lines of a source are pieces of one text, split wherever
// the export's line width ran out: they are joined with nothing between.
// What goes beyond MAX_SOURCE_LENGTH is dropped.
static bool take_source(ArticleRecord& record, bool modern_fields) {
  // The first piece always fits whole.
  std::size_t length = line_state.line_value_length;
  copy_text(record.source, line_state.line_value, length);
  for (;;) {
    read_next_line();
    if (line_state.tag_char != 0 || line_state.blank_line) break;
    std::size_t room = MAX_SOURCE_LENGTH - length;
    std::size_t taken = line_state.line_value_length < room ? line_state.line_value_length : room;
    if (taken != line_state.line_value_length) {
      record.losses |= loss_bit(Loss::source_length);
    }
    std::memcpy(record.source + length, line_state.line_value, taken);
    length += taken;
  }
  record.source[length] = '\0';
  if (!split_source(record)) record.losses |= loss_bit(Loss::volume_length);
  if (modern_fields) copy_text(record.month, source_month(record.source));
  return true;
}

// A second "Author" line: the blank line that should have ended the record
// before it held spaces. It is passed over like any other line; only noted.
static bool note_second_author(ArticleRecord& record) {
  if ((record.losses & loss_bit(Loss::second_author)) == 0) {
    record.losses |= loss_bit(Loss::second_author);
    record.second_author_line = line_state.line_number;
  }
  return false;
}

static bool take_document(ArticleRecord& record) {
  copy_text(record.document, line_state.line_value, line_state.line_value_length);
  uppercase_in_place(record.document);
  read_next_line();
  return true;
}

// Takes the current line by its tag. Returns false, having read nothing,
// when the tag is none of a field to capture. The tags differ in their first
// letter but for "Abstract", "Address" and "Author", and for "Document" and
// "DOI".
static bool take_tagged_field(const ReaderOptions& options,
                              ArticleRecord& record) {
  switch (line_state.line_buffer[0]) {
    case 'A':
      if (has_tag("Abstract")) {
        return take_lines(record, record.abstract, options.write_abstract,
                          Loss::abstract_lines);
      }
      if (has_tag("Author")) return note_second_author(record);
      return has_tag("Address") &&
             take_lines(record, record.address, options.write_address,
                        Loss::address_lines);
    case 'D':
      if (has_tag("DOI")) {
        return (options.modern_fields || options.find_duplicates) &&
               take_doi(record);
      }
      return has_tag("Document") && take_document(record);
    case 'I':
      return has_tag("ISSN") && options.modern_fields &&
             take_value(record, record.issn, Loss::issn_length);
    case 'K':
      return has_tag("KeyWords+") &&
             take_lines(record, record.keywords, options.write_keywords,
                        Loss::keyword_lines);
    case 'P':
      return has_tag("Page(s)") && take_pages(record, options.first_page_only);
    case 'S':
      return has_tag("Source") && take_source(record, options.modern_fields);
    case 'T':
      return has_tag("Title") &&
             take_lines(record, record.title, true, Loss::title_lines);
    default:
      return false;
  }
}

// The line starts of the tags that take_tagged_field() may take or note
// under the options: every other line is passed over, unless it is
// malformed or odd in a way that wants the look of read_line().
RecordReader make_record_reader(const ReaderOptions& options) {
  RecordReader reader{options, {}, 0};
  auto add = [&reader](std::string_view tag) {
    reader.stops[reader.stop_count++] = line_start_of(tag);
  };
  for (std::string_view tag :
       {"Author", "Title", "Source", "Page(s)", "Document"}) {
    add(tag);
  }
  if (options.write_keywords) add("KeyWords+");
  if (options.write_abstract) add("Abstract");
  if (options.write_address) add("Address");
  if (options.modern_fields || options.find_duplicates) add("DOI");
  if (options.modern_fields) add("ISSN");
  return reader;
}

// A field the options do not ask for is passed over with its continuation
// lines, and so are the fields after it that are not asked for either.
static void take_field(const RecordReader& reader, ArticleRecord& record) {
  if (take_tagged_field(reader.options, record)) return;
  pass_over_lines(reader.stops, reader.stop_count);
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

// Reads the record's lines after its author lines.
static void take_fields(const RecordReader& reader, ArticleRecord& record) {
  if (line_state.blank_line) return;
  // The end of the input is tested only after a field has been taken: a last
  // line without a line feed is kept when it continues that field, and not
  // looked at when it would start a new one.
  for (;;) {
    take_field(reader, record);
    if (input_stream.at_end || line_state.blank_line) return;
  }
}

void read_record(const RecordReader& reader, ArticleRecord& record) {
  const ReaderOptions& options = reader.options;
  if (!find_author_line(options.report_dropped_record)) return;
  record.first_line = line_state.line_number;
  take_lines(record, record.authors, true, Loss::author_lines);
  if (options.write_keys || options.find_duplicates) {
    keep_first_author(record);
  }
  // The modern form of the names is made from the lines as the export
  // writes them, by the writer.
  if (!options.modern_fields) rewrite_authors(record.authors, options.author_form);
  take_fields(reader, record);
  if (bad_line) record.losses |= loss_bit(line_state.bad_line_loss);
}

}  // namespace refmill
