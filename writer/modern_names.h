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
// authors in form: names between commas, across lines, white space runs as
// one space, empty names dropped. A person is "Moran, K. L." (the first
// word, the initials, dotted; "J-S" as "J.-S.") or "Alves, Jr., A. A." with
// a suffix (a last Jr, Sr, II, III, IV or V, in any case, dotted or not),
// the surname braced whole where BibTeX would split it ("{Sanchez de la
// Sierra}, R."); initials alone stay as they are. A corporate author
// (is_corporate_word()) is braced whole. Surnames and bodies go through
// put_name_text(). An export line that ended in a comma ends an output line
// too. A name that would take a line past SLOT_WIDTH - 1 goes on the next;
// one with no room left is left out with all after it, and the list then,
// or with list_cut, ends in " and others" (", et al."). Reads raw up to its
// first empty slot after the first and leaves an empty slot after the last
// line. Returns true when names were left out.
bool rewrite_modern_authors(const char (&raw)[FIELD_SLOTS][SLOT_WIDTH],
                            char (&authors)[FIELD_SLOTS][SLOT_WIDTH],
                            bool list_cut, NameForm form);

}  // namespace refmill

#endif  // REFMILL_WRITER_MODERN_NAMES_H_
