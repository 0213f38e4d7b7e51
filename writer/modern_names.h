#ifndef REFMILL_WRITER_MODERN_NAMES_H_
#define REFMILL_WRITER_MODERN_NAMES_H_

#include <cstddef>

#include "reader/article_record.h"

namespace refmill {

// Whether a word of a name (length bytes, no white space; first for its
// first word) makes the name a corporate author: a first word that is not
// initials (capitals of code page 850 or UTF-8, hyphens and dots, one
// capital at least: "KL", "J-S", "K.L."), or, in any case, a word only a
// body bears ("Collaboration", "Group", "Team", "Society"...). The one test
// of -M's names and of the citation keys.
bool is_corporate_word(const char* word, std::size_t length, bool first);

// Writes the length bytes at text to out as text in which no TeX command or
// group can form ("\textbackslash{}", "\textbraceleft{}", "\^{}", "\$"...,
// as LaTeX-safe text writes them) and returns the end. out has room for
// NAME_TEXT_GROWTH bytes a byte.
char* put_name_text(char* out, const char* text, std::size_t length);
constexpr std::size_t NAME_TEXT_GROWTH = sizeof "\\textbraceright{}" - 1;

// How rewrite_modern_authors() writes and joins the names.
struct NameForm {
  // " and " between names and " and others" after a cut list (BibTeX), or
  // ", ", ", and " before the last of a whole list (" and " of two) and
  // ", et al." (Phys. Rev.).
  bool and_separator = true;
  bool dot_initials = true;   // "K. L.", or "K L".
  bool surname_first = true;  // "Moran, K. L.", or "K. L. Moran".
  // Initials beyond ASCII as their LaTeX command ("{\O}."), which bibtex
  // abbreviates as one letter, where it would cut a UTF-8 letter.
  bool command_initials = false;
};

// Writes the names of the raw author lines ("KL Moran, P Ostrova,") into
// authors in form. Names lie between commas, across lines; white space runs
// become one space; empty names are dropped. A person's first word, the
// initials, is dotted and spaced ("J-S" gives "J.-S."); the surname is
// every word after it, less a last Jr, Sr, II, III, IV or V (any case, with
// a dot or not), the suffix ("Jr.", "II"): "Alves, Jr., A. A." or
// "A. A. Alves Jr.". A surname BibTeX would split (a small word after a
// capital one, an "and", a brace) is braced whole: "{Sanchez de la Sierra},
// R.". Initials alone stand as they are. A corporate author
// (is_corporate_word()) is braced whole, undotted. Surnames and bodies go
// through put_name_text(). An export line that ended in a comma still ends
// an output line, with " and" or ",". A name that would take a line past
// SLOT_WIDTH - 1 goes on the next; one with no room left, and all after it,
// is left out. With list_cut (the reader dropped author lines) or names
// left out, the list ends in " and others" or ", et al.". Reads raw up to
// its first empty slot after the first; leaves an empty slot after the last
// line written. Returns true when names were left out here.
bool rewrite_modern_authors(const char (&raw)[FIELD_SLOTS][SLOT_WIDTH],
                            char (&authors)[FIELD_SLOTS][SLOT_WIDTH],
                            bool list_cut, NameForm form);

}  // namespace refmill

#endif  // REFMILL_WRITER_MODERN_NAMES_H_
