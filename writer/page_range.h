#ifndef REFMILL_WRITER_PAGE_RANGE_H_
#define REFMILL_WRITER_PAGE_RANGE_H_

#include <cstddef>

#include "reader/article_record.h"

namespace refmill {

// Room for a page range: each hyphen of the pages may become two.
constexpr std::size_t PAGE_RANGE_WIDTH = 2 * NUMBER_WIDTH;

// Writes the pages, as the "Page(s)" line gave them ('1234-1240'), as the
// range that BibTeX and LaTeX set with an en dash ('1234--1240') into range:
// each run of hyphens, with the white space around it, becomes "--"; white
// space at either end and a run of hyphens first or last are dropped
// ('1234-' gives '1234'), white space inside a page one space; everything
// else is copied ('L123-L130' gives 'L123--L130', '1234' stays). Always ends
// range with a zero.
void make_page_range(const char (&pages)[NUMBER_WIDTH],
                     char (&range)[PAGE_RANGE_WIDTH]);

}  // namespace refmill

#endif  // REFMILL_WRITER_PAGE_RANGE_H_
