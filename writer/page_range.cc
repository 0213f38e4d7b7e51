#include "writer/page_range.h"

#include "reader/text.h"

namespace refmill {

void make_page_range(const char (&pages)[NUMBER_WIDTH],
                     char (&range)[PAGE_RANGE_WIDTH]) {
  // A byte is copied once at most, a run of hyphens takes two for one.
  static_assert(PAGE_RANGE_WIDTH >= 2 * (NUMBER_WIDTH - 1) + 1);
  std::size_t out = 0;
  bool dash = false;   // A hyphen since the last page text,
  bool white = false;  // or white space.
  for (std::size_t i = 0; i < NUMBER_WIDTH && pages[i] != '\0'; ++i) {
    char c = pages[i];
    if (c == '-' || is_white(c)) {
      dash = dash || c == '-';
      white = true;
      continue;
    }
    if (out != 0 && white) {
      if (dash) range[out++] = '-';
      range[out++] = dash ? '-' : ' ';
    }
    dash = white = false;
    range[out++] = c;
  }
  range[out] = '\0';
}

}  // namespace refmill
