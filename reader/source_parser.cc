#include "reader/source_parser.h"

namespace refmill {

void split_source(ArticleRecord&) {}  // STUB

}  // namespace refmill
