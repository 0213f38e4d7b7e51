#include "writer/author_rewrite.h"

#include <cstring>

#include "cli/settings.h"

namespace refmill {

// A pass builds each slot anew in a work buffer. Text that would outgrow a
// slot is dropped, so the result is the rewrite cut at SLOT_WIDTH - 1
// characters.
static void put(char (&work)[SLOT_WIDTH], std::size_t& length, char c) {
  if (length + 1 < SLOT_WIDTH) work[length++] = c;
}

static void store(char* slot, char (&work)[SLOT_WIDTH], std::size_t length) {
  work[length] = '\0';
  std::memcpy(slot, work, length + 1);
}

// Every character of an author's first word gets a dot, and the first word
// is whatever comes first: 'Moran KL' becomes 'M.o.r.a.n. KL'. Only a space
// after a dotted character ends the initials, so a comma inside them is
// dotted too and starts no new author.
static void dot_initials(char* slot) {
  char work[SLOT_WIDTH];
  std::size_t length = 0;
  bool in_initials = true;
  for (const char* c = slot; *c != '\0'; ++c) {
    if (in_initials && *c != ' ') {
      put(work, length, *c);
      put(work, length, '.');
      in_initials = c[1] != ' ';
    } else {
      put(work, length, *c);
      if (*c == ',') in_initials = true;
    }
  }
  store(slot, work, length);
}

static void commas_to_and(char* slot) {
  char work[SLOT_WIDTH];
  std::size_t length = 0;
  for (const char* c = slot; *c != '\0'; ++c) {
    if (*c != ',') {
      put(work, length, *c);
      continue;
    }
    put(work, length, ' ');
    put(work, length, 'a');
    put(work, length, 'n');
    put(work, length, 'd');
  }
  store(slot, work, length);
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
