#include "writer/author_rewrite.h"

#include <cstring>

#include "platform/code_page.h"
#include "writer/modern_names.h"

namespace refmill {

// Copies the length bytes at text, as put_name_text() writes them when
// AS_TEXT.
template <bool AS_TEXT>
static char* put_run(char* out, const char* text, std::size_t length) {
  if (AS_TEXT) return put_name_text(out, text, length);
  std::memcpy(out, text, length);
  return out + length;
}

static char* put_comma(char* out, bool to_and) {
  return to_and ? put_run<false>(out, " and", 4) : put_run<false>(out, ",", 1);
}

// Writes the initials at c dotted and returns where they end: at the first
// space after them, or at end. Spaces before them are copied; a comma in
// them is dotted too and starts no new author.
template <bool AS_TEXT>
static const char* put_initials(const char* c, const char* end, char*& out,
                                bool to_and) {
  while (*c == ' ') *out++ = *c++;
  while (*c != ' ' && *c != '\0') {
    std::size_t length = 1;
    if (*c == ',') {
      out = put_comma(out, to_and);
    } else if (static_cast<unsigned char>(*c) < 0xC2 && !AS_TEXT) {
      *out++ = *c;
    } else {
      if (static_cast<unsigned char>(*c) >= 0xC2) {
        length = decode_letter(c, static_cast<std::size_t>(end - c)).length;
      }
      out = put_run<AS_TEXT>(out, c, length);
    }
    *out++ = '.';
    c += length;
  }
  return c;
}

// Builds the slot anew in a work buffer and keeps its first SLOT_WIDTH - 1
// characters: as no step shortens the text, what a cut after each step
// would keep. The form comes as values: read through a reference, it would
// be loaded again after each write through a char pointer.
template <bool AS_TEXT>
static void rewrite_slot(char* slot, bool dot_initials, bool commas_to_and) {
  // A byte grows the most as a comma made " and.", or as a special made text
  // and dotted; the plain rewrite keeps to a frame of one page.
  char work[(AS_TEXT ? NAME_TEXT_GROWTH + 1 : 5) * SLOT_WIDTH];
  char* out = work;
  const char* c = slot;
  const char* const end = slot + std::strlen(slot);
  for (;;) {
    if (dot_initials) c = put_initials<AS_TEXT>(c, end, out, commas_to_and);
    const auto* comma = static_cast<const char*>(
        std::memchr(c, ',', static_cast<std::size_t>(end - c)));
    if (comma == nullptr && out == work && !AS_TEXT) return;
    const char* run_end = comma != nullptr ? comma : end;
    out = put_run<AS_TEXT>(out, c, static_cast<std::size_t>(run_end - c));
    if (comma == nullptr) break;
    out = put_comma(out, commas_to_and);
    c = comma + 1;
  }
  std::size_t length = static_cast<std::size_t>(out - work);
  if (length > SLOT_WIDTH - 1) length = SLOT_WIDTH - 1;
  std::memcpy(slot, work, length);
  slot[length] = '\0';
}

void rewrite_authors(char (&authors)[FIELD_SLOTS][SLOT_WIDTH],
                     AuthorForm form) {
  if (!form.dot_initials && !form.commas_to_and && !form.latex_safe) return;
  auto* rewrite = form.latex_safe ? rewrite_slot<true> : rewrite_slot<false>;
  for (char* slot : authors) {
    if (slot[0] == '\0') return;
    rewrite(slot, form.dot_initials, form.commas_to_and);
  }
}

}  // namespace refmill
