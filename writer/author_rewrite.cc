#include "writer/author_rewrite.h"

#include <cstring>

#include "cli/settings.h"

namespace refmill {

// A pass builds each slot anew in a work buffer with room for the whole
// rewrite of a slot's SLOT_WIDTH - 1 characters, a dot after every one or
// " and" for every one, and then keeps its first SLOT_WIDTH - 1
// characters: the text that dropping whatever would outgrow the slot
// leaves, without a test of the room for each character.
static void store(char* slot, const char* work, std::size_t length) {
  if (length > SLOT_WIDTH - 1) length = SLOT_WIDTH - 1;
  std::memcpy(slot, work, length);
  slot[length] = '\0';
}

// Every character of an author's first word gets a dot, and the first word
// is whatever comes first: 'Moran KL' becomes 'M.o.r.a.n. KL'. Only a space
// after a dotted character ends the initials, so a comma inside them is
// dotted too and starts no new author.
static void dot_initials(char* slot) {
  char work[2 * SLOT_WIDTH];
  char* out = work;
  bool in_initials = true;
  for (const char* c = slot; *c != '\0'; ++c) {
    *out++ = *c;
    if (in_initials && *c != ' ') {
      *out++ = '.';
      in_initials = c[1] != ' ';
    } else if (*c == ',') {
      in_initials = true;
    }
  }
  store(slot, work, static_cast<std::size_t>(out - work));
}

static void commas_to_and(char* slot) {
  char work[4 * SLOT_WIDTH];
  char* out = work;
  for (const char* c = slot; *c != '\0'; ++c) {
    if (*c != ',') {
      *out++ = *c;
      continue;
    }
    std::memcpy(out, " and", 4);
    out += 4;
  }
  store(slot, work, static_cast<std::size_t>(out - work));
}

void rewrite_authors(char (*authors)[SLOT_WIDTH], std::size_t slot_count) {
  if (settings.dot_initials) {
    for (std::size_t i = 0; i < slot_count && authors[i][0] != '\0'; ++i) {
      dot_initials(authors[i]);
    }
  }
  if (settings.commas_to_and) {
    for (std::size_t i = 0; i < slot_count && authors[i][0] != '\0'; ++i) {
      commas_to_and(authors[i]);
    }
  }
}

}  // namespace refmill
