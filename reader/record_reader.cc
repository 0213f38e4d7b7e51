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

static_assert(MAX_VALUE_LENGTH < SLOT_WIDTH &&
                  MAX_VALUE_LENGTH <= MAX_SOURCE_LENGTH,
              "a value fits a slot, the document field and a source whole");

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
// head, a malformed one, which line_buffer holds as read, in its first word.
static bool has_record_tag() {
  const char* tag = line_state.line_head + 1;
  if (line_state.line_head != line_state.malformed_head) {
    // The head of a well-formed line ends in a space.
    std::size_t length = 0;
    while (tag[length] != ' ') ++length;
    return is_record_tag(tag, length);
  }
  tag = line_state.line_buffer;
  while (is_white(*tag)) ++tag;
  const char* end = tag;
  while (*end != '\0' && !is_white(*end)) ++end;
  return is_record_tag(tag, static_cast<std::size_t>(end - tag));
}

// The take_ functions take the current line, and what belongs to it, into
// the record and leave the reader on the line after it.

// Takes a multi-line field: the current line's value and those of the
// continuation lines after it, one line a slot, up to a tagged line or one
// without a value (a blank line, the end of the input, 11 spaces). A
// malformed line keeps the tag of the line before, so it ends the field
// after the tagged line and is taken after a continuation line. Lines past
// slot_count - 1 still belong to the field but are not kept, and noted as
// cut; the slot after the last line kept is emptied, so the field ends
// within its slots and shows nothing of an earlier occurrence.
static void take_lines(ArticleRecord& record, char (*slots)[SLOT_WIDTH],
                       std::size_t slot_count, Loss cut) {
  std::size_t kept = 0;
  auto keep = [&](const char* value, std::size_t length) {
    std::memcpy(slots[kept], value, length);
    slots[kept][length] = '\0';
    if (kept + 1 < slot_count) {
      ++kept;
    } else {
      record.losses |= loss_bit(cut);
    }
  };
  do {
    keep(line_state.line_value, line_state.line_value_length);
    read_lines_while([&](const PlainLine& plain) {
      const TextLine& line = plain.line;
      if (!plain.continuation || line.length == VALUE_COLUMN) return false;
      keep(line.text + VALUE_COLUMN, line.length - VALUE_COLUMN);
      return true;
    });
  } while (line_state.tag_char == 0 && line_state.line_value_length != 0);
  slots[kept][0] = '\0';
}

// Takes a one-line field into value, noting cut when it does not fit.
template <std::size_t N>
static void take_value(ArticleRecord& record, char (&value)[N], Loss cut) {
  if (!copy_text(value, line_state.line_value, line_state.line_value_length)) {
    record.losses |= loss_bit(cut);
  }
  read_line();
}

static void take_pages(ArticleRecord& record, bool first_page_only) {
  take_value(record, record.pages, Loss::pages_length);
  if (!first_page_only) return;
  char* dash = std::strchr(record.pages, '-');
  if (dash != nullptr) *dash = '\0';
}

// The continuation lines of a source are pieces of one text, split wherever
// the export's line width ran out: they are joined with nothing between.
// What goes beyond MAX_SOURCE_LENGTH is dropped.
static void take_source(ArticleRecord& record, bool modern_fields) {
  // The first piece always fits whole.
  std::size_t length = line_state.line_value_length;
  copy_text(record.source, line_state.line_value, length);
  for (;;) {
    read_line();
    if (line_state.tag_char != 0 || line_state.blank_line) break;
    std::size_t room = MAX_SOURCE_LENGTH - length;
    std::size_t taken = line_state.line_value_length < room
                            ? line_state.line_value_length
                            : room;
    if (taken != line_state.line_value_length) {
      record.losses |= loss_bit(Loss::source_length);
    }
    std::memcpy(record.source + length, line_state.line_value, taken);
    length += taken;
  }
  record.source[length] = '\0';
  if (!split_source(record, length))
    record.losses |= loss_bit(Loss::volume_length);
  if (modern_fields) copy_text(record.month, source_month(record.source));
}

static void take_document(ArticleRecord& record) {
  copy_text(record.document, line_state.line_value,
            line_state.line_value_length);
  uppercase_in_place(record.document, line_state.line_value_length);
  read_line();
}

// The field tag of the current line; FieldTag::count for any other line,
// "Author" included. The tags differ in their first letter but for
// "Abstract" and "Address", and for "Document" and "DOI".
[[gnu::always_inline]] static inline FieldTag field_tag(const char* head) {
  switch (head[1]) {
    case 'A':
      if (has_head(head, head_of("Abstract"))) return FieldTag::abstract;
      return has_head(head, head_of("Address")) ? FieldTag::address
                                                : FieldTag::count;
    case 'D':
      if (has_head(head, head_of("DOI"))) return FieldTag::doi;
      return has_head(head, head_of("Document")) ? FieldTag::document
                                                 : FieldTag::count;
    case 'I':
      return has_head(head, head_of("ISSN")) ? FieldTag::issn : FieldTag::count;
    case 'K':
      return has_head(head, head_of("KeyWords+")) ? FieldTag::keywords
                                                  : FieldTag::count;
    case 'P':
      return has_head(head, head_of("Page(s)")) ? FieldTag::pages
                                                : FieldTag::count;
    case 'S':
      return has_head(head, head_of("Source")) ? FieldTag::source
                                               : FieldTag::count;
    case 'T':
      return has_head(head, head_of("Title")) ? FieldTag::title
                                              : FieldTag::count;
    default:
      return FieldTag::count;
  }
}

static bool is_author_head(const char* head) {
  return has_head(head, head_of("Author"));
}

static bool is_author_line() { return is_author_head(line_state.line_head); }

RecordReader make_record_reader(const ReaderOptions& options) {
  RecordReader reader{options, 0, FIELD_SLOTS, ABSTRACT_LINES + 1};
  auto want = [&reader](FieldTag tag) { reader.wanted |= tag_bit(tag); };
  want(FieldTag::title);
  want(FieldTag::source);
  want(FieldTag::pages);
  want(FieldTag::document);
  if (options.write_keywords) want(FieldTag::keywords);
  if (options.write_abstract) want(FieldTag::abstract);
  if (options.write_address) want(FieldTag::address);
  if (options.modern_fields || options.find_duplicates) want(FieldTag::doi);
  if (options.modern_fields) {
    want(FieldTag::issn);
    reader.long_slots = LONG_FIELD_SLOTS;
    reader.abstract_slots = LONG_FIELD_SLOTS;
  }
  return reader;
}

// The tag of the current line when it starts a field that the options
// take; FieldTag::count otherwise.
[[gnu::always_inline]] static inline FieldTag wanted_tag(
    const RecordReader& reader, const char* head = line_state.line_head) {
  FieldTag tag = field_tag(head);
  if (tag != FieldTag::count && (reader.wanted & tag_bit(tag)) == 0) {
    return FieldTag::count;
  }
  return tag;
}

// Notes loss in record. Returns true when it is new there: the line or the
// tag set that goes with it is then to be set.
static bool note_loss(ArticleRecord& record, Loss loss) {
  if ((record.losses & loss_bit(loss)) != 0) return false;
  record.losses |= loss_bit(loss);
  return true;
}

// Notes loss for the current line's tag: the tag in tags, with its first
// line of the record in lines. The set starts empty with the loss.
static void note_tag(ArticleRecord& record, Loss loss, FieldTag tag,
                     TagSet& tags, std::uint64_t (&lines)[FIELD_TAG_COUNT]) {
  if (note_loss(record, loss)) tags = 0;
  if ((tags & tag_bit(tag)) != 0) return;
  tags |= tag_bit(tag);
  lines[static_cast<unsigned>(tag)] = line_state.line_number;
}

// A field met again in the record: the later replaces the earlier, which is
// noted, with the line of the first repeat.
static void note_taken(ArticleRecord& record, FieldTag tag) {
  if ((record.taken_tags & tag_bit(tag)) != 0) {
    note_tag(record, Loss::given_twice, tag, record.repeated_tags,
             record.repeat_lines);
  }
  record.taken_tags |= tag_bit(tag);
}

// Takes the field that the current line starts, tag, and what belongs to it,
// and leaves the reader on the line after it.
static inline void take_tagged_field(ArticleRecord& record,
                                     const RecordReader& reader, FieldTag tag) {
  note_taken(record, tag);
  switch (tag) {
    case FieldTag::title:
      return take_lines(record, record.title, FIELD_SLOTS, Loss::title_lines);
    case FieldTag::source:
      return take_source(record, reader.options.modern_fields);
    case FieldTag::pages:
      return take_pages(record, reader.options.first_page_only);
    case FieldTag::document:
      return take_document(record);
    case FieldTag::keywords:
      return take_lines(record, record.keywords, reader.long_slots,
                        Loss::keyword_lines);
    case FieldTag::abstract:
      return take_lines(record, record.abstract, reader.abstract_slots,
                        Loss::abstract_lines);
    case FieldTag::address:
      return take_lines(record, record.address, reader.long_slots,
                        Loss::address_lines);
    case FieldTag::doi:  // Never cut: a value fits a slot.
      copy_text(record.doi, line_state.line_value,
                line_state.line_value_length);
      return read_line();
    case FieldTag::issn:
      return take_value(record, record.issn, Loss::issn_length);
    case FieldTag::count:
      return;
  }
}

// A field the options do not ask for is passed over with its continuation
// lines, and so are the fields after it that are not asked for either, up
// to a blank line, an "Author" line, a field asked for or a line that is
// not plain, which is read as read_line() reads it.
static void take_field(ArticleRecord& record, const RecordReader& reader) {
  FieldTag tag = wanted_tag(reader);
  if (tag != FieldTag::count) return take_tagged_field(record, reader, tag);
  // A second "Author" line: the blank line that should have ended the record
  // before it held spaces. It is passed over like any other line.
  if (is_author_line() && note_loss(record, Loss::second_author)) {
    record.second_author_line = line_state.line_number;
  }
  read_lines_while([&reader](const PlainLine& plain) {
    const char* head = plain.line.text;
    return plain.continuation ||
           (plain.line.length != 0 && !is_author_head(head) &&
            wanted_tag(reader, head) == FieldTag::count);
  });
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

// Under -M the fields before the "Author" line are the record's: they are
// taken as they come, and from the first of them on bad_line stays set, so
// that a malformed line among them drops the record as one after the
// "Author" line does. Otherwise each wanted tag among them is noted, with its
// first line, as dropped, and every line is looked at on its own.
static void take_early_field(ArticleRecord& record,
                             const RecordReader& reader) {
  FieldTag tag = bad_line ? FieldTag::count : wanted_tag(reader);
  bool modern = reader.options.modern_fields;
  if (tag != FieldTag::count && modern) {
    if (note_loss(record, Loss::fields_before_author)) {
      record.early_line = line_state.line_number;
    }
    return take_tagged_field(record, reader, tag);
  }
  if (tag != FieldTag::count) {
    note_tag(record, Loss::dropped_before_author, tag, record.early_tags,
             record.tag_lines);
  }
  // A malformed line before the block's first field, such as the header
  // of an export that has no blank line after it, drops nothing.
  if (!modern || (record.losses & loss_bit(Loss::fields_before_author)) == 0) {
    bad_line = false;
  }
  read_line();
}

// Reads up to the next well-formed "Author" line, taking or noting the
// fields of its block before it. Returns false, with bad_line set, when the
// input ends first, or when a block whose fields -M took ends without one. A
// last line without a line feed arrives together with the end: an "Author" line
// is kept under -M, and noted as cut otherwise. Each block of lines passed over
// that held a record's tag is reported as a record dropped.
static bool find_author_line(ArticleRecord& record,
                             const RecordReader& reader) {
  PassedBlock block;
  bad_line = false;
  read_line();
  for (;;) {
    if (bad_line && !block.malformed) {
      block.malformed = true;
      block.fault = line_state.bad_line_loss;
    }
    bool at_end = input_stream.at_end;
    if (at_end && !line_state.blank_line && !bad_line && is_author_line()) {
      if (reader.options.modern_fields) break;
      note_loss(record, Loss::last_line_cut);
      record.cut_line = line_state.line_number;
    }
    if (at_end || line_state.blank_line) {
      end_block(block, reader.options.report_dropped_record);
      if (at_end) {
        // No record: what its fields before lost is no loss.
        record.losses &= loss_bit(Loss::last_line_cut);
        bad_line = true;
        return false;
      }
      // Under -M the fields of a block without an "Author" line were taken:
      // they are dropped with it, as a record that the next read begins
      // afresh.
      bool took_fields =
          (record.losses & loss_bit(Loss::fields_before_author)) != 0;
      record.losses = 0;
      if (took_fields) {
        bad_line = true;
        return false;
      }
      block = PassedBlock{};
      bad_line = false;
      read_line();
      continue;
    }
    if (block.first_line == 0) block.first_line = line_state.line_number;
    if ((!bad_line || reader.options.modern_fields) && is_author_line()) break;
    block.record_tag = block.record_tag || has_record_tag();
    take_early_field(record, reader);
  }
  return true;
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

// Reads the record's lines after its author lines. The end of the input is
// tested only after a field has been taken: a last line without a line feed
// is kept when it continues that field. When it would start a new one, it
// is taken under -M, and noted as cut otherwise.
static void take_fields(ArticleRecord& record, const RecordReader& reader) {
  if (line_state.blank_line) return;
  for (;;) {
    take_field(record, reader);
    if (line_state.blank_line) return;
    if (input_stream.at_end && !reader.options.modern_fields) {
      if (wanted_tag(reader) != FieldTag::count || is_author_line()) {
        record.losses |= loss_bit(Loss::last_line_cut);
        record.cut_line = line_state.line_number;
      }
      return;
    }
  }
}

void read_record(const RecordReader& reader, ArticleRecord& record) {
  const ReaderOptions& options = reader.options;
  if (!find_author_line(record, reader)) return;
  record.first_line = line_state.line_number;
  take_lines(record, record.authors, FIELD_SLOTS, Loss::author_lines);
  if (options.write_keys || options.find_duplicates) {
    keep_first_author(record);
  }
  // The modern form of the names is made from the lines as the export
  // writes them, by the writer.
  if (!options.modern_fields) {
    rewrite_authors(record.authors, options.author_form);
  }
  take_fields(record, reader);
  if (bad_line) record.losses |= loss_bit(line_state.bad_line_loss);
}

}  // namespace refmill
