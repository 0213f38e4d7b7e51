#include "cli/convert.h"

#include <iterator>

#include "cli/message_table.h"
#include "cli/settings.h"
#include "platform/console.h"
#include "platform/system.h"
#include "reader/bib_reader.h"
#include "reader/line_reader.h"
#include "reader/source_parser.h"
#include "writer/article_set.h"
#include "writer/bibtex_writer.h"
#include "writer/citation_key.h"
#include "writer/journal_names.h"
#include "writer/physrev_writer.h"

namespace refmill {

static_assert(std::size(LOSS_WARNINGS) ==
              static_cast<std::size_t>(Loss::count));
static_assert(std::size(FIELD_TAGS) == FIELD_TAG_COUNT);
static_assert(SHORT_FIELD_LINES == 9 && ABSTRACT_LINES == 73 &&
                  MAX_SOURCE_LENGTH == 511 && NUMBER_WIDTH == 20 &&
                  MODERN_FIELD_LINES == 400 && NAMED_JOURNAL_MAX == 4096,
              "the warnings name the capacities");
constexpr auto KEYWORD_LINES = static_cast<unsigned>(Loss::keyword_lines);
static_assert(Loss{KEYWORD_LINES + 1} == Loss::address_lines &&
                  Loss{KEYWORD_LINES + 2} == Loss::abstract_lines,
              "MODERN_CUT_WARNINGS follows Loss");

void put_place(const char* name, std::uint64_t line) {
  put_text(standard_output, name);
  put_char(standard_output, ':');
  put_number(standard_output, line);
}

void put_line(std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) {
    put_text(standard_output, part.data(), part.size());
  }
  put_char(standard_output, '\n');
}

// Writes where in the input a warning is: "NAME:LINE: ".
static void begin_warning(std::uint64_t line) {
  put_place(settings.input_name, line);
  put_text(standard_output, ": ");
}

static void warn(std::uint64_t line,
                 std::initializer_list<std::string_view> parts) {
  begin_warning(line);
  put_line(parts);
}

// The warning of loss at line; also the reader's report of a dropped record.
static void warn_of_loss(std::uint64_t line, Loss loss) {
  auto kind = static_cast<unsigned>(loss);
  unsigned long_field = kind - KEYWORD_LINES;  // Wraps around below.
  bool modern_cut =
      settings.modern_fields && long_field < std::size(MODERN_CUT_WARNINGS);
  warn(line,
       {modern_cut ? MODERN_CUT_WARNINGS[long_field] : LOSS_WARNINGS[kind]});
}

// One warning "TAG what" for each tag of tags, at its line.
static void warn_of_tags(TagSet tags, const std::uint64_t* lines,
                         const char* what) {
  for (unsigned tag = 0; tag < FIELD_TAG_COUNT; ++tag) {
    if ((tags & (1u << tag)) != 0) warn(lines[tag], {FIELD_TAGS[tag], what});
  }
}

// The tags that the run's writer writes: a field of another tag dropped
// before the "Author" line is no loss.
static TagSet written_tags() {
  if (settings.output_format == 'B') return ~TagSet{0};
  TagSet tags = tag_bit(FieldTag::source) | tag_bit(FieldTag::pages) |
                tag_bit(FieldTag::abstract);
  if (settings.physrev_title) tags |= tag_bit(FieldTag::title);
  return tags;
}

// One warning for each loss of the record, in the order of Loss. Of a
// record dropped, only why is told.
static void warn_of_losses(const ArticleRecord& record, LossSet losses) {
  if ((losses & DROPPING_LOSSES) != 0) losses &= DROPPING_LOSSES;
  for (unsigned kind = 0; losses != 0; ++kind, losses >>= 1) {
    if ((losses & 1) == 0) continue;
    auto loss = static_cast<Loss>(kind);
    switch (loss) {
      case Loss::second_author:
        begin_warning(record.first_line);
        put_text(standard_output, LOSS_WARNINGS[kind]);
        put_number(standard_output, record.second_author_line);
        put_line({": two records run together"});
        break;
      case Loss::fields_before_author:
        warn_of_loss(record.early_line, loss);
        break;
      case Loss::dropped_before_author:
        warn_of_tags(record.early_tags & written_tags(), record.tag_lines,
                     LOSS_WARNINGS[kind]);
        break;
      case Loss::given_twice:
        warn_of_tags(record.repeated_tags, record.repeat_lines,
                     LOSS_WARNINGS[kind]);
        break;
      case Loss::last_line_cut:
        warn_of_loss(record.cut_line, loss);
        break;
      default:
        warn_of_loss(record.first_line, loss);
    }
  }
}

// The words of the journal just written that no table holds, once for each
// journal, so that they can go into a -j table.
static void warn_of_journal_words(const ArticleRecord& record) {
  std::span<const UnknownWord> words = unknown_journal_words();
  if (words.empty()) return;
  JournalNote note = note_named_journal(record.journal);
  if (note == JournalNote::set_full) {
    warn(record.first_line,
         {"more journals with unknown words than 4096; no more are named"});
  }
  if (note != JournalNote::first) return;
  for (const UnknownWord& word : words) {
    warn(record.first_line, {"journal word ", word.index,
                             " not known, written \"", word.written, "\""});
  }
}

// The storage of the run: the record (60 KB, too much for a stack), the key
// set of -K (1.5 MiB, untouched without it) and the entry buffer.
static constinit ArticleRecord record{};
static constinit std::uint32_t key_slots[KEY_SET_SLOTS]{};
static constinit KeySet key_set{key_slots, KEY_SET_SLOTS, 0};
static constinit Entry entry{};

std::uint64_t duplicate_count = 0;

// What the load of the -A files ran out of, and the file it reads: its
// index in bibliography_names plus 1, since 0 is the input.
static constinit bool keys_full = false;
static constinit bool out_of_memory = false;
static constinit std::uint32_t loading_file = 0;
static constexpr char OUT_OF_MEMORY[] = "Out of memory for the articles seen";

static void take_entry(const BibEntry& bib, const ArticleRecord& article) {
  // A key past the key set's room could be made again: refused, not risked.
  keys_full |=
      settings.write_keys && !reserve_key(key_set, bib.key, bib.key_length);
  if (!bib.counted) return;
  static ArticleIdentity identity;
  char key[CITATION_KEY_WIDTH];
  identify_article(article, {key, make_base_key(article, key)}, identity);
  ArticleMatch ignored;
  out_of_memory |= find_or_add_article(identity, {loading_file, bib.line},
                                       ignored) == ArticleLookup::out_of_memory;
}

bool load_bibliographies() {
  for (int i = 0; i < settings.bibliography_count; ++i) {
    const char* name = settings.bibliography_names[i];
    loading_file = static_cast<std::uint32_t>(i + 1);
    BibResult result = read_bibliography(name, take_entry);
    if (result.status == BibStatus::cannot_open) {
      put_line({"Cannot open bibliography ", name});
      return false;
    }
    if (result.status == BibStatus::unbalanced) {
      put_place(name, result.line);
      put_line({": unbalanced braces in entry ", result.key});
      return false;
    }
    // A full key set outranks a full memory.
    if (keys_full || out_of_memory) {
      put_line({keys_full ? "Too many citation keys in the bibliographies"
                          : OUT_OF_MEMORY});
      return false;
    }
  }
  return true;
}

// Whether record's article was written or read before; a new one is noted,
// one left out counted and, under -w, named.
static bool is_known_article(std::string_view base_key) {
  static ArticleIdentity identity;
  identify_article(record, base_key, identity);
  ArticleMatch match;
  ArticleLookup lookup =
      find_or_add_article(identity, {0, record.first_line}, match);
  if (lookup == ArticleLookup::out_of_memory && !out_of_memory) {
    // Written twice is better than stopped: the record stays.
    put_line({OUT_OF_MEMORY});
    out_of_memory = true;
  }
  if (lookup != ArticleLookup::found) return false;
  ++duplicate_count;
  if (!settings.warn) return true;
  begin_warning(record.first_line);
  put_text(standard_output, "duplicate of ");
  std::uint32_t file = match.origin.file;
  put_place(
      file == 0 ? settings.input_name : settings.bibliography_names[file - 1],
      match.origin.line);
  if (match.by_doi) {
    put_line({" (doi ", identity.doi, ")"});
  } else {
    put_line({" (first author, year, volume, page and title word)"});
  }
  return true;
}

void reset_conversion() {
  clear_key_set(key_set);
  reset_article_set();
  duplicate_count = 0;
  keys_full = false;
  out_of_memory = false;
}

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

ReaderOptions reader_options() {
  return {.write_keywords = settings.write_keywords,
          .write_abstract = settings.write_abstract,
          .write_address = settings.write_address,
          .first_page_only = settings.first_page_only,
          .write_keys = settings.write_keys,
          .modern_fields = settings.modern_fields,
          .find_duplicates = settings.find_duplicates,
          .author_form = {settings.dot_initials, settings.commas_to_and,
                          settings.latex_safe_text},
          .report_dropped_record = settings.warn ? warn_of_loss : nullptr};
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
    if (bad_line) {
      if (settings.warn) warn_of_losses(record, record.losses);
      continue;
    }
    // The base key tells the article too: it is made once for both.
    std::size_t base_length = 0;
    if (settings.write_keys || settings.find_duplicates) {
      base_length = make_base_key(record, record.key);
    }
    if (settings.find_duplicates &&
        is_known_article({record.key, base_length})) {
      continue;
    }
    ++item_count;
    if (settings.write_keys) {
      make_key_unique(key_set, record.key, base_length, record.first_line);
    }
    entry.losses = 0;
    if (settings.output_format == 'B') {
      write_bibtex_entry(entry, record);
    } else {
      write_physrev_item(entry, record);
    }
    if (settings.warn) {
      warn_of_losses(record, record.losses | entry.losses);
      warn_of_journal_words(record);
    }
  }
  // Bytes after the Ctrl-Z that ended the input are lost too.
  if (settings.warn && input_stream.bytes_after_end) {
    warn(line_state.line_number, {"bytes after Ctrl-Z left unread"});
  }
  return item_count;
}

}  // namespace refmill
