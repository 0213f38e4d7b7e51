#ifndef REFMILL_WRITER_AUTHOR_REWRITE_H_
#define REFMILL_WRITER_AUTHOR_REWRITE_H_

#include <cstddef>

#include "reader/article_record.h"

namespace refmill {

// The author list in the original forms and in "Surname, Initials".

struct AuthorForm {
  bool dot_initials = true;    // A dot after each initial.
  bool commas_to_and = false;  // " and" for each comma.
  bool latex_safe = false;     // -e: the text as put_name_text() writes it.
};

// Rewrites the author lines in place up to the first empty slot: a dot after
// each letter (a UTF-8 sequence is one) of the first word of a slot and of
// the first word after each comma, which only a space ends ('KL Moran,
// P Ostrova' gives 'K.L. Moran, P. Ostrova', 'K,P' gives 'K.,.P.'). A slot
// that would grow past SLOT_WIDTH - 1 characters is cut there.
void rewrite_authors(char (&authors)[FIELD_SLOTS][SLOT_WIDTH], AuthorForm form);

// Whether a word of a name (length bytes, no white space; first: the
// name's first word) makes it a corporate author: a first word that is not
// initials (capitals, hyphens and dots, one capital at least: "KL", "J-S",
// "K.L."), or any word only a body bears ("Collaboration", "Group"...).
bool is_corporate_word(const char* word, std::size_t length, bool first);

// Writes the length bytes at text to out as text in which no TeX command or
// group can form ("\textbackslash{}", "\$"...) and returns the end. out has
// room for NAME_TEXT_GROWTH bytes a byte.
char* put_name_text(char* out, const char* text, std::size_t length);
constexpr std::size_t NAME_TEXT_GROWTH = sizeof "\\textbraceright{}" - 1;

struct NameForm {
  // " and " between names, or ", " with ", and " before the last of a whole
  // list (" and " of two).
  bool and_separator = true;
  bool dot_initials = true;   // "K. L.", or "K L".
  bool surname_first = true;  // "Moran, K. L.", or "K. L. Moran".
  // Initials beyond ASCII as commands ("{\O}."), which bibtex abbreviates
  // whole, where it would cut a UTF-8 letter.
  bool command_initials = false;
};

// Writes the names of the author lines raw ("KL Moran, P Ostrova,") into
// authors as BibTeX or Phys. Rev. reads them, white space runs as one space:
// a person "Moran, K. L.", "Alves, Jr., A. A." (Jr, Sr, II to V in any case),
// the surname braced where BibTeX would split it ("{Sanchez de la Sierra},
// R."); initials alone as they stand; a corporate author braced whole; the
// text as put_name_text() writes it. A name starts a line where it starts an
// export line or where it would pass SLOT_WIDTH - 1; one with no room is left
// out with all after it, and the list then, or with list_cut, ends in " and
// others" (", et al."). Reads raw up to its first empty slot after the first
// and leaves an empty slot after the last line. Returns true when names were
// left out.
bool rewrite_modern_authors(const char (&raw)[FIELD_SLOTS][SLOT_WIDTH],
                            char (&authors)[FIELD_SLOTS][SLOT_WIDTH],
                            bool list_cut, NameForm form);

}  // namespace refmill

#endif  // REFMILL_WRITER_AUTHOR_REWRITE_H_
