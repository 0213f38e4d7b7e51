#include "cli/convert.h"

#include "cli/settings.h"
#include "reader/article_record.h"
#include "reader/line_reader.h"
#include "reader/record_reader.h"
#include "writer/bibtex_writer.h"
#include "writer/citation_key.h"
#include "writer/physrev_writer.h"

namespace refmill {

// The records of the run, reused for every article: 60 KB each, which would
// crowd a stack and must not come from the heap. The second one serves -K
// only.
static constinit ArticleRecord records[2]{};

static void write_record(const ArticleRecord& record) {
  if (settings.output_format == 'B') {
    write_bibtex_entry(record);
  } else {
    write_physrev_item(record);
  }
}

// With -K the two records take turns: a record's key is begun as soon as
// the record is read, which sets off the fetch of its place in the key set,
// and finished, and the record written, once the next record is read. The
// fetch, a miss of every cache in a set of a megabyte and more, is long
// done by then. The output is what writing each record at once would give.
static std::uint64_t convert_records_with_keys() {
  std::uint64_t item_count = 0;
  ArticleRecord* waiting = nullptr;
  KeyLookup waiting_lookup{};
  ArticleRecord* record = &records[0];
  while (!input_stream.at_end) {
    bad_line = false;
    clear_record(*record);
    read_record(*record);
    if (bad_line) continue;
    ++item_count;
    KeyLookup lookup = begin_citation_key(*record);
    if (waiting != nullptr) {
      finish_citation_key(*waiting, waiting_lookup);
      write_record(*waiting);
    }
    waiting = record;
    waiting_lookup = lookup;
    record = record == &records[0] ? &records[1] : &records[0];
  }
  if (waiting != nullptr) {
    finish_citation_key(*waiting, waiting_lookup);
    write_record(*waiting);
  }
  return item_count;
}

std::uint64_t convert_records() {
  if (settings.write_keys) return convert_records_with_keys();
  ArticleRecord& record = records[0];
  std::uint64_t item_count = 0;
  while (!input_stream.at_end) {
    bad_line = false;
    clear_record(record);
    read_record(record);
    if (bad_line) continue;
    ++item_count;
    write_record(record);
  }
  return item_count;
}

}  // namespace refmill
