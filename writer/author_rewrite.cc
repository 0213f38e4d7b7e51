#include "writer/author_rewrite.h"

#include <cstring>

#include "platform/code_page.h"
#include "writer/modern_names.h"

namespace refmill {

// What a comma becomes while commas_to_and is on.
constexpr char AND_WORD[] = {' ', 'a', 'n', 'd'};

// The most one character of a slot can become: a comma inside the initials,
// turned into " and" and then dotted.
constexpr std::size_t MAX_GROWTH = sizeof AND_WORD + 1;

// Writes a comma, or AND_WORD for it when to_and is set.
static char* put_comma(char* out, bool to_and) {
  if (!to_and) {
    *out = ',';
    return out + 1;
  }
  std::memcpy(out, AND_WORD, sizeof AND_WORD);
  return out + sizeof AND_WORD;
}

// Writes the initials at c, a dot after each letter, and returns where
// they end: at the first space after them, or at end, the end of the text.
// The first word is whatever comes first, so 'Moran KL' gets 'M.o.r.a.n.';
// spaces before it are copied as they are. A comma inside the initials is
// dotted too and starts no new author. A byte sequence that is valid UTF-8
// is one letter: an export that an editor saved as UTF-8 must not get dots
// between the bytes of a letter.
static const char* put_initials(const char* c, const char* end, char*& out,
                                bool to_and) {
  while (*c == ' ') *out++ = *c++;
  while (*c != ' ' && *c != '\0') {
    std::size_t length = 1;
    if (*c == ',') {
      out = put_comma(out, to_and);
    } else if (static_cast<unsigned char>(*c) < 0xC2) {
      *out++ = *c;
    } else {
      length = decode_letter(c, static_cast<std::size_t>(end - c)).length;
      std::memcpy(out, c, length);
      out += length;
    }
    *out++ = '.';
    c += length;
  }
  return c;
}

// Builds the slot anew in a work buffer with room for the whole rewrite and
// keeps its first SLOT_WIDTH - 1 characters: the text that dropping whatever
// would outgrow the slot leaves, without a test of the room per character.
// Both rewrites go in one pass; the cut after it keeps the same characters
// as a cut after each, since neither shortens the text. Only the initials
// are taken a character at a time: the rest of an author up to its comma
// is copied in one go. The form comes as two values: read through a
// pointer it would be loaded again after every write through a char
// pointer.
static void rewrite_slot(char* slot, bool dot_initials, bool commas_to_and) {
  char work[MAX_GROWTH * SLOT_WIDTH];
  char* out = work;
  const char* c = slot;
  const char* const end = slot + std::strlen(slot);
  for (;;) {
    if (dot_initials) {
      c = put_initials(c, end, out, commas_to_and);
    }
    const auto* comma = static_cast<const char*>(
        std::memchr(c, ',', static_cast<std::size_t>(end - c)));
    // Nothing rewritten and no comma ahead: the slot stays as it is.
    if (comma == nullptr && out == work) return;
    const char* run_end = comma != nullptr ? comma : end;
    std::memcpy(out, c, static_cast<std::size_t>(run_end - c));
    out += run_end - c;
    if (comma == nullptr) break;
    out = put_comma(out, commas_to_and);
    c = comma + 1;
  }
  std::size_t length = static_cast<std::size_t>(out - work);
  if (length > SLOT_WIDTH - 1) length = SLOT_WIDTH - 1;
  std::memcpy(slot, work, length);
  slot[length] = '\0';
}

// Writes the slot anew as put_name_text() writes it, cut to SLOT_WIDTH - 1
// characters. The rewrites above add no special, so the cut keeps what a
// cut after all of them would.
static void write_slot_as_text(char* slot) {
  char work[NAME_TEXT_GROWTH * SLOT_WIDTH];
  std::size_t length = static_cast<std::size_t>(
      put_name_text(work, slot, std::strlen(slot)) - work);
  if (length > SLOT_WIDTH - 1) length = SLOT_WIDTH - 1;
  std::memcpy(slot, work, length);
  slot[length] = '\0';
}

void rewrite_authors(char (*authors)[SLOT_WIDTH], std::size_t slot_count,
                     AuthorForm form) {
  for (std::size_t i = 0; i < slot_count && authors[i][0] != '\0'; ++i) {
    if (form.dot_initials || form.commas_to_and) {
      rewrite_slot(authors[i], form.dot_initials, form.commas_to_and);
    }
    if (form.latex_safe) write_slot_as_text(authors[i]);
  }
}

}  // namespace refmill
