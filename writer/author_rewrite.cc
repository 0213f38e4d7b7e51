#include "writer/author_rewrite.h"

namespace refmill {

void rewrite_authors(char (*)[SLOT_WIDTH], std::size_t) {}  // STUB

}  // namespace refmill
