#ifndef REFMILL_WRITER_MODERN_WORDS_H_
#define REFMILL_WRITER_MODERN_WORDS_H_

#include <string_view>

namespace refmill {

// Words that a person's name does not hold and a body's name does, in lower
// case.
inline constexpr std::string_view BODY_WORDS[] = {
    "association",  "collaboration", "collaborations", "committee",
    "consortia",    "consortium",    "council",        "group",
    "groups",       "institute",     "investigators",  "network",
    "organisation", "organization",  "project",        "society",
    "survey",       "team",          "teams"};

// The suffixes of personal names, in lower case, and as they are written.
inline constexpr struct {
  std::string_view lower;
  std::string_view written;
} NAME_SUFFIXES[] = {{"jr", "Jr."},  {"sr", "Sr."}, {"ii", "II"},
                     {"iii", "III"}, {"iv", "IV"},  {"v", "V"}};

// The bytes of a name that TeX takes as commands, and the text that
// put_name_text() writes for each.
inline constexpr struct {
  char byte;
  std::string_view text;
} NAME_TEXT_FORMS[] = {{'\\', "\\textbackslash{}"},
                       {'{', "\\textbraceleft{}"},
                       {'}', "\\textbraceright{}"},
                       {'^', "\\^{}"},
                       {'$', "\\$"},
                       {'&', "\\&"},
                       {'%', "\\%"},
                       {'#', "\\#"},
                       {'_', "\\_"}};

// The bytes of a DOI that TeX takes as commands.
inline constexpr std::string_view DOI_SPECIALS = "_&^$%#~{}\\";

// The resolver prefixes that exports write before a DOI.
inline constexpr std::string_view DOI_PREFIXES[] = {"https://doi.org/",
                                                    "http://doi.org/",
                                                    "https://dx.doi.org/",
                                                    "http://dx.doi.org/",
                                                    "doi:",
                                                    "DOI:",
                                                    "DOI "};

}  // namespace refmill

#endif  // REFMILL_WRITER_MODERN_WORDS_H_
