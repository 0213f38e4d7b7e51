#include "cli/convert.h"

#include "cli/settings.h"
#include "reader/article_record.h"
#include "reader/line_reader.h"
#include "reader/record_reader.h"
#include "writer/bibtex_writer.h"
#include "writer/citation_key.h"
#include "writer/physrev_writer.h"

namespace refmill {

// The one record of the run, reused for every article: 60 KB that would
// crowd a stack and must not come from the heap.
static constinit ArticleRecord record{};

std::uint64_t convert_records() {
  std::uint64_t item_count = 0;
  while (!input_stream.at_end) {
    bad_line = false;
    clear_record(record);
    read_record(record);
    if (bad_line) continue;
    ++item_count;
    if (settings.write_keys) assign_citation_key(record);
    if (settings.output_format == 'B') {
      write_bibtex_entry(record);
    } else {
      write_physrev_item(record);
    }
  }
  return item_count;
}

}  // namespace refmill
