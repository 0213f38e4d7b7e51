#ifndef REFMILL_WRITER_MODERN_NAMES_H_
#define REFMILL_WRITER_MODERN_NAMES_H_

#include <cstddef>

#include "reader/article_record.h"

namespace refmill {

// Whether a word of a name (length bytes, no white space; first for its
// first word) makes the name a corporate author: a first word that is not
// initials, or any word that only a body of people bears ("Association",
// "Collaboration(s)", "Committee", "Consortium", "Consortia", "Council",
// "Group(s)", "Institute", "Investigators", "Network", "Organisation",
// "Organization", "Project", "Society", "Survey", "Team(s)", in any case).
// Initials are a word of capital letters, hyphens and dots only, with at
// least one capital ("KL", "J-S", "K.L."); a letter is a letter of code page
// 850 or of UTF-8 (decode_letter()). The one test for both the names of -M
// and the citation keys, so a name is one author or one body under every
// option.
bool is_corporate_word(const char* word, std::size_t length, bool first);

// Writes the length bytes at text to out as text in which no TeX command
// or group can form, and returns the end: a backslash as
// "\textbackslash{}", a brace as "\textbraceleft{}" or "\textbraceright{}",
// "^" as "\^{}", "$", "&", "%", "#" and "_" after a backslash, as LaTeX-safe
// text writes them; every other byte as it is. out has room for
// NAME_TEXT_GROWTH bytes a byte.
char* put_name_text(char* out, const char* text, std::size_t length);
constexpr std::size_t NAME_TEXT_GROWTH = sizeof "\\textbraceright{}" - 1;

// How rewrite_modern_authors() writes and joins the names.
struct NameForm {
  // " and " between names, " and others" after a cut list (BibTeX); when
  // off, ", " and ", et al." (Phys. Rev.), with " and " between two names
  // of a whole list and ", and " before the last of more.
  bool and_separator = true;
  // "K. L." when on, "K L" when off.
  bool dot_initials = true;
  // "Moran, K. L." when on (BibTeX), "K. L. Moran" when off (Phys. Rev.).
  bool surname_first = true;
  // Initials beyond ASCII as their LaTeX command ("{\O}."), which bibtex
  // abbreviates as one letter: of a letter in UTF-8 it keeps the first
  // byte alone, which LaTeX refuses.
  bool command_initials = false;
};

// Writes the author lines raw, as the export holds them ('KL Moran,
// P Ostrova,', 'D Falk'), into authors in the form that today's styles read
// (raw and authors are two fields, not one):
// - names are the texts between commas, across the lines; white space runs
//   inside a name become one space, an empty name is dropped;
// - a person's initials (the first word) are dotted and spaced, a hyphen
//   between two of them stays ('J-S Caux' gives 'J.-S. Caux'); the surname
//   is every word after them, less a last word Jr, Sr, II, III, IV or V (in
//   any case, a dot after it or not), which is the suffix, written "Jr.",
//   "Sr.", "II"...; with surname_first the name is 'Surname, Initials' or
//   'Surname, Suffix, Initials' ('Alves, Jr., A. A.'), the surname braced
//   whole when BibTeX would split it (a word of small letters after one of
//   capitals, a word "and", a brace: '{Sanchez de la Sierra}, R.'; a word
//   that starts with a backslash or a brace is small, as BibTeX reads its
//   escape), else 'Initials Surname Suffix'; initials without a surname stand
//   as the export has them, and a suffix alone after the initials is the
//   surname ('AB Jr' gives 'Jr, A. B.');
// - a corporate author (is_corporate_word()) is written whole in braces,
//   with no dots ('{The BABAR Collaboration}');
// - the text of surnames and corporate authors goes through put_name_text():
//   a backslash, a brace or a "$" in a name is text, never TeX;
// - the separator follows form, and a line of the export that ended in a
//   comma still ends the output line, with the separator's trimmed form
//   (" and" or ","), so the lines stay as the export broke them;
// - when list_cut is set (the reader had more author lines than the field
//   holds) or names had to be left out here, the list ends in " and others"
//   or ", et al.".
// A name that would take an output line past SLOT_WIDTH - 1 characters goes
// on the next line; when no line is left, or a name is longer than a whole
// line, that name and all after it are left out, and the list is cut.
// Reads the slots of raw (each ends with a zero) up to the first empty one
// after the first, and leaves an empty slot of authors after the last line
// written, within the field (an empty list leaves the first two slots
// empty). Returns true when names were left out here (not for list_cut
// alone). Reads no settings, writes to no stream.
bool rewrite_modern_authors(const char (&raw)[FIELD_SLOTS][SLOT_WIDTH],
                            char (&authors)[FIELD_SLOTS][SLOT_WIDTH],
                            bool list_cut, NameForm form);

}  // namespace refmill

#endif  // REFMILL_WRITER_MODERN_NAMES_H_
