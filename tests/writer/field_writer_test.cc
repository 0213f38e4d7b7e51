#include "writer/field_writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/dos_text.h"
#include "reader/article_record.h"
#include "reader/text.h"
#include "tests/escaped.h"

namespace refmill {
namespace {

char output_bytes[64 * 1024];
WriterOptions options;
Entry entry{};

void capture_output() {
  entry.options = &options;
  open_text_output_memory(output_stream, output_bytes, sizeof output_bytes);
}

std::string captured_output() {
  put_gathered_text(entry);
  flush_text(output_stream);
  EXPECT_FALSE(output_stream.failed);
  return std::string(output_bytes, output_stream.memory_size);
}

constexpr std::size_t CASE_SLOTS = 4;
char slots[CASE_SLOTS][SLOT_WIDTH];

TEST(WriteFieldLines, WritesHangingIndentation) {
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
    write_text_lines(entry, slots, c.indent, Loss::title_braces);
    EXPECT_EQ(escaped(c.expected), escaped(captured_output()))
        << "case: " << c.name;
    // A stream that ends its lines with LF alone (-M) gets them so.
    std::string line_feeds = c.expected;
    for (std::size_t at; (at = line_feeds.find('\r')) != std::string::npos;) {
      line_feeds.erase(at, 1);
    }
    capture_output();
    use_line_feed_ends(output_stream);
    write_text_lines(entry, slots, c.indent, Loss::title_braces);
    EXPECT_EQ(escaped(line_feeds), escaped(captured_output()))
        << "case with LF: " << c.name;
  }
}

// A field whose every slot is full ends with its last slot; under the
// sanitizer a read past it would be caught too.
TEST(WriteFieldLines, StopsAtSlotCount) {
  static char full[3][SLOT_WIDTH];
  copy_text(full[0], "one");
  copy_text(full[1], "two");
  copy_text(full[2], "three");
  capture_output();
  write_text_lines(entry, full, 2, Loss::title_braces);
  EXPECT_EQ(escaped("one\r\n two\r\n three"), escaped(captured_output()));

  capture_output();
  write_text_lines(entry, full, 1, 2, Loss::title_braces);
  EXPECT_EQ("one", captured_output());

  capture_output();
  write_text_lines(entry, full, 0, 2, Loss::title_braces);
  EXPECT_EQ("", captured_output());
}

// Texts are copied up to their zero: every length around the sizes of the
// block scans and up to a full buffer, with control bytes anywhere, which
// are copied as they stand. Bytes after the zero are set, so none of them
// may show.
TEST(GatherBuffer, CopiesTextsAroundBlockEdges) {
  static char slot[SLOT_WIDTH];
  static char journal[SOURCE_WIDTH];
  static const std::size_t lengths[] = {
      0,  1,  15,  16,  17,  31,  32,  33,  47,  48,  63,  64,  65,  79,
      80, 81, 127, 128, 129, 495, 496, 497, 503, 504, 505, 510, 511, 519};
  static const struct {
    const char* name;
    char byte;  // '\0': none.
    std::size_t position;
  } marks[] = {
      {"plain", '\0', 0},
      {"line feed first", '\n', 0},
      {"line feed ending a block", '\n', 15},
      {"line feed opening a block", '\n', 16},
      {"line feed ending the span", '\n', 63},
      {"line feed after the span", '\n', 64},
      {"line feed last", '\n', SIZE_MAX},
      {"0x02 ending a block", '\x02', 15},
      {"tab opening a block", '\t', 16},
      {"0x01 ending the span", '\x01', 63},
  };
  for (std::size_t size : {SLOT_WIDTH, SOURCE_WIDTH}) {
    for (std::size_t length : lengths) {
      if (length >= size) continue;
      for (const auto& mark : marks) {
        std::size_t position =
            mark.position == SIZE_MAX ? length - 1 : mark.position;
        if (mark.byte != '\0' && (length == 0 || position >= length)) continue;
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
          text += static_cast<char>('a' + i % 26);
        }
        if (mark.byte != '\0') text[position] = mark.byte;
        char* buffer = size == SLOT_WIDTH ? slot : journal;
        std::memset(buffer, 'x', size);
        std::memcpy(buffer, text.c_str(), length + 1);
        const std::string& expected = text;

        capture_output();
        if (size == SLOT_WIDTH) {
          gather_buffer(entry, slot);
        } else {
          gather_buffer(entry, journal);
        }
        put_gathered_text(entry);
        EXPECT_EQ(escaped(expected), escaped(captured_output()))
            << "size " << size << ", length " << length << ", " << mark.name;

        if (size != SLOT_WIDTH || length == 0) continue;
        copy_text(slots[0], "a");
        std::memcpy(slots[1], slot, SLOT_WIDTH);
        slots[2][0] = '\0';
        capture_output();
        write_text_lines(entry, slots, 3, Loss::title_braces);
        EXPECT_EQ(escaped("a\r\n  " + expected), escaped(captured_output()))
            << "continuation line, length " << length << ", " << mark.name;
      }
    }
  }
}

// A piece that might not fit behind what is gathered hands that on first;
// the bytes written stay the same wherever the gathered text is cut.
TEST(WriteFieldLines, CutsGatheredTextAnywhere) {
  static const std::size_t room_left[] = {0,    1,    15,   16,   17,   64,
                                          1039, 1040, 1041, 1056, 1057, 1072};
  copy_text(slots[0], "first line");
  copy_text(slots[1], "second line");
  copy_text(slots[2], "third line, a little longer than the others are");
  slots[3][0] = '\0';
  const std::string field =
      "first line\r\n   second line\r\n"
      "   third line, a little longer than the others are";
  for (std::size_t room : room_left) {
    std::string filler(ENTRY_BUFFER_SIZE - room, 'f');
    capture_output();
    gather_bytes(entry, filler.data(), filler.size());
    write_text_lines(entry, slots, 4, Loss::title_braces);
    EXPECT_EQ(filler + field, captured_output()) << "room left: " << room;
  }
}

// A line start wider than the room kept for one still leaves a full line's
// room: a long line after it stays inside the entry buffer.
TEST(WriteFieldLines, KeepsALineRoomAfterAWideIndent) {
  const std::string long_line(SLOT_WIDTH - 1, 'x');
  copy_text(slots[0], "a");
  copy_text(slots[1], long_line.c_str());
  slots[2][0] = '\0';
  // After "a", just the room of a line start and a line is left.
  const std::string filler(ENTRY_BUFFER_SIZE - (1 + 16 + SLOT_WIDTH), 'f');
  capture_output();
  gather_bytes(entry, filler.data(), filler.size());
  write_text_lines(entry, slots, 41, Loss::title_braces);
  EXPECT_LE(entry.length, ENTRY_BUFFER_SIZE);
  EXPECT_EQ(filler + "a\r\n" + std::string(40, ' ') + long_line,
            captured_output());
}

// One field in each form: the plain line before goes in as it stands, the
// letter and the math after it as the form wants them; the braces put into
// a line whose unbraced form is plain stay as they are.
TEST(WriteTextLines, WritesAFieldInEachForm) {
  static const char* const lines[] = {"Plain {LHC} line", "M\x81ller and $x",
                                      "^2$ {GeV}"};
  static const char* const unbraced[] = {"Plain LHC line", "M\x81ller and $x",
                                         "^2$ {GeV}"};
  static const struct {
    TextForm form;
    const char* expected;
  } cases[] = {
      {{false, false}, "Plain {LHC} line\r\n  M\x81ller and $x\r\n  ^2$ {GeV}"},
      {{false, true},
       "Plain {LHC} line\r\n  M\xC3\xBCller and $x\r\n  ^2$ {GeV}"},
      {{true, false},
       "Plain {LHC} line\r\n  M{\\\"u}ller and {$x\r\n  ^2$} {GeV}"},
      {{true, true},
       "Plain {LHC} line\r\n  M\xC3\xBCller and {$x\r\n  ^2$} {GeV}"},
  };
  static char braced_slots[CASE_SLOTS][SLOT_WIDTH];
  static char unbraced_slots[CASE_SLOTS][SLOT_WIDTH];
  for (std::size_t i = 0; i < 3; ++i) {
    copy_text(braced_slots[i], lines[i]);
    copy_text(unbraced_slots[i], unbraced[i]);
  }
  braced_slots[3][0] = unbraced_slots[3][0] = '\0';
  entry.options = &options;
  for (const auto& c : cases) {
    options.text = c.form;
    entry.losses = 0;
    capture_output();
    write_text_lines(entry, braced_slots, 3, Loss::title_braces,
                     unbraced_slots);
    EXPECT_EQ(escaped(c.expected), escaped(captured_output()))
        << "-e " << c.form.latex_safe << " -u " << c.form.utf8;
    EXPECT_EQ(0u, entry.losses);
  }
  options.text = {true, false};
  copy_text(braced_slots[2], "^2$ {GeV");
  capture_output();
  write_text_lines(entry, braced_slots, 3, Loss::title_braces);
  EXPECT_EQ(escaped("Plain {LHC} line\r\n  M{\\\"u}ller and {$x\r\n  ^2$} "
                    "\\textbraceleft{}GeV"),
            escaped(captured_output()));
  EXPECT_EQ(loss_bit(Loss::title_braces), entry.losses);
  options.text = {};
}

// A text that might not fit even an empty entry buffer goes out at once,
// between what was gathered before it and what is gathered after it; one
// that fits is gathered.
TEST(GatherBytes, KeepsOrderAroundTextsTooLargeToGather) {
  static const struct {
    const char* name;
    std::size_t length;
  } cases[] = {
      {"half the buffer", ENTRY_BUFFER_SIZE / 2},
      {"a whole buffer", ENTRY_BUFFER_SIZE},
      {"above the buffer", ENTRY_BUFFER_SIZE + 100},
  };
  for (const auto& c : cases) {
    std::string text;
    for (std::size_t i = 1; i <= c.length; ++i) {
      text += static_cast<char>('a' + i % 26);
    }
    capture_output();
    gather_literal<"before">(entry);
    gather_bytes(entry, text.data(), text.size());
    gather_literal<"after">(entry);
    EXPECT_TRUE("before" + text + "after" == captured_output())
        << "case: " << c.name;
  }
}

}  // namespace
}  // namespace refmill
