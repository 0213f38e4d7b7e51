#include "writer/field_writer.h"

#include "cli/settings.h"
#include "platform/dos_text.h"
#include "reader/text.h"

namespace refmill {

// A line end and the spaces of every indentation the writers use, so that a
// continuation line opens with a single copy.
static constexpr char LINE_START[] = "\n                                ";
static constexpr std::size_t LINE_START_SPACES = sizeof LINE_START - 2;
static_assert(LINE_START_SPACES >= 12, "the widest indentation in use is 12");

// LINE_START in DOS form, made when compiling.
struct DosLineStart {
  char text[sizeof LINE_START + 1];
};
static constexpr DosLineStart DOS_LINE_START = [] {
  DosLineStart start{};
  copy_as_dos_text(start.text, LINE_START, sizeof LINE_START - 1);
  return start;
}();

constinit GatheredText gathered_text;

void put_gathered_text() {
  put_dos_text(output_stream, gathered_text.text, gathered_text.length);
  gathered_text.length = 0;
}

void gather_text_slowly(const char* text, std::size_t length) {
  put_gathered_text();
  if (length > GATHER_SIZE / 2) {
    put_text(output_stream, text, length);
    return;
  }
  gather_text(text, length);
}

void gather_buffer_text(const char* buffer) {
  std::size_t gathered = gathered_text.length;
  if (GATHER_SIZE - gathered >= SHORT_TEXT_SPAN) {
    std::size_t length = copy_short_text(gathered_text.text + gathered, buffer);
    if (length != SHORT_TEXT_SPAN) {
      gathered_text.length = gathered + length;
      return;
    }
  }
  gather_text(buffer);
}

void gather_looked_text(const char* text, const ShortTextLook& look) {
  if (look.length < SHORT_LOOK_SPAN && !look.line_feed &&
      GATHER_SIZE - gathered_text.length >= SHORT_LOOK_SPAN) {
    std::memcpy(gathered_text.text + gathered_text.length, text,
                SHORT_LOOK_SPAN);
    gathered_text.length += look.length;
    return;
  }
  gather_text(text);
}

static void start_continuation_line(int indent) {
  std::size_t spaces = indent > 1 ? static_cast<std::size_t>(indent - 1) : 0;
  // The usual indentation: one fixed-size copy of the line end, CR LF, and
  // more spaces than needed; the surplus lies past the gathered length.
  constexpr std::size_t SHORT_START = 16;
  static_assert(SHORT_START <= sizeof DOS_LINE_START.text,
                "the copy stays inside");
  if (spaces + 2 <= SHORT_START &&
      GATHER_SIZE - gathered_text.length >= SHORT_START) {
    std::memcpy(gathered_text.text + gathered_text.length, DOS_LINE_START.text,
                SHORT_START);
    gathered_text.length += spaces + 2;
    return;
  }
  if (spaces <= LINE_START_SPACES) {
    gather_text(LINE_START, spaces + 1);
    return;
  }
  gather_text(LINE_START, 1);
  for (; spaces > LINE_START_SPACES; spaces -= LINE_START_SPACES) {
    gather_text(LINE_START + 1, LINE_START_SPACES);
  }
  gather_text(LINE_START + 1, spaces);
}

void gather_field_lines(const char (*slots)[SLOT_WIDTH], std::size_t slot_count,
                        int indent) {
  if (slot_count == 0) return;
  gather_buffer(slots[0]);
  // The first slot may be empty while later ones hold text; only an empty
  // slot after the first ends the field.
  for (std::size_t i = 1; i < slot_count && slots[i][0] != '\0'; ++i) {
    start_continuation_line(indent);
    gather_buffer(slots[i]);
  }
}

void write_field_lines(const char (*slots)[SLOT_WIDTH], std::size_t slot_count,
                       int indent) {
  gather_field_lines(slots, slot_count, indent);
  put_gathered_text();
}

}  // namespace refmill
