#include "writer/field_writer.h"

#include "cli/settings.h"
#include "platform/dos_text.h"

namespace refmill {

// A line end and the spaces of every indentation the writers use, so that a
// continuation line opens with a single write.
static constexpr char LINE_START[] = "\n                                ";
static constexpr std::size_t LINE_START_SPACES = sizeof LINE_START - 2;
static_assert(LINE_START_SPACES >= 12, "the widest indentation in use is 12");

static void start_continuation_line(int indent) {
  std::size_t spaces = indent > 1 ? static_cast<std::size_t>(indent - 1) : 0;
  if (spaces <= LINE_START_SPACES) {
    put_text(output_stream, LINE_START, spaces + 1);
    return;
  }
  put_text(output_stream, LINE_START, 1);
  put_spaces(output_stream, spaces);
}

void write_field_lines(const char (*slots)[SLOT_WIDTH], std::size_t slot_count,
                       int indent) {
  if (slot_count == 0) return;
  put_text(output_stream, slots[0]);
  // The first slot may be empty while later ones hold text; only an empty
  // slot after the first ends the field.
  for (std::size_t i = 1; i < slot_count && slots[i][0] != '\0'; ++i) {
    start_continuation_line(indent);
    put_text(output_stream, slots[i]);
  }
}

}  // namespace refmill
