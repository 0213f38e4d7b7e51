#include "writer/field_writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "cli/settings.h"
#include "platform/dos_text.h"
#include "reader/article_record.h"
#include "reader/text.h"
#include "tests/escaped.h"

namespace refmill {
namespace {

char output_bytes[64 * 1024];

void capture_output() {
  open_text_output_memory(output_stream, output_bytes, sizeof output_bytes);
}

std::string captured_output() {
  flush_text(output_stream);
  EXPECT_FALSE(output_stream.failed);
  return std::string(output_bytes, output_stream.memory_size);
}

constexpr std::size_t CASE_SLOTS = 4;
char slots[CASE_SLOTS][SLOT_WIDTH];

TEST(WriteFieldLines, WritesHangingIndentation) {
  reset_settings();
  static const struct {
    const char* name;
    const char* lines[CASE_SLOTS];  // nullptr: an empty slot.
    int indent;
    const char* expected;
  } cases[] = {
      {"one line", {"Alone"}, 11, "Alone"},
      {"title of two lines",
       {"Diffuse scattering from rough", "multilayer surfaces"},
       10,
       "Diffuse scattering from rough\r\n         multilayer surfaces"},
      {"three lines",
       {"a", "b", "c"},
       13,
       "a\r\n            b\r\n            c"},
      {"empty field", {}, 11, ""},
      {"empty first slot, text in the second",
       {"", "second"},
       11,
       "\r\n          second"},
      {"empty slot ends the field", {"a", "", "c"}, 11, "a"},
      {"line of spaces is a line", {"a", "   ", "b"}, 3, "a\r\n     \r\n  b"},
      {"trailing spaces kept", {"a  ", "b  "}, 2, "a  \r\n b  "},
      {"indent 1", {"a", "b"}, 1, "a\r\nb"},
      {"indent below 1", {"a", "b"}, 0, "a\r\nb"},
      {"indent wider than one write",
       {"a", "b"},
       41,
       "a\r\n                                        b"},
      {"verbatim bytes",
       {"{\\\"u}ber 100% \x81\x82\x90", "$\\alpha$ \xE1"},
       4,
       "{\\\"u}ber 100% \x81\x82\x90\r\n   $\\alpha$ \xE1"},
  };
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < CASE_SLOTS; ++i) {
      copy_text(slots[i], c.lines[i] != nullptr ? c.lines[i] : "");
    }
    capture_output();
    write_field_lines(slots, c.indent);
    EXPECT_EQ(escaped(c.expected), escaped(captured_output()))
        << "case: " << c.name;
  }
}

// A field whose every slot is full ends with its last slot; under the
// sanitizer a read past it would be caught too.
TEST(WriteFieldLines, StopsAtSlotCount) {
  reset_settings();
  static char full[3][SLOT_WIDTH];
  copy_text(full[0], "one");
  copy_text(full[1], "two");
  copy_text(full[2], "three");
  capture_output();
  write_field_lines(full, 2);
  EXPECT_EQ(escaped("one\r\n two\r\n three"), escaped(captured_output()));

  capture_output();
  write_field_lines(full, 1, 2);
  EXPECT_EQ("one", captured_output());

  capture_output();
  write_field_lines(full, 0, 2);
  EXPECT_EQ("", captured_output());
}

}  // namespace
}  // namespace refmill
