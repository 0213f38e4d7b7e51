#ifndef REFMILL_WRITER_AUTHOR_REWRITE_H_
#define REFMILL_WRITER_AUTHOR_REWRITE_H_

#include <cstddef>

#include "reader/article_record.h"

namespace refmill {

// The author list in the original forms, rewritten in place, and in
// today's "Surname, Initials".

struct AuthorForm {
  bool dot_initials = true;    // A dot after each initial.
  bool commas_to_and = false;  // " and" for each comma.
  bool latex_safe = false;     // -e: the text as put_name_text() writes it.
};

// Rewrites the author lines in place, up to the first empty slot (an empty
// first slot stops it at once). dot_initials puts a dot after each letter
// of the first word of a slot and of the first word after each comma ('KL
// Moran, P Ostrova' gives 'K.L. Moran, P. Ostrova'): only a space ends the
// initials, so 'K,P' gives 'K.,.P.'; a valid UTF-8 sequence is one letter,
// any other byte one. A slot that would grow past SLOT_WIDTH - 1 characters
// is cut there.
void rewrite_authors(char (&authors)[FIELD_SLOTS][SLOT_WIDTH], AuthorForm form);

// Whether a word of a name (length bytes, no white space; first: the
// name's first word) makes it a corporate author: a first word that is not
// initials (capitals, hyphens and dots, one capital at least: "KL", "J-S",
// "K.L."), or any word only a body bears ("Collaboration", "Group"...).
bool is_corporate_word(const char* word, std::size_t length, bool first);

// Writes the length bytes at text to out as text in which no TeX command or
// group can form ("\textbackslash{}", "\textbraceleft{}", "\$"...) and
// returns the end. out has room for NAME_TEXT_GROWTH bytes a byte.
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
  // Initials beyond ASCII as LaTeX commands ("{\O}."), which bibtex
  // abbreviates whole where it would cut a UTF-8 letter.
  bool command_initials = false;
};

// Writes the names of the author lines raw ("KL Moran, P Ostrova,") into
// authors, white space runs as one space, empty names dropped. A person is
// "Moran, K. L." (the first word the initials; "J-S" as "J.-S.") or "Alves,
// Jr., A. A." with a suffix (Jr, Sr, II to V, in any case, dotted or not),
// the surname braced whole where BibTeX would split it ("{Sanchez de la
// Sierra}, R."); initials alone stay as they are; a corporate author is
// braced whole. Surnames and bodies go through put_name_text(). A name
// starts a line where it starts an export line, or where it would take its
// line past SLOT_WIDTH - 1; one with no room left is left out with all after
// it, and the list then, or with list_cut, ends in " and others" (", et
// al."). Reads raw up to its first empty slot after the first and leaves an
// empty slot after the last line. Returns true when names were left out.
bool rewrite_modern_authors(const char (&raw)[FIELD_SLOTS][SLOT_WIDTH],
                            char (&authors)[FIELD_SLOTS][SLOT_WIDTH],
                            bool list_cut, NameForm form);

}  // namespace refmill

#endif  // REFMILL_WRITER_AUTHOR_REWRITE_H_
