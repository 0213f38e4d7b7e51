#ifndef REFMILL_READER_SOURCE_MONTH_H_
#define REFMILL_READER_SOURCE_MONTH_H_

namespace refmill {

// The BibTeX macro of the month that a source names in its date, such as
// "jul" for 'J EXAMPLE PHYS 52:1234 (JUL 2011)'; an empty string when it
// names none. The date is the text between the last ")" and the last "("
// before it, among the first MAX_SOURCE_LENGTH characters of the source, as
// split_source() reads them: no ")", or no "(" before it, is no date. The
// month is the first word of the date (a run of ASCII letters) that is a
// month's name or its start of three letters or more, in any case ("JUL",
// "Sept", "june"), so a range ("JUL-AUG") gives its first month, and a
// season ("SPR", "WIN") none. The text returned is static: "jan" to "dec".
const char* source_month(const char* source);

}  // namespace refmill

#endif  // REFMILL_READER_SOURCE_MONTH_H_
