#ifndef REFMILL_WRITER_PAGE_RANGE_H_
#define REFMILL_WRITER_PAGE_RANGE_H_

#include <cstddef>

#include "reader/article_record.h"

namespace refmill {

// Room for a page range: each hyphen of the pages may become two.
constexpr std::size_t PAGE_RANGE_WIDTH = 2 * NUMBER_WIDTH;

// Writes the pages ('1234-1240') to range as BibTeX and LaTeX set a range
// ('1234--1240'): each run of hyphens with the white space around it as
// "--", white space inside a page as one space; white space and hyphens at
// either end dropped ('1234-' gives '1234'), all else copied ('L123-L130'
// gives 'L123--L130').
// Always ends range with a zero.
void make_page_range(const char (&pages)[NUMBER_WIDTH],
                     char (&range)[PAGE_RANGE_WIDTH]);

}  // namespace refmill

#endif  // REFMILL_WRITER_PAGE_RANGE_H_
