#include "writer/page_range.h"

#include "reader/text.h"

namespace refmill {

static bool is_dash_or_white(char c) { return c == '-' || is_white(c); }

void make_page_range(const char (&pages)[NUMBER_WIDTH],
                     char (&range)[PAGE_RANGE_WIDTH]) {
  // Every byte is copied at most once and a run of hyphens takes at most
  // two bytes for one, so the range fits whatever the pages hold.
  static_assert(PAGE_RANGE_WIDTH >= 2 * (NUMBER_WIDTH - 1) + 1);
  std::size_t out = 0;
  bool dash = false;  // A run of hyphens since the last page text.
  for (std::size_t i = 0; i < NUMBER_WIDTH && pages[i] != '\0'; ++i) {
    char c = pages[i];
    if (is_dash_or_white(c)) {
      dash = dash || c == '-';
      continue;
    }
    // White space inside a page text ('12 34') stays one space.
    if (out != 0 && !dash && is_white(pages[i - 1])) range[out++] = ' ';
    if (out != 0 && dash) {
      range[out++] = '-';
      range[out++] = '-';
    }
    dash = false;
    range[out++] = c;
  }
  range[out] = '\0';
}

}  // namespace refmill
