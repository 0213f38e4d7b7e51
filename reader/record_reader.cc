#include "reader/record_reader.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "reader/line_reader.h"
#include "reader/source_parser.h"
#include "reader/text.h"
#include "writer/author_rewrite.h"

namespace refmill {

static_assert(MAX_VALUE_LENGTH < SLOT_WIDTH &&
                  MAX_VALUE_LENGTH <= MAX_SOURCE_LENGTH,
              "a value fits a slot, the document field and a source whole");

// "Title" to "Address", and "Author".
constexpr TagSet RECORD_TAGS =
    (tag_bit(FieldTag::doi) - 1) | tag_bit(FieldTag::author);

bool is_record_tag(const char* tag, std::size_t length) {
  for (unsigned i = 0; i < std::size(TAG_NAMES); ++i) {
    if ((RECORD_TAGS & tag_bit(static_cast<FieldTag>(i))) != 0 &&
        TAG_NAMES[i] == std::string_view(tag, length)) {
      return true;
    }
  }
  return false;
}

// Whether the current line holds a record's tag; a malformed one in its
// first word.
static bool has_record_tag() {
  if (!line_state.malformed) {
    return (RECORD_TAGS & tag_bit(line_state.tag)) != 0;
  }
  const char* tag = line_state.line_buffer;
  while (is_white(*tag)) ++tag;
  const char* end = tag;
  while (*end != '\0' && !is_white(*end)) ++end;
  return is_record_tag(tag, static_cast<std::size_t>(end - tag));
}

// Hands keep() the current line's value and those of the continuation lines
// after it, up to a tagged or blank line and, with stop_at_empty, an empty
// one. A malformed line has the tag_char of the line before: it ends the
// field right after the tagged line and is taken after a continuation line.
// The loop takes the lines that read_lines_while() does not pass over (a
// long line's pieces, a tab in the value).
template <typename Keep>
static void take_continued(bool stop_at_empty, Keep keep) {
  do {
    keep(line_state.line_value, line_state.line_value_length);
    read_lines_while([&](const PlainLine& plain) {
      const TextLine& line = plain.line;
      if (!plain.continuation ||
          (stop_at_empty && line.length == VALUE_COLUMN)) {
        return false;
      }
      keep(line.text + VALUE_COLUMN, line.length - VALUE_COLUMN);
      return true;
    });
  } while (line_state.tag_char == 0 && !line_state.blank_line &&
           (line_state.line_value_length != 0 || !stop_at_empty));
}

// Takes a multi-line field, a line a slot; lines past slot_count - 1 are cut.
// The slot after the last one kept is emptied: no earlier occurrence shows.
static void take_lines(ArticleRecord& record, char (*slots)[SLOT_WIDTH],
                       std::size_t slot_count, Loss cut) {
  std::size_t kept = 0;
  take_continued(true, [&](const char* value, std::size_t length) {
    std::memcpy(slots[kept], value, length);
    slots[kept][length] = '\0';
    if (kept + 1 < slot_count) {
      ++kept;
    } else {
      record.losses |= loss_bit(cut);
    }
  });
  slots[kept][0] = '\0';
}

// A source's lines are pieces of one text, split where the export's line
// width ran out: joined with nothing between.
static void take_source(ArticleRecord& record, bool modern_fields) {
  std::size_t length = 0;
  take_continued(false, [&](const char* value, std::size_t count) {
    std::size_t room = MAX_SOURCE_LENGTH - length;
    std::size_t taken = count < room ? count : room;
    if (taken != count) record.losses |= loss_bit(Loss::source_length);
    std::memcpy(record.source + length, value, taken);
    length += taken;
  });
  record.source[length] = '\0';
  if (!split_source(record, length)) {
    record.losses |= loss_bit(Loss::volume_length);
  }
  if (modern_fields) copy_text(record.month, source_month(record.source));
}

// Notes loss in record; true when it is new there.
static bool note_loss(ArticleRecord& record, Loss loss) {
  if ((record.losses & loss_bit(loss)) != 0) return false;
  record.losses |= loss_bit(loss);
  return true;
}

// Notes loss for the current line's tag in tags (emptied with a new loss),
// with its first line in lines.
static void note_tag(ArticleRecord& record, Loss loss, FieldTag tag,
                     TagSet& tags, std::uint64_t (&lines)[FIELD_TAG_COUNT]) {
  if (note_loss(record, loss)) tags = 0;
  if ((tags & tag_bit(tag)) != 0) return;
  tags |= tag_bit(tag);
  lines[static_cast<unsigned>(tag)] = line_state.line_number;
}

// Takes the field that the current line starts. Returns false for a
// one-line field, which leaves the reader on its line; a multi-line one
// leaves it on the line that ended it.
[[gnu::always_inline]] static inline bool take_field(ArticleRecord& record,
                                                     const RecordReader& reader,
                                                     FieldTag tag) {
  if ((record.taken_tags & tag_bit(tag)) != 0) {
    note_tag(record, Loss::given_twice, tag, record.repeated_tags,
             record.repeat_lines);
  }
  record.taken_tags |= tag_bit(tag);
  const char* value = line_state.line_value;
  std::size_t length = line_state.line_value_length;
  switch (tag) {
    case FieldTag::title:
      take_lines(record, record.title, FIELD_SLOTS, Loss::title_lines);
      return true;
    case FieldTag::source:
      take_source(record, reader.options.modern_fields);
      return true;
    case FieldTag::keywords:
      take_lines(record, record.keywords, reader.long_slots,
                 Loss::keyword_lines);
      return true;
    case FieldTag::abstract:
      take_lines(record, record.abstract, reader.abstract_slots,
                 Loss::abstract_lines);
      return true;
    case FieldTag::address:
      take_lines(record, record.address, reader.long_slots,
                 Loss::address_lines);
      return true;
    case FieldTag::pages:
      if (!copy_text(record.pages, value, length)) {
        record.losses |= loss_bit(Loss::pages_length);
      }
      if (reader.options.first_page_only) {
        char* dash = std::strchr(record.pages, '-');
        if (dash != nullptr) *dash = '\0';
      }
      break;
    case FieldTag::document:
      copy_text(record.document, value, length);
      uppercase_in_place(record.document, length);
      break;
    case FieldTag::doi:  // Never cut: a value fits a slot.
      copy_text(record.doi, value, length);
      break;
    case FieldTag::issn:
      if (!copy_text(record.issn, value, length)) {
        record.losses |= loss_bit(Loss::issn_length);
      }
      break;
    default:
      break;
  }
  return false;
}

// Reads up to the next well-formed "Author" line. Returns false, with
// bad_line set, when the input ends first or a block whose fields -M took
// ends without one. A last "Author" line without a line feed is kept under
// -M and noted as cut otherwise.
static bool find_author_line(ArticleRecord& record,
                             const RecordReader& reader) {
  bool modern = reader.options.modern_fields;
  for (;;) {
    // The lines passed over since the last blank line: the first, whether
    // one has a record's tag, the first malformed one's rule.
    std::uint64_t first_line = 0;
    bool record_tag = false;
    Loss fault = Loss::no_author_line;
    bad_line = false;
    read_line();
    for (;;) {
      if (bad_line && fault == Loss::no_author_line) {
        fault = line_state.bad_line_loss;
      }
      if (input_stream.at_end || line_state.blank_line) break;
      if (first_line == 0) first_line = line_state.line_number;
      FieldTag tag = line_state.tag;
      if ((!bad_line || modern) && tag == FieldTag::author) return true;
      record_tag = record_tag || has_record_tag();
      // Under -M the fields before the "Author" line are taken, and from the
      // first on bad_line stays set: a malformed line among them drops the
      // record. Otherwise each wanted tag among them is noted as dropped.
      bool wanted = !bad_line && (reader.wanted & tag_bit(tag)) != 0;
      if (wanted && modern) {
        if (note_loss(record, Loss::fields_before_author)) {
          record.early_line = line_state.line_number;
        }
        if (!take_field(record, reader, tag)) read_line();
        continue;
      }
      if (wanted) {
        note_tag(record, Loss::dropped_before_author, tag, record.early_tags,
                 record.tag_lines);
      }
      // A malformed line before the first field (a header with no blank line
      // after it) drops nothing.
      if (!modern ||
          (record.losses & loss_bit(Loss::fields_before_author)) == 0) {
        bad_line = false;
      }
      read_line();
    }
    bool at_end = input_stream.at_end;
    if (at_end && !line_state.blank_line && !bad_line &&
        line_state.tag == FieldTag::author) {
      if (modern) return true;
      note_loss(record, Loss::last_line_cut);
      record.cut_line = line_state.line_number;
    }
    if (record_tag && reader.options.report_dropped_record) {
      reader.options.report_dropped_record(first_line, fault);
    }
    // At the end no record: what its fields before lost is no loss. Fields
    // that -M took go with their block.
    bool took_fields =
        (record.losses & loss_bit(Loss::fields_before_author)) != 0;
    record.losses &= at_end ? loss_bit(Loss::last_line_cut) : 0;
    if (at_end || took_fields) {
      bad_line = true;
      return false;
    }
  }
}

// Reads the lines after the author lines, passing over those up to a blank
// line or one that stops. The end of the input is tested after a field,
// which a last line without a line feed may continue.
static void take_fields(ArticleRecord& record, const RecordReader& reader) {
  const TagSet stops = reader.wanted | tag_bit(FieldTag::author);
  if (line_state.blank_line) return;
  for (;;) {
    FieldTag tag = line_state.tag;
    bool wanted = (reader.wanted & tag_bit(tag)) != 0;
    // A second "Author" line: the blank line before it held spaces.
    if (tag == FieldTag::author && note_loss(record, Loss::second_author)) {
      record.second_author_line = line_state.line_number;
    }
    if (!wanted || !take_field(record, reader, tag)) {
      read_lines_while([stops](const PlainLine& plain) {
        return plain.continuation ||
               (plain.line.length != 0 && (stops & tag_bit(plain.tag)) == 0);
      });
    }
    if (line_state.blank_line) return;
    if (input_stream.at_end && !reader.options.modern_fields) {
      if ((stops & tag_bit(line_state.tag)) != 0) {
        record.losses |= loss_bit(Loss::last_line_cut);
        record.cut_line = line_state.line_number;
      }
      return;
    }
  }
}

// Slots past a field's empty one are left alone: 512 bytes apart, their
// heads fall into a few cache sets, and clearing all of them missed the
// cache on nearly each one.
template <std::size_t N>
static void clear_field(char (&slots)[N][SLOT_WIDTH]) {
  slots[0][0] = '\0';
  for (std::size_t i = 1; i < N && slots[i][0] != '\0'; ++i) {
    slots[i][0] = '\0';
  }
}

void clear_record(ArticleRecord& record) {
  clear_field(record.authors);
  clear_field(record.title);
  clear_field(record.keywords);
  clear_field(record.address);
  clear_field(record.abstract);
  for (char* text :
       {record.source, record.document, record.journal, record.pages,
        record.volume, record.year, record.first_author, record.key, record.doi,
        record.issn, record.month}) {
    text[0] = '\0';
  }
  record.first_line = 0;
  record.losses = 0;
  record.second_author_line = 0;
  record.taken_tags = 0;
}

RecordReader make_record_reader(const ReaderOptions& options) {
  bool modern = options.modern_fields;
  auto bit_if = [](bool wanted, FieldTag tag) {
    return wanted ? tag_bit(tag) : TagSet{0};
  };
  TagSet wanted = tag_bit(FieldTag::title) | tag_bit(FieldTag::source) |
                  tag_bit(FieldTag::pages) | tag_bit(FieldTag::document) |
                  bit_if(options.write_keywords, FieldTag::keywords) |
                  bit_if(options.write_abstract, FieldTag::abstract) |
                  bit_if(options.write_address, FieldTag::address) |
                  bit_if(modern || options.find_duplicates, FieldTag::doi) |
                  bit_if(modern, FieldTag::issn);
  return {options, wanted, modern ? LONG_FIELD_SLOTS : FIELD_SLOTS,
          modern ? LONG_FIELD_SLOTS : ABSTRACT_LINES + 1};
}

void read_record(const RecordReader& reader, ArticleRecord& record) {
  const ReaderOptions& options = reader.options;
  if (!find_author_line(record, reader)) return;
  record.first_line = line_state.line_number;
  take_lines(record, record.authors, FIELD_SLOTS, Loss::author_lines);
  // The start of the author lines as read, for a key the same under every
  // option: a fixed copy costs less than a look for the comma.
  static_assert(
      FIRST_AUTHOR_SPAN < FIRST_AUTHOR_WIDTH && FIRST_AUTHOR_SPAN <= SLOT_WIDTH,
      "the copy stays within the slot and leaves room for a zero");
  if (options.write_keys || options.find_duplicates) {
    const char* line =
        record.authors[0][0] != '\0' ? record.authors[0] : record.authors[1];
    std::memcpy(record.first_author, line, FIRST_AUTHOR_SPAN);
    record.first_author[FIRST_AUTHOR_SPAN] = '\0';
  }
  if (!options.modern_fields) {
    rewrite_authors(record.authors, options.author_form);
  }
  take_fields(record, reader);
  if (bad_line) record.losses |= loss_bit(line_state.bad_line_loss);
}

}  // namespace refmill
