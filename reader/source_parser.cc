#include "reader/source_parser.h"

#include <cstdint>
#include <cstring>

#include "reader/text.h"

namespace refmill {

static_assert(MAX_SOURCE_LENGTH < SOURCE_WIDTH,
              "the reader's longest source fits the record");

// Characters of the year: those just before the closing parenthesis, so that
// 'DEC 1995' gives '1995'.
constexpr std::size_t YEAR_LENGTH = 4;

// The position of the last c among the length characters at text, or
// length when there is none.
static std::size_t last_of(const char* text, std::size_t length, char c) {
  for (std::size_t i = length; i-- > 0;) {
    if (text[i] == c) return i;
  }
  return length;
}

// The pieces are told by positions in source, not cut out of a copy: the
// volume ends at cut, the journal one character before the volume, and a
// year that reaches back over either of those two positions ends there, as
// if zeros had been written at both.
bool split_source(ArticleRecord& record, std::size_t length) {
  const char* source = record.source;
  if (length > MAX_SOURCE_LENGTH) length = MAX_SOURCE_LENGTH;
  constexpr std::size_t NONE = SIZE_MAX;
  std::size_t close_paren = last_of(source, length, ')');

  const void* colon = std::memchr(source, ':', length);
  std::size_t cut = NONE;
  if (colon != nullptr) {
    cut = static_cast<std::size_t>(static_cast<const char*>(colon) - source);
  } else {
    std::size_t open_paren = last_of(source, length, '(');
    if (open_paren == length) {
      copy_text(record.journal, source, length);
      record.volume[0] = '\0';
    } else if (open_paren == 0) {
      record.journal[0] = '\0';
      record.volume[0] = '\0';
    } else {
      cut = open_paren - 1;
    }
  }
  std::size_t before_volume = NONE;
  bool volume_whole = true;
  if (cut != NONE) {
    std::size_t digits = cut;
    while (digits != 0 && is_digit(source[digits - 1])) --digits;
    if (digits == 0) {
      record.journal[0] = '\0';
    } else {
      // The character before the volume, as a rule a space, belongs to
      // neither piece.
      before_volume = digits - 1;
      copy_text(record.journal, source, before_volume);
    }
    volume_whole = copy_text(record.volume, source + digits, cut - digits);
  }

  if (close_paren == length) {
    record.year[0] = '\0';
    return volume_whole;
  }
  std::size_t year = close_paren >= YEAR_LENGTH ? close_paren - YEAR_LENGTH : 0;
  std::size_t year_end = close_paren;
  if (before_volume >= year && before_volume < year_end) {
    year_end = before_volume;
  }
  if (cut >= year && cut < year_end) year_end = cut;
  // A copy of fixed size, cut by the zero after it: the four bytes lie
  // within the source's array even where the source is shorter.
  static_assert(YEAR_LENGTH < sizeof record.year &&
                MAX_SOURCE_LENGTH + YEAR_LENGTH <= sizeof record.source);
  std::memcpy(record.year, source + year, YEAR_LENGTH);
  record.year[year_end - year] = '\0';
  return volume_whole;
}

}  // namespace refmill
