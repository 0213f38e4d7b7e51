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
    "braces mended in the authors",
    "braces mended in the title",
    "braces mended in the journal",
    "braces mended in the keywords",
    "braces mended in the address",
    "braces mended in the abstract",
    "braces mended in the ISSN",
};
static_assert(sizeof LOSS_WARNINGS / sizeof LOSS_WARNINGS[0] ==
              static_cast<std::size_t>(Loss::count));
static_assert(FIELD_SLOTS == 10 && ABSTRACT_SLOTS == 74 &&
                  MAX_SOURCE_LENGTH == 511 && NUMBER_WIDTH == 20,
              "the warnings name the capacities");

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
  put_text(standard_output, LOSS_WARNINGS[static_cast<unsigned>(loss)]);
  if (loss == Loss::second_author) {
    put_number(standard_output, second_author_line);
    put_text(standard_output, ": two records run together");
  }
  put_char(standard_output, '\n');
}

// One warning for each loss of the record, in the order of Loss. A record
// dropped lost all: only why is told.
static void warn_of_losses(const ArticleRecord& record, LossSet losses) {
  if ((losses & DROPPING_LOSSES) != 0) losses &= DROPPING_LOSSES;
  for (unsigned kind = 0; losses != 0; ++kind, losses >>= 1) {
    if ((losses & 1) != 0) {
      warn_of(record.first_line, static_cast<Loss>(kind),
              record.second_author_line);
    }
  }
}

static void write_waiting_record();

// The reader tells of a record it drops while it reads the next one: the
// record before it, when it waits for its key, is written first.
static void warn_of_dropped_record(std::uint64_t first_line, Loss reason) {
  write_waiting_record();
  warn_of(first_line, reason);
}

// A record read: dropped, or to be written. Warns of a dropped one, after
// writing the record before it.
static bool is_dropped(const ArticleRecord& record) {
  if (!bad_line) return false;
  if (settings.warn && record.losses != 0) {
    write_waiting_record();
    warn_of_losses(record, record.losses);
  }
  return true;
}

// The records of the run, reused for every article: 60 KB each, which would
// crowd a stack and must not come from the heap. The second one serves -K
// only.
static constinit ArticleRecord records[2]{};

static void write_record(const ArticleRecord& record) {
  writer_losses = 0;
  if (settings.output_format == 'B') {
    write_bibtex_entry(record);
  } else {
    write_physrev_item(record);
  }
  LossSet losses = record.losses | writer_losses;
  if (settings.warn && losses != 0) warn_of_losses(record, losses);
}

// Bytes after the Ctrl-Z that ended the input are lost too.
static void warn_of_input_end() {
  if (!settings.warn || !input_stream.bytes_after_end) return;
  start_warning(line_number);
  put_text(standard_output, "bytes after Ctrl-Z left unread\n");
}

// With -K a record waits for its key while the next record is read: the
// key is begun as soon as the record is read, which sets off the fetch of
// its place in the key set (a miss of the cache, in a set of 1.5 MiB), and
// finished, and the record written, once the next record is read or a
// warning is due. So the output, warnings included, keeps the order of the
// input, as when each record is written at once.
static constinit ArticleRecord* waiting_record = nullptr;
static constinit KeyLookup waiting_lookup{};

static void write_waiting_record() {
  ArticleRecord* record = waiting_record;
  if (record == nullptr) return;
  waiting_record = nullptr;
  finish_citation_key(*record, waiting_lookup);
  write_record(*record);
}

// One loop for both: the plain one, each record written at once, is the
// same code less the key's steps.
template <bool WITH_KEYS>
static std::uint64_t convert_each_record() {
  std::uint64_t item_count = 0;
  ArticleRecord* record = &records[0];
  while (!input_stream.at_end) {
    bad_line = false;
    clear_record(*record);
    read_record(*record);
    if (is_dropped(*record)) continue;
    if (settings.find_duplicates &&
        is_known_article(*record, write_waiting_record)) {
      continue;
    }
    ++item_count;
    if constexpr (WITH_KEYS) {
      KeyLookup lookup = begin_citation_key(*record);
      write_waiting_record();
      waiting_record = record;
      waiting_lookup = lookup;
      record = record == &records[0] ? &records[1] : &records[0];
    } else {
      write_record(*record);
    }
  }
  write_waiting_record();
  return item_count;
}

std::uint64_t convert_records() {
  report_dropped_record = settings.warn ? warn_of_dropped_record : nullptr;
  std::uint64_t item_count = settings.write_keys ? convert_each_record<true>()
                                                 : convert_each_record<false>();
  warn_of_input_end();
  return item_count;
}

}  // namespace refmill
