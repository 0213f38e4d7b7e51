#include "writer/field_writer.h"

#include <cstring>

#include "cli/settings.h"
#include "platform/console.h"
#include "platform/dos_text.h"
#include "writer/latex_text.h"

namespace refmill {

constinit EntryBuffer entry_buffer{};

void put_gathered_text() {
  put_dos_text(output_stream, entry_buffer.text, entry_buffer.length);
  entry_buffer.length = 0;
}

void gather_text(const char* text, std::size_t length) {
  // Text that might not fit even an empty buffer goes straight on.
  if (dos_text_room(length) > ENTRY_BUFFER_SIZE) {
    put_gathered_text();
    put_text(output_stream, text, length);
    return;
  }
  char* out = entry_room(dos_text_room(length));
  entry_buffer.length +=
      static_cast<std::size_t>(copy_as_dos_text(out, text, length) - out);
}

void gather_dos_text(const char* text, std::size_t length) {
  if (length > ENTRY_BUFFER_SIZE) {
    put_gathered_text();
    put_dos_text(output_stream, text, length);
    return;
  }
  std::memcpy(entry_room(length), text, length);
  entry_buffer.length += length;
}

constinit LossSet writer_losses = 0;

void gather_slot(const char (&slot)[SLOT_WIDTH]) { gather_buffer(slot); }

// Appends line of the field latex_text scanned last. Its text holds no line
// end, so it is in DOS form as it is written; a line whose room might not
// fit the entry buffer, which takes a long line of braces or letters, goes
// through a buffer of its own.
static void gather_latex_line(std::size_t line) {
  std::size_t room = latex_line_room(line);
  if (room <= ENTRY_BUFFER_SIZE) {
    char* out = entry_room(room);
    entry_buffer.length +=
        static_cast<std::size_t>(put_latex_line(line, out) - out);
    return;
  }
  static_assert(SLOT_WIDTH <= SOURCE_WIDTH, "a slot is a narrower line");
  static char wide_line[latex_text_room(SOURCE_WIDTH)];
  char* end = put_latex_line(line, wide_line);
  gather_dos_text(wide_line, static_cast<std::size_t>(end - wide_line));
}

void gather_latex_slot(const char (&slot)[SLOT_WIDTH]) {
  std::size_t line = latex_slot_line(slot);
  if (latex_line_is_plain(line)) {
    gather_slot(slot);
    return;
  }
  gather_latex_line(line);
}

void gather_latex_text(const char* buffer, std::size_t size) {
  scan_latex_text(buffer, size, text_form());
  gather_latex_line(0);
}

// Appends count spaces.
static void gather_spaces(std::size_t count) {
  static constexpr char SPACES[] = "                ";
  for (std::size_t part = 0; count > 0; count -= part) {
    part = count < sizeof SPACES - 1 ? count : sizeof SPACES - 1;
    gather_dos_text(SPACES, part);
  }
}

// Starts a continuation line: a line end and spaces spaces. The usual
// indentation takes one copy of LINE_START whole, of which the spaces not
// needed are overwritten by what follows or lie past the entry's end.
static void gather_line_start(std::size_t spaces) {
  static constexpr DosLiteral LINE_START{"\n              "};
  constexpr std::size_t LENGTH = LINE_START.length;
  static_assert(LENGTH == 16, "one block holds the usual line start");
  if (spaces > LENGTH - 2) {
    gather_literal<"\n">();
    gather_spaces(spaces);
    return;
  }
  std::memcpy(entry_room(LENGTH), LINE_START.text, LENGTH);
  entry_buffer.length += 2 + spaces;
}

void write_field_lines(const char (*slots)[SLOT_WIDTH], std::size_t slot_count,
                       int indent, PutSlotText put_slot_text) {
  if (slot_count == 0) return;
  put_slot_text(slots[0]);
  std::size_t spaces = indent > 1 ? static_cast<std::size_t>(indent - 1) : 0;
  // The first slot may be empty while later ones hold text; only an empty
  // slot after the first ends the field.
  for (std::size_t i = 1; i < slot_count && slots[i][0] != '\0'; ++i) {
    gather_line_start(spaces);
    put_slot_text(slots[i]);
  }
}

}  // namespace refmill
