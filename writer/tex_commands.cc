/*
 * Finds a command by binary search in a sorted table, and measures the control sequence at a
 * backslash, looking up a control word's name on request.
 */
#include "writer/tex_commands.h"

#include <algorithm>

#include "reader/text.h"
#include "writer/tex_commands_table.h"

namespace refmill {

using command_table::COMMANDS;

// Searches for a name not less than its successor, so duplicates fail too; lower_bound() relies on
// this order.
static_assert(std::ranges::adjacent_find(COMMANDS, std::ranges::greater_equal{},
                                         &Command::name) == std::end(COMMANDS),
              "COMMANDS is sorted, each name once");

// a < b, byte by byte, written out: memcmp() costs more than these names.
static bool is_before(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // A prefix sorts first ("in" before "int"); equal names give false.
  if (i == a.size() || i == b.size()) return a.size() < b.size();
  // Unsigned, to match the order of string_view that the assertion checks.
  return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
}

const Command* find_command(std::string_view name) {
  const Command* found =
      std::ranges::lower_bound(COMMANDS, name, is_before, &Command::name);
  // The entry found is not before name, so one more comparison proves equality.
  bool equal = found != std::end(COMMANDS) && !is_before(name, found->name);
  return equal ? found : nullptr;
}

ControlSequence read_control(const char* text, std::size_t length,
                             bool look_up) {
  if (length < 2) return {1, nullptr, 0};
  char next = text[1];
  if (is_ascii_letter(next)) {
    std::size_t end = 2;
    while (end < length && is_ascii_letter(text[end])) ++end;
    // For "\bar2" end is 4 and the name is the 3 letters "bar".
    return {end, look_up ? find_command({text + 1, end - 1}) : nullptr, 0};
  }
  // Length 1 leaves this byte for the caller to read next.
  if (static_cast<unsigned char>(next) >= 0x80 || next == '\0') {
    return {1, nullptr, 0};
  }
  return {2, nullptr, next};
}

bool capital_command_takes_argument(std::string_view name) {
  static constexpr std::string_view ACCENTS[] = {
      "Acute", "Bar",   "Breve", "Check", "Ddot",
      "Dot",   "Grave", "Hat",   "Tilde", "Vec"};
  return name.starts_with("Big") || name.starts_with("Make") ||
         std::ranges::find(ACCENTS, name) != std::end(ACCENTS);
}

}  // namespace refmill
