#ifndef REFMILL_CLI_OPTION_TABLE_H_
#define REFMILL_CLI_OPTION_TABLE_H_

#include "cli/settings.h"

// The option letters of refmill.

namespace refmill {

// Every letter, for next_option(); 'f' and 'o' take their argument and do
// nothing else.
inline constexpr char OPTION_STRING[] = "f:o:PB?pkadt.,nKeuMwj:A:D";

// The letters that set or clear one flag of the settings and do nothing
// else, in character order.
inline constexpr struct {
  char letter;
  bool Settings::*flag;
  bool value;
} FLAG_OPTIONS[] = {
    {',', &Settings::commas_to_and, true},
    {'.', &Settings::dot_initials, false},
    {'D', &Settings::find_duplicates, true},
    {'K', &Settings::write_keys, true},
    {'M', &Settings::modern_fields, true},
    {'a', &Settings::write_abstract, true},
    {'d', &Settings::write_address, true},
    {'e', &Settings::latex_safe_text, true},
    {'k', &Settings::write_keywords, true},
    {'n', &Settings::use_abstract_label, true},
    {'p', &Settings::first_page_only, false},
    {'t', &Settings::physrev_title, false},
    {'u', &Settings::utf8_text, true},
    {'w', &Settings::warn, true},
};

}  // namespace refmill

#endif  // REFMILL_CLI_OPTION_TABLE_H_
