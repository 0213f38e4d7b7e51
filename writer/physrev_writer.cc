#include "writer/physrev_writer.h"

namespace refmill {

void write_physrev_item(const ArticleRecord&) {}  // STUB

}  // namespace refmill
