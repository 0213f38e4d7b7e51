#include "writer/tex_commands.h"

#include <cstring>

#include "reader/text.h"
#include "writer/tex_commands_table.h"

namespace refmill {

using command_table::COMMANDS;

static constexpr std::size_t COMMAND_COUNT =
    sizeof COMMANDS / sizeof COMMANDS[0];

// Compares the name of length bytes at name with the zero-terminated
// table_name, as strcmp() would.
static constexpr int compare_name(const char* name, std::size_t length,
                                  const char* table_name) {
  for (std::size_t i = 0; i < length; ++i) {
    if (table_name[i] == '\0') return 1;
    if (name[i] != table_name[i]) {
      return static_cast<unsigned char>(name[i]) <
                     static_cast<unsigned char>(table_name[i])
                 ? -1
                 : 1;
    }
  }
  return table_name[length] == '\0' ? 0 : -1;
}

static consteval bool commands_ascend() {
  for (std::size_t i = 1; i < COMMAND_COUNT; ++i) {
    const char* name = COMMANDS[i - 1].name;
    std::size_t length = 0;
    while (name[length] != '\0') ++length;
    if (compare_name(name, length, COMMANDS[i].name) >= 0) return false;
  }
  return true;
}
static_assert(commands_ascend(), "COMMANDS is sorted, each name once");

const Command* find_command(const char* name, std::size_t length) {
  std::size_t low = 0;
  std::size_t high = COMMAND_COUNT;
  while (low < high) {
    std::size_t middle = (low + high) / 2;
    int order = compare_name(name, length, COMMANDS[middle].name);
    if (order == 0) return &COMMANDS[middle];
    if (order < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return nullptr;
}

ControlSequence read_control(const char* text, std::size_t length,
                             bool look_up) {
  if (length < 2) return {1, nullptr, 0};
  char next = text[1];
  if (is_ascii_letter(next)) {
    std::size_t end = 2;
    while (end < length && is_ascii_letter(text[end])) ++end;
    return {end, look_up ? find_command(text + 1, end - 1) : nullptr, 0};
  }
  if (static_cast<unsigned char>(next) >= 0x80 || next == '\0') {
    return {1, nullptr, 0};
  }
  return {2, nullptr, next};
}

static bool is_one_of(char c, const char* set) {
  return c != '\0' && std::strchr(set, c) != nullptr;
}

bool is_accent_symbol(char c) { return is_one_of(c, "'`^\"~=."); }

bool is_text_symbol(char c) { return is_one_of(c, "&%#$_-"); }

bool is_math_symbol(char c) { return is_one_of(c, "&%#$_ ,;:!>|"); }

bool capital_command_takes_argument(std::string_view name) {
  static constexpr std::string_view ACCENTS[] = {
      "Acute", "Bar",   "Breve", "Check", "Ddot",
      "Dot",   "Grave", "Hat",   "Tilde", "Vec"};
  if (name.starts_with("Big") || name.starts_with("Make")) return true;
  for (std::string_view accent : ACCENTS) {
    if (name == accent) return true;
  }
  return false;
}

}  // namespace refmill
