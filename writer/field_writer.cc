#include "writer/field_writer.h"

#include <cstring>

#include "platform/console.h"
#include "platform/dos_text.h"
#include "writer/latex_text.h"

namespace refmill {

void put_gathered_text(Entry& entry) {
  put_dos_text(output_stream, entry.text, entry.length);
  entry.length = 0;
}

void gather_text(Entry& entry, const char* text, std::size_t length) {
  // Text that might not fit even an empty buffer goes straight on.
  if (dos_text_room(length) > ENTRY_BUFFER_SIZE) {
    put_gathered_text(entry);
    put_text(output_stream, text, length);
    return;
  }
  char* out = entry_room(entry, dos_text_room(length));
  entry.length +=
      static_cast<std::size_t>(copy_as_dos_text(out, text, length) - out);
}

void gather_dos_text(Entry& entry, const char* text, std::size_t length) {
  if (length > ENTRY_BUFFER_SIZE) {
    put_gathered_text(entry);
    put_dos_text(output_stream, text, length);
    return;
  }
  std::memcpy(entry_room(entry, length), text, length);
  entry.length += length;
}

void gather_slot(Entry& entry, const char (&slot)[SLOT_WIDTH]) {
  gather_buffer(entry, slot);
}

// Appends line of the field latex_text scanned last. Its text holds no line
// end, so it is in DOS form as it is written; a line whose room might not
// fit the entry buffer, which takes a long line of braces or letters, goes
// through a buffer of its own.
static void gather_latex_line(Entry& entry, std::size_t line) {
  std::size_t room = latex_line_room(entry.latex, line);
  if (room <= ENTRY_BUFFER_SIZE) {
    char* out = entry_room(entry, room);
    entry.length +=
        static_cast<std::size_t>(put_latex_line(entry.latex, line, out) - out);
    return;
  }
  char* end = put_latex_line(entry.latex, line, entry.wide_line);
  gather_dos_text(entry, entry.wide_line,
                  static_cast<std::size_t>(end - entry.wide_line));
}

static void gather_latex_slot(Entry& entry, const char (&slot)[SLOT_WIDTH]) {
  std::size_t line = latex_slot_line(entry.latex, slot);
  if (latex_line_is_plain(entry.latex, line)) {
    gather_slot(entry, slot);
    return;
  }
  gather_latex_line(entry, line);
}

// Appends count spaces.
static void gather_spaces(Entry& entry, std::size_t count) {
  static constexpr char SPACES[] = "                ";
  for (std::size_t part = 0; count > 0; count -= part) {
    part = count < sizeof SPACES - 1 ? count : sizeof SPACES - 1;
    gather_dos_text(entry, SPACES, part);
  }
}

// Starts a continuation line: a line end and spaces spaces. The usual
// indentation takes one copy of LINE_START whole, of which the spaces not
// needed are overwritten by what follows or lie past the entry's end.
static void gather_line_start(Entry& entry, std::size_t spaces) {
  static constexpr DosLiteral LINE_START{"\n              "};
  constexpr std::size_t LENGTH = LINE_START.length;
  static_assert(LENGTH == 16, "one block holds the usual line start");
  if (spaces > LENGTH - 2) {
    gather_literal<"\n">(entry);
    gather_spaces(entry, spaces);
    return;
  }
  std::memcpy(entry_room(entry, LENGTH), LINE_START.text, LENGTH);
  entry.length += 2 + spaces;
}

static std::size_t spaces_before(int indent) {
  return indent > 1 ? static_cast<std::size_t>(indent - 1) : 0;
}

void write_field_lines(Entry& entry, const char (*slots)[SLOT_WIDTH],
                       std::size_t slot_count, int indent,
                       PutSlotText put_slot_text) {
  if (slot_count == 0) return;
  put_slot_text(entry, slots[0]);
  // The first slot may be empty while later ones hold text; only an empty
  // slot after the first ends the field.
  for (std::size_t i = 1; i < slot_count && slots[i][0] != '\0'; ++i) {
    gather_line_start(entry, spaces_before(indent));
    put_slot_text(entry, slots[i]);
  }
}

// Notes mended when the text last scanned held a brace without a partner,
// which -e wrote as a command.
static void note_mended_braces(Entry& entry, LossSet mended) {
  if (entry.options->text.latex_safe && latex_braces_mended(entry.latex)) {
    entry.losses |= mended;
  }
}

void write_formed_lines(Entry& entry, const char (*slots)[SLOT_WIDTH],
                        std::size_t slot_count, int indent, LossSet mended,
                        const char (*unbraced)[SLOT_WIDTH]) {
  TextForm form = entry.options->text;
  for (std::size_t i = 0; i < slot_count; ++i) {
    if (i != 0) {
      if (slots[i][0] == '\0') return;
      gather_line_start(entry, spaces_before(indent));
    }
    const char* looked_at = unbraced != nullptr ? unbraced[i] : slots[i];
    char* out = entry_room(entry, SLOT_WIDTH);
    std::size_t length = copy_plain_line(looked_at, SLOT_WIDTH, form, out);
    if (length == NOT_PLAIN) {
      // The plain lines before hold no "$" and no brace: they take no part
      // in the pairing.
      scan_latex_field(entry.latex, slots + i, slot_count - i, form);
      write_field_lines(entry, slots + i, slot_count - i, indent,
                        gather_latex_slot);
      note_mended_braces(entry, mended);
      return;
    }
    if (length < SLOT_WIDTH && slots[i][length] != '\0') {
      // Braces were put into the line: the line is longer.
      length = std::strlen(slots[i]);
      std::memcpy(out, slots[i], length);
    }
    entry.length += length;
  }
}

void write_formed_text(Entry& entry, const char* text, std::size_t size,
                       LossSet mended) {
  TextForm form = entry.options->text;
  std::size_t length =
      copy_plain_line(text, size, form, entry_room(entry, size));
  if (length != NOT_PLAIN) {
    entry.length += length;
    return;
  }
  scan_latex_text(entry.latex, text, size, form);
  gather_latex_line(entry, 0);
  note_mended_braces(entry, mended);
}

}  // namespace refmill
