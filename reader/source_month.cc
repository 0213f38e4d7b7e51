#include "reader/source_month.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "reader/source_parser.h"
#include "reader/text.h"

namespace refmill {

// Each name starts with its BibTeX macro.
// Arrays, not pointers: read-only data that needs no relocation.
static constexpr char MONTH_NAMES[][10] = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

static constexpr std::size_t MACRO_LENGTH = 3;

// The month of which the word is the name or its start, or nullptr.
static const char* month_of_word(const char* word, std::size_t length) {
  // The macros, each a zero-terminated text of its own.
  static constexpr char MACROS[][MACRO_LENGTH + 1] = {
      "jan", "feb", "mar", "apr", "may", "jun",
      "jul", "aug", "sep", "oct", "nov", "dec"};
  if (length < MACRO_LENGTH) return nullptr;
  for (std::size_t month = 0; month < 12; ++month) {
    std::string_view name(MONTH_NAMES[month]);
    if (length > name.size()) continue;
    std::size_t i = 0;
    while (i < length && ascii_lower(word[i]) == name[i]) ++i;
    if (i == length) return MACROS[month];
  }
  return nullptr;
}

const char* source_month(const char* source) {
  const void* zero = std::memchr(source, '\0', MAX_SOURCE_LENGTH);
  std::size_t length =
      zero != nullptr
          ? static_cast<std::size_t>(static_cast<const char*>(zero) - source)
          : MAX_SOURCE_LENGTH;
  // close and open each count one past their parenthesis, so 0 means none: 'X (MAY)' gives close
  // 7, open 3 and the word at 3 to 5.
  std::size_t close = length;
  while (close != 0 && source[close - 1] != ')') --close;
  if (close == 0) return "";
  std::size_t open = close - 1;
  while (open != 0 && source[open - 1] != '(') --open;
  if (open == 0) return "";
  for (std::size_t i = open; i < close - 1;) {
    if (!is_ascii_letter(source[i])) {
      ++i;
      continue;
    }
    std::size_t word = i;
    while (i < close - 1 && is_ascii_letter(source[i])) ++i;
    const char* month = month_of_word(source + word, i - word);
    if (month != nullptr) return month;
  }
  return "";
}

}  // namespace refmill
