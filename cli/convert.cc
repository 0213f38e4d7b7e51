#include "cli/convert.h"

#include "cli/known_articles.h"
#include "cli/settings.h"
#include "platform/console.h"
#include "platform/dos_text.h"
#include "reader/article_record.h"
#include "reader/line_reader.h"
#include "reader/record_reader.h"
#include "reader/source_parser.h"
#include "writer/bibtex_writer.h"
#include "writer/citation_key.h"
#include "writer/field_writer.h"
#include "writer/journal_names.h"
#include "writer/physrev_writer.h"

namespace refmill {

// The warning for each kind of loss, in the order of Loss.
static constexpr const char* LOSS_WARNINGS[] = {
    "record dropped: tab in column 1",
    "record dropped: no space in column 1",
    "record dropped: tab in column 11",
    "record dropped: no space in column 11",
    "record dropped: line shorter than 11 characters",
    "record dropped: no Author line",
    "author cut at 9 lines",
    "title cut at 9 lines",
    "keywords cut at 9 lines",
    "address cut at 9 lines",
    "abstract cut at 73 lines",
    "source cut at 511 characters",
    "pages cut at 19 characters",
    "volume cut at 19 characters",
    "ISSN cut at 19 characters",
    "authors past the lines' room left out, the list ends in et al.",
    "DOI left out: it holds what no DOI holds",
    "second Author line at line ",
    "fields before the Author line",
    " before the Author line dropped",
    " given twice, the later kept",
    "last line has no line end",
    "braces mended in the authors",
    "braces mended in the title",
    "braces mended in the journal",
    "braces mended in the keywords",
    "braces mended in the address",
    "braces mended in the abstract",
    "braces mended in the ISSN",
    "ISSN written as it stands: not 8 digits (the last may be X)",
    "no field at all: written as note={no data}",
    "a letter without a LaTeX form written as ?",
};
static_assert(sizeof LOSS_WARNINGS / sizeof LOSS_WARNINGS[0] ==
              static_cast<std::size_t>(Loss::count));
static_assert(SHORT_FIELD_LINES == 9 && ABSTRACT_LINES == 73 &&
                  MAX_SOURCE_LENGTH == 511 && NUMBER_WIDTH == 20,
              "the warnings name the capacities");

// Under -M the long fields hold 400 lines.
static constexpr const char* MODERN_CUT_WARNINGS[] = {
    "keywords cut at 400 lines",
    "address cut at 400 lines",
    "abstract cut at 400 lines",
};
static_assert(MODERN_FIELD_LINES == 400 &&
              static_cast<unsigned>(Loss::abstract_lines) -
                      static_cast<unsigned>(Loss::keyword_lines) ==
                  2 &&
              static_cast<unsigned>(Loss::address_lines) ==
                  static_cast<unsigned>(Loss::keyword_lines) + 1);

// The tags of FieldTag, as the export writes them.
static constexpr const char* FIELD_TAGS[] = {
    "Title",    "Source",  "Page(s)", "Document", "KeyWords+",
    "Abstract", "Address", "DOI",     "ISSN",
};
static_assert(sizeof FIELD_TAGS / sizeof FIELD_TAGS[0] == FIELD_TAG_COUNT);

// Starts a warning line: "NAME:LINE: ", as editors and compilers read it.
static void start_warning(std::uint64_t line) {
  put_text(standard_output, settings.input_name);
  put_char(standard_output, ':');
  put_number(standard_output, line);
  put_text(standard_output, ": ");
}

static void warn_of(std::uint64_t line, Loss loss,
                    std::uint64_t second_author_line = 0) {
  start_warning(line);
  unsigned kind = static_cast<unsigned>(loss);
  bool modern_cut = settings.modern_fields && loss >= Loss::keyword_lines &&
                    loss <= Loss::abstract_lines;
  put_text(standard_output,
           modern_cut ? MODERN_CUT_WARNINGS[kind - static_cast<unsigned>(
                                                       Loss::keyword_lines)]
                      : LOSS_WARNINGS[kind]);
  if (loss == Loss::second_author) {
    put_number(standard_output, second_author_line);
    put_text(standard_output, ": two records run together");
  }
  put_char(standard_output, '\n');
}

// The tags that the run's writer writes: a field of another tag dropped
// before the "Author" line is no loss. Phys. Rev. writes no keywords,
// address or entry type, and with -t no title.
static TagSet written_tags() {
  if (settings.output_format == 'B') return ~TagSet{0};
  TagSet tags = tag_bit(FieldTag::source) | tag_bit(FieldTag::pages) |
                tag_bit(FieldTag::abstract);
  if (settings.physrev_title) tags |= tag_bit(FieldTag::title);
  return tags;
}

// One warning for each tag of tags, "NAME:LINE: TAG what", at its line.
static void warn_of_tags(TagSet tags, const std::uint64_t* lines, Loss loss) {
  for (unsigned tag = 0; tag < FIELD_TAG_COUNT; ++tag) {
    if ((tags & (1u << tag)) == 0) continue;
    start_warning(lines[tag]);
    put_text(standard_output, FIELD_TAGS[tag]);
    put_text(standard_output, LOSS_WARNINGS[static_cast<unsigned>(loss)]);
    put_char(standard_output, '\n');
  }
}

// One warning for each loss of the record, in the order of Loss. A record
// dropped lost all: only why is told.
static void warn_of_losses(const ArticleRecord& record, LossSet losses) {
  if ((losses & DROPPING_LOSSES) != 0) losses &= DROPPING_LOSSES;
  for (unsigned kind = 0; losses != 0; ++kind, losses >>= 1) {
    if ((losses & 1) == 0) continue;
    switch (static_cast<Loss>(kind)) {
      case Loss::fields_before_author:
        warn_of(record.early_line, Loss::fields_before_author);
        break;
      case Loss::dropped_before_author:
        warn_of_tags(record.early_tags & written_tags(), record.tag_lines,
                     Loss::dropped_before_author);
        break;
      case Loss::given_twice:
        warn_of_tags(record.repeated_tags, record.repeat_lines,
                     Loss::given_twice);
        break;
      case Loss::last_line_cut:
        warn_of(record.cut_line, Loss::last_line_cut);
        break;
      default:
        warn_of(record.first_line, static_cast<Loss>(kind),
                record.second_author_line);
    }
  }
}

// The words of the journal just written that no table holds, once for each
// journal, so that they can go into a -j table.
static void warn_of_journal_words(const ArticleRecord& record) {
  std::span<const UnknownWord> words = unknown_journal_words();
  if (words.empty()) return;
  JournalNote note = note_named_journal(record.journal);
  if (note == JournalNote::again || note == JournalNote::silent) return;
  if (note == JournalNote::set_full) {
    start_warning(record.first_line);
    put_text(standard_output, "more journals with unknown words than ");
    put_number(standard_output, NAMED_JOURNAL_MAX);
    put_text(standard_output, "; no more are named\n");
    return;
  }
  for (const UnknownWord& word : words) {
    start_warning(record.first_line);
    put_text(standard_output, "journal word ");
    put_text(standard_output, word.index.data(), word.index.size());
    put_text(standard_output, " not known, written \"");
    put_text(standard_output, word.written.data(), word.written.size());
    put_text(standard_output, "\"\n");
  }
}

// A record read: dropped, or to be written. Warns of a dropped one.
static bool is_dropped(const ArticleRecord& record) {
  if (!bad_line) return false;
  if (settings.warn && record.losses != 0) {
    warn_of_losses(record, record.losses);
  }
  return true;
}

static void warn_of_dropped_record(std::uint64_t first_line, Loss reason) {
  warn_of(first_line, reason);
}

// The record of the run, reused for every article: 60 KB, which would crowd
// a stack and must not come from the heap.
static constinit ArticleRecord record{};

// The citation keys of the run (-K): 1.5 MiB, untouched without -K.
static constinit std::uint32_t key_slots[KEY_SET_SLOTS]{};
static constinit KeySet key_set{key_slots, KEY_SET_SLOTS, 0};

// The entry the writers gather, and what they need of the options.
static constinit Entry entry{};

WriterOptions writer_options() {
  return {{settings.latex_safe_text, settings.utf8_text},
          {settings.commas_to_and, settings.dot_initials,
           settings.output_format != 'P',
           settings.output_format != 'P' && settings.utf8_text},
          settings.modern_fields,
          settings.write_keys,
          settings.use_abstract_label,
          settings.physrev_title};
}

static void write_record(const ArticleRecord& record) {
  entry.losses = 0;
  if (settings.output_format == 'B') {
    write_bibtex_entry(entry, record);
  } else {
    write_physrev_item(entry, record);
  }
  LossSet losses = record.losses | entry.losses;
  if (settings.warn && losses != 0) warn_of_losses(record, losses);
  if (settings.warn) warn_of_journal_words(record);
}

// Bytes after the Ctrl-Z that ended the input are lost too.
static void warn_of_input_end() {
  if (!settings.warn || !input_stream.bytes_after_end) return;
  start_warning(line_state.line_number);
  put_text(standard_output, "bytes after Ctrl-Z left unread\n");
}

ReaderOptions reader_options() {
  ReaderOptions options;
  options.write_keywords = settings.write_keywords;
  options.write_abstract = settings.write_abstract;
  options.write_address = settings.write_address;
  options.first_page_only = settings.first_page_only;
  options.write_keys = settings.write_keys;
  options.modern_fields = settings.modern_fields;
  options.find_duplicates = settings.find_duplicates;
  options.author_form = {settings.dot_initials, settings.commas_to_and,
                         settings.latex_safe_text};
  options.report_dropped_record =
      settings.warn ? warn_of_dropped_record : nullptr;
  return options;
}

std::uint64_t convert_records() {
  static WriterOptions options;
  options = writer_options();
  entry.options = &options;
  const RecordReader reader = make_record_reader(reader_options());
  std::uint64_t item_count = 0;
  while (!input_stream.at_end) {
    bad_line = false;
    clear_record(record);
    read_record(reader, record);
    if (is_dropped(record)) continue;
    // The base key tells the article too: it is made once for both.
    std::size_t base_length = 0;
    if (settings.write_keys || settings.find_duplicates) {
      base_length = make_base_key(record, record.key);
    }
    if (settings.find_duplicates &&
        is_known_article(record, {record.key, base_length})) {
      continue;
    }
    ++item_count;
    if (settings.write_keys) {
      make_key_unique(key_set, record.key, base_length, record.first_line);
    }
    write_record(record);
  }
  warn_of_input_end();
  return item_count;
}

bool reserve_citation_key(const char* key, std::size_t length) {
  return reserve_key(key_set, key, length);
}

void reset_citation_keys() { clear_key_set(key_set); }

}  // namespace refmill
