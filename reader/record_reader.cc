#include "reader/record_reader.h"

#include "cli/settings.h"
#include "reader/line_reader.h"

namespace refmill {

void read_record(ArticleRecord&) {  // STUB
  read_line();
  bad_line = true;
}

void read_field_lines(char (*)[SLOT_WIDTH], std::size_t) {}
void uppercase_in_place(char*) {}

}  // namespace refmill
