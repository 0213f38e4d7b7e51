#include "writer/field_writer.h"

#include <cassert>
#include <cstring>
#include <string_view>

#include "platform/console.h"
#include "platform/dos_text.h"
#include "writer/latex_text.h"

namespace refmill {

void put_gathered_text(Entry& entry) {
  put_bytes(output_stream, entry.text, entry.length);
  entry.length = 0;
}

void gather_bytes(Entry& entry, const char* text, std::size_t length) {
  if (length > ENTRY_BUFFER_SIZE) {
    put_gathered_text(entry);
    put_bytes(output_stream, text, length);
    return;
  }
  std::memcpy(entry_room(entry, length), text, length);
  entry.length += length;
}

// Appends line of the field latex_text scanned last, through a buffer of its
// own when its room might not fit the entry buffer (a long line of braces
// or letters).
static void gather_latex_line(Entry& entry, std::size_t line) {
  std::size_t room = latex_line_room(entry.latex, line);
  if (room <= ENTRY_BUFFER_SIZE) {
    char* out = entry_room(entry, room);
    entry.length +=
        static_cast<std::size_t>(put_latex_line(entry.latex, line, out) - out);
    return;
  }
  char* end = put_latex_line(entry.latex, line, entry.wide_line);
  gather_bytes(entry, entry.wide_line,
               static_cast<std::size_t>(end - entry.wide_line));
}

// Notes mended when the text last scanned held a brace without a partner,
// which -e wrote as a command, and a letter written as "?".
static void note_mended(Entry& entry, LossSet mended) {
  if (entry.options->text.latex_safe && entry.latex.braces_mended) {
    entry.losses |= mended;
  }
  if (entry.latex.letters_lost) {
    entry.losses |= loss_bit(Loss::letters_lost);
  }
}

// How the lines of a field join, and what of them is written.
struct LineJoin {
  std::size_t spaces;  // Before each continuation line.
  std::string_view joint;
  bool text_before = false;  // A line of text was written.
  std::size_t start = 0;     // Where the line being written starts.
};

// Room for a line start before a line: nothing is handed on inside a line,
// so the white space it starts with can be dropped.
constexpr std::size_t LINE_START_ROOM = 16;

// Starts a continuation line: a line end and spaces spaces. The usual
// indentation takes one copy of LINE_START whole, of which the spaces not
// needed are overwritten by what follows or lie past the entry's end.
static inline void gather_line_start(Entry& entry, std::size_t spaces) {
  static constexpr Literal LINE_START{"\n              "};
  static_assert(LINE_START.dos.length == LINE_START_ROOM);
  if (spaces > LINE_START.dos.length - 2) {
    gather_literal<"\n">(entry);
    for (; spaces > 0; --spaces) gather_literal<" ">(entry);
    return;
  }
  bool line_feeds = output_stream.line_feed_ends;
  std::memcpy(entry_room(entry, LINE_START_ROOM),
              line_feeds ? LINE_START.text : LINE_START.dos.text,
              LINE_START_ROOM);
  entry.length += (line_feeds ? 1 : 2) + spaces;
}

static bool has_text(const char (&slot)[SLOT_WIDTH]) {
  for (const char* c = slot; *c != '\0'; ++c) {
    if (!is_white(*c)) return true;
  }
  return false;
}

// Starts line i of the field: on a line of its own under the indentation,
// or, with a joint, after the joint, the white space before it dropped; no
// joint before the first line of text.
static inline void start_line(Entry& entry, LineJoin& join, std::size_t i) {
  entry_room(entry, LINE_START_ROOM + SLOT_WIDTH);
  if (join.joint.empty()) {
    if (i != 0) gather_line_start(entry, join.spaces);
  } else if (join.text_before) {
    while (entry.length != 0 && is_white(entry.text[entry.length - 1])) {
      --entry.length;
    }
    for (char c : join.joint) entry.text[entry.length++] = c;
  }
  join.start = entry.length;
}

// Ends the line of slot: with a joint, the white space it starts with is
// dropped (unless a wide line handed on the entry meanwhile).
static inline void end_line(Entry& entry, LineJoin& join,
                            const char (&slot)[SLOT_WIDTH]) {
  if (join.joint.empty()) return;
  std::size_t end = join.start;
  while (end < entry.length && is_white(entry.text[end])) ++end;
  if (end != join.start) {
    std::memmove(entry.text + join.start, entry.text + end, entry.length - end);
    entry.length -= end - join.start;
  }
  join.text_before = join.text_before || has_text(slot);
}

void write_text_lines(Entry& entry, const char (*slots)[SLOT_WIDTH],
                      std::size_t slot_count, int indent, Loss mended,
                      const char (*unbraced)[SLOT_WIDTH],
                      std::string_view joint) {
  assert(joint.size() <= LINE_START_ROOM && "a joint fits a line start's room");
  TextForm form = entry.options->text;
  bool verbatim = is_verbatim(form);
  LineJoin join{indent > 1 ? static_cast<std::size_t>(indent - 1) : 0, joint};
  bool scanned = false;
  std::size_t first_scanned = 0;
  // The first slot may be empty while later ones hold text; only an empty
  // slot after the first ends the field.
  for (std::size_t i = 0; i < slot_count && (i == 0 || slots[i][0] != '\0');
       ++i) {
    start_line(entry, join, i);
    if (!scanned) {
      const char* looked_at = unbraced != nullptr ? unbraced[i] : slots[i];
      char* out = entry.text + entry.length;
      std::size_t length =
          verbatim ? copy_to_zero(out, looked_at, SLOT_WIDTH)
                   : copy_plain_line(looked_at, SLOT_WIDTH, form, out);
      if (length != NOT_PLAIN) {
        if (length < SLOT_WIDTH && slots[i][length] != '\0') {
          // Braces were put into the line: the line is longer.
          length = std::strlen(slots[i]);
          std::memcpy(out, slots[i], length);
        }
        entry.length += length;
        end_line(entry, join, slots[i]);
        continue;
      }
      // The plain lines before hold no "$" and no brace: they take no part
      // in the pairing.
      scan_latex_field(entry.latex, slots + i, slot_count - i, form);
      scanned = true;
      first_scanned = i;
    }
    std::size_t line = i - first_scanned;
    if (latex_line_is_plain(entry.latex, line)) {
      gather_buffer(entry, slots[i]);
    } else {
      gather_latex_line(entry, line);
    }
    end_line(entry, join, slots[i]);
  }
  if (!joint.empty()) {
    while (entry.length != 0 && is_white(entry.text[entry.length - 1])) {
      --entry.length;
    }
  }
  if (scanned) note_mended(entry, loss_bit(mended));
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
  note_mended(entry, mended);
}

}  // namespace refmill
