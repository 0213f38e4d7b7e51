#ifndef REFMILL_WRITER_PHYSREV_WRITER_H_
#define REFMILL_WRITER_PHYSREV_WRITER_H_

#include "reader/article_record.h"

namespace refmill {

// Writes record to output_stream as one LaTeX \item in Phys. Rev. style:
// authors, the title while settings.physrev_title is on, the citation line,
// the abstract when there is one, and an empty line. Tests and reports
// nothing.
void write_physrev_item(const ArticleRecord& record);

}  // namespace refmill

#endif  // REFMILL_WRITER_PHYSREV_WRITER_H_
