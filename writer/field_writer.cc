#include "writer/field_writer.h"

#include <cassert>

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

// Appends line of the field scanned last, through wide_line when its room
// might not fit the entry buffer.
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

// Notes mended when -e wrote a brace as a command, and a letter lost as "?".
static void note_mended(Entry& entry, LossSet mended) {
  if (entry.options->text.latex_safe && entry.latex.braces_mended) {
    entry.losses |= mended;
  }
  if (entry.latex.letters_lost) {
    entry.losses |= loss_bit(Loss::letters_lost);
  }
}

static void drop_white_end(Entry& entry) {
  while (entry.length != 0 && is_white(entry.text[entry.length - 1])) {
    --entry.length;
  }
}

// Room for a line start; nothing is handed on inside a line, so the white
// space it starts with can be dropped.
constexpr std::size_t LINE_START_ROOM = 16;

// Starts a continuation line: a line end and spaces spaces, the usual ones as
// one copy of LINE_START whose spaces not needed count for nothing.
static inline void gather_line_start(Entry& entry, std::size_t spaces) {
  static constexpr Literal LINE_START{"\n              "};
  static_assert(LINE_START.dos.length == LINE_START_ROOM);
  if (spaces > LINE_START.dos.length - 2) {
    gather_literal<"\n">(entry);
    for (; spaces > 0; --spaces) gather_literal<" ">(entry);
    // The spaces took more than the room kept for a line start.
    entry_room(entry, SLOT_WIDTH);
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

void write_text_lines(Entry& entry, const char (*slots)[SLOT_WIDTH],
                      std::size_t slot_count, int indent, Loss mended,
                      const char (*unbraced)[SLOT_WIDTH],
                      std::string_view joint) {
  assert(joint.size() <= LINE_START_ROOM && "a joint fits a line start's room");
  TextForm form = entry.options->text;
  bool verbatim = !form.latex_safe && !form.utf8;
  auto spaces = static_cast<std::size_t>(indent > 1 ? indent - 1 : 0);
  bool text_before = false;  // With a joint: a line of text was written.
  bool scanned = false;
  std::size_t first_scanned = 0;
  // Only an empty slot after the first ends the field.
  for (std::size_t i = 0; i < slot_count && (i == 0 || slots[i][0] != '\0');
       ++i) {
    entry_room(entry, LINE_START_ROOM + SLOT_WIDTH);
    if (joint.empty() && i != 0) gather_line_start(entry, spaces);
    if (!joint.empty() && text_before) {
      drop_white_end(entry);
      for (char c : joint) entry.text[entry.length++] = c;
    }
    std::size_t start = entry.length;
    if (!scanned) {
      const char* looked_at = unbraced != nullptr ? unbraced[i] : slots[i];
      char* out = entry.text + entry.length;
      std::size_t length =
          verbatim ? copy_to_zero(out, looked_at, SLOT_WIDTH)
                   : copy_plain_line(looked_at, SLOT_WIDTH, form, out);
      if (length < SLOT_WIDTH && slots[i][length] != '\0') {
        // Braces were put into the line: the line is longer.
        length = std::strlen(slots[i]);
        std::memcpy(out, slots[i], length);
      }
      if (length != NOT_PLAIN) {
        entry.length += length;
      } else {
        // The plain lines before hold no "$" and no brace: they take no
        // part in the pairing.
        scan_latex_field(entry.latex, slots + i, slot_count - i, form);
        scanned = true;
        first_scanned = i;
      }
    }
    if (scanned && latex_line_is_plain(entry.latex, i - first_scanned)) {
      gather_buffer(entry, slots[i]);
    } else if (scanned) {
      gather_latex_line(entry, i - first_scanned);
    }
    if (joint.empty()) continue;
    // The white space the line starts with goes, unless it was handed on.
    std::size_t end = start;
    while (end < entry.length && is_white(entry.text[end])) ++end;
    if (end != start) {
      std::memmove(entry.text + start, entry.text + end, entry.length - end);
      entry.length -= end - start;
    }
    text_before = text_before || has_text(slots[i]);
  }
  if (!joint.empty()) drop_white_end(entry);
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
