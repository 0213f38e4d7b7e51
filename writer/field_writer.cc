#include "writer/field_writer.h"

#include <cstring>
#include <string_view>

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

// Drops the white space that the entry ends in.
static void drop_gathered_white(Entry& entry) {
  while (entry.length != 0 && is_white(entry.text[entry.length - 1])) {
    --entry.length;
  }
}

// Drops the white space that starts the text gathered from start on; when
// the entry buffer was handed on meanwhile, which a line of a few hundred
// bytes seldom makes it, the space stays.
static void drop_white_from(Entry& entry, std::size_t start) {
  std::size_t end = start;
  while (end < entry.length && is_white(entry.text[end])) ++end;
  if (end == start) return;
  std::memmove(entry.text + start, entry.text + end, entry.length - end);
  entry.length -= end - start;
}

static bool has_text(const char (&slot)[SLOT_WIDTH]) {
  for (const char* c = slot; *c != '\0'; ++c) {
    if (!is_white(*c)) return true;
  }
  return false;
}

// How the lines of a field join, and what of them is written.
struct LineJoin {
  int indent;
  std::string_view joint;
  bool text_before = false;  // A line of text was written.
  std::size_t start = 0;     // Where the line being written starts.
};

// Starts a line of the field, the first one too: on a line of its own under
// indent, or, with a joint, after the joint, the white space before it
// dropped; no joint before the first line of text.
static void start_line(Entry& entry, LineJoin& join, bool first) {
  if (join.joint.empty()) {
    if (!first) gather_line_start(entry, spaces_before(join.indent));
  } else if (join.text_before) {
    drop_gathered_white(entry);
    gather_text(entry, join.joint.data(), join.joint.size());
  }
  join.start = entry.length;
}

// Ends the line of slot: with a joint, the white space it starts with is
// dropped.
static void end_line(Entry& entry, LineJoin& join,
                     const char (&slot)[SLOT_WIDTH]) {
  if (join.joint.empty()) return;
  drop_white_from(entry, join.start);
  join.text_before = join.text_before || has_text(slot);
}

static void end_field(Entry& entry, const LineJoin& join) {
  if (!join.joint.empty()) drop_gathered_white(entry);
}

// Writes the lines of the field from slots[from] on, the line of that slot
// started already when started is set.
static void put_lines(Entry& entry, const char (*slots)[SLOT_WIDTH],
                      std::size_t slot_count, std::size_t from, LineJoin& join,
                      PutSlotText put_slot_text, bool started = false) {
  // The first slot may be empty while later ones hold text; only an empty
  // slot after the first ends the field.
  for (std::size_t i = from; i < slot_count && (i == 0 || slots[i][0] != '\0');
       ++i) {
    if (!started || i != from) start_line(entry, join, i == 0);
    put_slot_text(entry, slots[i]);
    end_line(entry, join, slots[i]);
  }
  end_field(entry, join);
}

void write_field_lines(Entry& entry, const char (*slots)[SLOT_WIDTH],
                       std::size_t slot_count, int indent,
                       PutSlotText put_slot_text, std::string_view joint) {
  LineJoin join{indent, joint};
  put_lines(entry, slots, slot_count, 0, join, put_slot_text);
}

// Notes mended when the text last scanned held a brace without a partner,
// which -e wrote as a command, and a letter written as "?".
static void note_mended_braces(Entry& entry, LossSet mended) {
  if (entry.options->text.latex_safe && latex_braces_mended(entry.latex)) {
    entry.losses |= mended;
  }
  if (latex_letters_lost(entry.latex)) {
    entry.losses |= loss_bit(Loss::letters_lost);
  }
}

void write_formed_lines(Entry& entry, const char (*slots)[SLOT_WIDTH],
                        std::size_t slot_count, int indent, LossSet mended,
                        const char (*unbraced)[SLOT_WIDTH],
                        std::string_view joint) {
  TextForm form = entry.options->text;
  LineJoin join{indent, joint};
  for (std::size_t i = 0; i < slot_count; ++i) {
    if (i != 0 && slots[i][0] == '\0') break;
    start_line(entry, join, i == 0);
    const char* looked_at = unbraced != nullptr ? unbraced[i] : slots[i];
    char* out = entry_room(entry, SLOT_WIDTH);
    std::size_t length = copy_plain_line(looked_at, SLOT_WIDTH, form, out);
    if (length == NOT_PLAIN) {
      // The plain lines before hold no "$" and no brace: they take no part
      // in the pairing.
      scan_latex_field(entry.latex, slots + i, slot_count - i, form);
      put_lines(entry, slots, slot_count, i, join, gather_latex_slot, true);
      note_mended_braces(entry, mended);
      return;
    }
    if (length < SLOT_WIDTH && slots[i][length] != '\0') {
      // Braces were put into the line: the line is longer.
      length = std::strlen(slots[i]);
      std::memcpy(out, slots[i], length);
    }
    entry.length += length;
    end_line(entry, join, slots[i]);
  }
  end_field(entry, join);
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
