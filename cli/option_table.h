#ifndef REFMILL_CLI_OPTION_TABLE_H_
#define REFMILL_CLI_OPTION_TABLE_H_

#include "cli/settings.h"

// The option letters of refmill.

namespace refmill {

// Every letter, for next_option(); 'f' and 'o' take their argument and do
// nothing else.
inline constexpr char OPTION_STRING[] = "f:o:PB?pkadt.,nKeuMwj:A:D";

// The flags that the letters set or clear, in character order: -M stands
// for several, and -A implies -D.
inline constexpr struct {
  char letter;
  bool Settings::*flag;
  bool value;
} FLAG_OPTIONS[] = {
    {',', &Settings::commas_to_and, true},
    {'.', &Settings::dot_initials, false},
    {'A', &Settings::find_duplicates, true},
    {'D', &Settings::find_duplicates, true},
    {'K', &Settings::write_keys, true},
    {'M', &Settings::modern_fields, true},
    {'M', &Settings::first_page_only, false},
    {'M', &Settings::write_keys, true},
    {'M', &Settings::latex_safe_text, true},
    {'M', &Settings::warn, true},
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
