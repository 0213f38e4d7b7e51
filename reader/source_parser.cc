#include "reader/source_parser.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "platform/byte_scan.h"
#include "reader/text.h"

namespace refmill {

static_assert(MAX_SOURCE_LENGTH < SOURCE_WIDTH && SCAN_BLOCK <= NUMBER_WIDTH,
              "the reader's longest source fits the record, a block a volume");

// Characters of the year: those before the ")", so 'DEC 1995' gives '1995'.
constexpr std::size_t YEAR_LENGTH = 4;

constexpr std::size_t NONE = std::string_view::npos;

// The blocks that hold the characters of a source lie within its array.
static_assert((MAX_SOURCE_LENGTH - 1) / SCAN_BLOCK * SCAN_BLOCK + SCAN_BLOCK <=
              SOURCE_WIDTH);

// The first c among the length characters of source, a block at a time.
static std::size_t find_in_source(const char (&source)[SOURCE_WIDTH],
                                  std::size_t length, char c) {
  for (std::size_t i = 0; i < length; i += SCAN_BLOCK) {
    unsigned marks = marks_of(flag_bytes_equal(source + i, c));
    if (marks != 0) {
      std::size_t at = i + static_cast<std::size_t>(std::countr_zero(marks));
      return at < length ? at : NONE;
    }
  }
  return NONE;
}

// The first length characters of source as the journal, a block at a time.
static void take_journal(ArticleRecord& record, std::size_t length) {
  for (std::size_t i = 0; i < length; i += SCAN_BLOCK) {
    std::memcpy(record.journal + i, record.source + i, SCAN_BLOCK);
  }
  record.journal[length] = '\0';
}

// The pieces are told by positions in source, not cut out of a copy: a year
// that reaches back over the volume's end or the journal's ends there.
bool split_source(ArticleRecord& record, std::size_t length) {
  const char* source = record.source;
  std::string_view text(source, std::min(length, MAX_SOURCE_LENGTH));
  std::size_t cut = find_in_source(record.source, text.size(), ':');
  if (cut == NONE) {
    std::size_t open_paren = text.rfind('(');
    if (open_paren != 0 && open_paren != NONE) cut = open_paren - 1;
  }
  record.journal[0] = '\0';
  record.volume[0] = '\0';
  record.year[0] = '\0';
  if (cut == NONE && text.find('(') == NONE) {
    take_journal(record, text.size());
  }
  std::size_t before_volume = NONE;
  bool volume_whole = true;
  if (cut != NONE) {
    std::size_t digits = cut;
    while (digits != 0 && is_digit(source[digits - 1])) --digits;
    // The character before the volume, as a rule a space, is in no piece.
    if (digits != 0) {
      before_volume = digits - 1;
      take_journal(record, before_volume);
    }
    std::size_t volume = cut - digits;
    // Nearly every volume is copied as one block, which the arrays hold.
    if (volume < SCAN_BLOCK && digits + SCAN_BLOCK <= SOURCE_WIDTH) {
      std::memcpy(record.volume, source + digits, SCAN_BLOCK);
      record.volume[volume] = '\0';
    } else {
      volume_whole = copy_text(record.volume, source + digits, volume);
    }
  }
  std::size_t close_paren = text.rfind(')');
  if (close_paren == NONE) return volume_whole;
  std::size_t year = close_paren >= YEAR_LENGTH ? close_paren - YEAR_LENGTH : 0;
  std::size_t year_end = close_paren;
  for (std::size_t stop : {before_volume, cut}) {
    if (stop >= year && stop < year_end) year_end = stop;
  }
  // A copy of fixed size, cut by the zero after it: the four bytes lie
  // within the array even where the source is shorter.
  static_assert(MAX_SOURCE_LENGTH + YEAR_LENGTH <= sizeof record.source);
  std::memcpy(record.year, source + year, YEAR_LENGTH);
  record.year[year_end - year] = '\0';
  return volume_whole;
}

// The macro of the month that word is the name or a start of, or nullptr.
static const char* month_of_word(std::string_view word) {
  static constexpr std::string_view NAMES[] = {
      "january", "february", "march",     "april",   "may",      "june",
      "july",    "august",   "september", "october", "november", "december"};
  static constexpr char MACROS[][4] = {"jan", "feb", "mar", "apr",
                                       "may", "jun", "jul", "aug",
                                       "sep", "oct", "nov", "dec"};
  if (word.size() < 3) return nullptr;
  for (std::size_t month = 0; month < 12; ++month) {
    std::string_view name = NAMES[month];
    std::size_t i = 0;
    while (i < word.size() && i < name.size() &&
           ascii_lower(word[i]) == name[i]) {
      ++i;
    }
    if (i == word.size()) return MACROS[month];
  }
  return nullptr;
}

const char* source_month(const char* source) {
  const void* zero = std::memchr(source, '\0', MAX_SOURCE_LENGTH);
  std::string_view text(source, zero != nullptr
                                    ? static_cast<const char*>(zero) - source
                                    : MAX_SOURCE_LENGTH);
  std::size_t close = text.rfind(')');
  std::size_t open = close == NONE ? NONE : text.rfind('(', close);
  if (open == NONE) return "";
  for (std::size_t i = open + 1; i < close;) {
    std::size_t word = i;
    while (i < close && is_ascii_letter(source[i])) ++i;
    const char* month = month_of_word({source + word, i - word});
    if (month != nullptr) return month;
    if (i == word) ++i;
  }
  return "";
}

}  // namespace refmill
