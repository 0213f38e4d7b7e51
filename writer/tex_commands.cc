#include "writer/tex_commands.h"

#include <algorithm>

#include "reader/text.h"
#include "writer/tex_commands_table.h"

namespace refmill {

using command_table::COMMANDS;

static_assert(std::ranges::adjacent_find(COMMANDS, std::ranges::greater_equal{},
                                         &Command::name) == std::end(COMMANDS),
              "COMMANDS is sorted, each name once");

// a < b for names that are not empty, most steps of a search told by the
// first bytes without a call of memcmp().
static bool is_before(std::string_view a, std::string_view b) {
  auto first_a = static_cast<unsigned char>(a[0]);
  auto first_b = static_cast<unsigned char>(b[0]);
  return first_a != first_b ? first_a < first_b : a < b;
}

const Command* find_command(std::string_view name) {
  if (name.empty()) return nullptr;
  const Command* found =
      std::ranges::lower_bound(COMMANDS, name, is_before, &Command::name);
  return found != std::end(COMMANDS) && found->name == name ? found : nullptr;
}

ControlSequence read_control(const char* text, std::size_t length,
                             bool look_up) {
  if (length < 2) return {1, nullptr, 0};
  char next = text[1];
  if (is_ascii_letter(next)) {
    std::size_t end = 2;
    while (end < length && is_ascii_letter(text[end])) ++end;
    return {end, look_up ? find_command({text + 1, end - 1}) : nullptr, 0};
  }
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
