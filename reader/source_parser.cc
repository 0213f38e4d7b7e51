#include "reader/source_parser.h"

#include <cstring>

#include "reader/text.h"

namespace refmill {

static_assert(MAX_SOURCE_LENGTH < SOURCE_WIDTH,
              "the reader's longest source fits the record");

// Characters of the year: those just before the closing parenthesis, so that
// 'DEC 1995' gives '1995'.
constexpr std::ptrdiff_t YEAR_LENGTH = 4;

// The pieces are cut out of a copy by writing zeros into it: each piece ends
// at a cut, and a year that reaches back over the volume's cuts ends there.
void split_source(ArticleRecord& record) {
  char work[MAX_SOURCE_LENGTH + 1];
  copy_text(work, record.source);
  // Found before any cut: a cut would hide the text after it.
  char* close_paren = std::strrchr(work, ')');

  char* cut = std::strchr(work, ':');
  if (cut == nullptr) {
    char* open_paren = std::strrchr(work, '(');
    if (open_paren == nullptr) {
      copy_text(record.journal, work);
      record.volume[0] = '\0';
    } else if (open_paren == work) {
      record.journal[0] = '\0';
      record.volume[0] = '\0';
    } else {
      cut = open_paren - 1;
    }
  }
  if (cut != nullptr) {
    *cut = '\0';
    char* digits = cut;
    while (digits != work && is_digit(digits[-1])) --digits;
    if (digits == work) {
      record.journal[0] = '\0';
    } else {
      // The character before the volume, as a rule a space, belongs to
      // neither piece.
      digits[-1] = '\0';
      copy_text(record.journal, work);
    }
    copy_text(record.volume, digits);
  }

  if (close_paren == nullptr) {
    record.year[0] = '\0';
    return;
  }
  *close_paren = '\0';
  copy_text(record.year, close_paren - work >= YEAR_LENGTH
                             ? close_paren - YEAR_LENGTH
                             : work);
}

}  // namespace refmill
