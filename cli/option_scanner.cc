#include "cli/option_scanner.h"

#include <cstring>

#include "cli/message_table.h"
#include "platform/console.h"

namespace refmill {

constinit int option_index = 1;
constinit int option_error_report = 1;
constinit int option_letter = 0;
constinit const char* option_argument = nullptr;
constinit const char* option_argument_2 = nullptr;
constinit const char* option_argument_3 = nullptr;
// Between elements the cursor rests on an empty string, so that "no element
// in progress" is the same test as "the group is used up".
constinit const char* option_cursor = "";

// Without it a call after the end would scan the operands as options once
// the caller has moved option_index over them.
static constinit bool options_ended = false;

// The number of arguments that the marker after a letter gives.
static int count_arguments(char marker) {
  return marker == ':' ? 1 : marker == ';' ? 2 : marker == '!' ? 3 : 0;
}

static void report(char* const* argument_vector, const char* before,
                   char letter, const char* after) {
  if (option_error_report == 0) return;
  // A program started without element 0 still gets a readable message.
  const char* program = argument_vector[0] != nullptr ? argument_vector[0] : "";
  put_text(standard_output, program);
  put_text(standard_output, before);
  put_char(standard_output, letter);
  put_text(standard_output, after);
}

char next_option(int argument_count, char* const* argument_vector,
                 const char* option_string) {
  if (!options_ended && *option_cursor == '\0') {
    const char* element =
        option_index < argument_count ? argument_vector[option_index] : "";
    // Only '-' opens a group: an element that begins with '/' is a path here.
    options_ended = element[0] != '-' || element[1] == '\0';
    if (!options_ended && (element[1] == '-' || element[1] == '/')) {
      options_ended = true;
      ++option_index;
    }
    if (!options_ended) option_cursor = element + 1;
  }
  if (options_ended) return OPTION_END;
  char letter = *option_cursor++;
  option_letter = static_cast<unsigned char>(letter);
  // The cursor rested on no terminator, so letter is no zero for strchr();
  // a marker such as ':' is no letter, though strchr() would find it.
  const char* entry = count_arguments(letter) > 0
                          ? nullptr
                          : std::strchr(option_string, letter);
  int count = entry != nullptr ? count_arguments(entry[1]) : 0;
  const char* taken[3] = {nullptr, nullptr, nullptr};
  if (count == 0) {
    if (*option_cursor == '\0') ++option_index;
    if (entry == nullptr) {
      report(argument_vector, ": illegal option -- ", letter, "\n");
      return 0;
    }
  } else {
    int filled = 0;
    if (*option_cursor != '\0') taken[filled++] = option_cursor;
    option_cursor = "";
    // At most one past the element in progress, which lies below
    // argument_count: option_index stays within it.
    ++option_index;
    if (option_index + (count - filled) > argument_count) {
      report(argument_vector, ": option -", letter,
             MISSING_ARGUMENTS[count - 1]);
      return 0;
    }
    while (filled < count) taken[filled++] = argument_vector[option_index++];
  }
  option_argument = taken[0];
  option_argument_2 = taken[1];
  option_argument_3 = taken[2];
  return letter;
}

void reset_option_scanner() {
  option_index = 1;
  option_error_report = 1;
  option_letter = 0;
  option_argument = nullptr;
  option_argument_2 = nullptr;
  option_argument_3 = nullptr;
  option_cursor = "";
  options_ended = false;
}

}  // namespace refmill
