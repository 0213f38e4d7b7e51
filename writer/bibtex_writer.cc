#include "writer/bibtex_writer.h"

namespace refmill {

void write_bibtex_entry(const ArticleRecord&) {}  // STUB
bool is_all_digits(const char*) { return true; }

}  // namespace refmill
