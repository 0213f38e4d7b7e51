#include "cli/option_scanner.h"

namespace refmill {

int option_index = 1;
int option_error_report = 1;
int option_letter = 0;
const char* option_argument = nullptr;
const char* option_argument_2 = nullptr;
const char* option_argument_3 = nullptr;
const char* option_cursor = "";

char next_option(int argument_count, char* const* argument_vector,
                 const char* option_string) {
  (void)argument_count; (void)argument_vector; (void)option_string;
  return OPTION_END;  // STUB
}

void reset_option_scanner() {}

}  // namespace refmill
