#ifndef REFMILL_READER_LINE_READER_H_
#define REFMILL_READER_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/byte_scan.h"
#include "platform/console.h"
#include "platform/dos_text.h"
#include "reader/article_record.h"
#include "reader/text.h"

namespace refmill {

// A line is its head (a space, the tag area in columns 1 to 9, a space) and
// its value from column VALUE_COLUMN on. A line longer than LINE_READ_LENGTH
// arrives in pieces, each read as a line, all with its line number.
constexpr std::size_t LINE_READ_LENGTH = 510;
constexpr std::size_t LINE_BUFFER_SIZE = 523;
constexpr std::size_t VALUE_COLUMN = 11;
constexpr std::size_t MAX_VALUE_LENGTH = LINE_READ_LENGTH - VALUE_COLUMN;

// The tags the reader tells apart, in FieldTag order.
inline constexpr std::string_view TAG_NAMES[] = {
    "Title",    "Source",  "Page(s)", "Document", "KeyWords+",
    "Abstract", "Address", "DOI",     "ISSN",     "Author"};

// The tag whose line head the VALUE_COLUMN bytes at head are (its tag from
// column 1 on, spaces around it), or FieldTag::other.
inline FieldTag tag_of_head(const char* head) {
  // A hash of the first two letters sends each tag to a slot of its own,
  // which holds the tag's head as two words: its bytes 0 to 7 and 3 to 10.
  auto slot_of = [](unsigned char first, unsigned char second) {
    return ((first | second << 8) * 0x85u & 0xFFFF) >> 12;
  };
  struct Slots {
    std::uint64_t words[16][2];
    FieldTag tags[16];
    bool one_each;
  };
  static constexpr Slots SLOTS = [slot_of] {
    Slots slots{{}, {}, true};
    for (auto& tag : slots.tags) tag = FieldTag::other;
    for (std::size_t i = 0; i < std::size(TAG_NAMES); ++i) {
      std::string_view name = TAG_NAMES[i];
      unsigned slot = slot_of(name[0], name[1]);
      slots.one_each = slots.one_each && slots.tags[slot] == FieldTag::other;
      slots.tags[slot] = static_cast<FieldTag>(i);
      for (std::size_t column = 0; column < VALUE_COLUMN; ++column) {
        char c = column >= 1 && column <= name.size() ? name[column - 1] : ' ';
        std::uint64_t byte = static_cast<unsigned char>(c);
        if (column < 8) slots.words[slot][0] |= byte << 8 * column;
        if (column >= 3) slots.words[slot][1] |= byte << 8 * (column - 3);
      }
    }
    return slots;
  }();
  static_assert(SLOTS.one_each);
  unsigned slot = slot_of(head[1], head[2]);
  const std::uint64_t* words = SLOTS.words[slot];
  bool same =
      ((load_word(head) ^ words[0]) | (load_word(head + 3) ^ words[1])) == 0;
  return same ? SLOTS.tags[slot] : FieldTag::other;
}

// The current line: what the last read left.
struct LineState {
  // The value up to a zero in it (empty for a short line), in the stream's
  // buffer or line_buffer, valid until the next read; no zero after it.
  const char* line_value;
  std::size_t line_value_length;
  // The tag, white space dropped; of a malformed line, the tag that the
  // whole line is, if any.
  FieldTag tag;
  // The tag's first character; 0 for a continuation or blank line; kept by
  // a malformed line.
  char tag_char;
  bool blank_line;
  bool malformed;      // line_buffer holds the line as read.
  Loss bad_line_loss;  // The rule broken by the line that set bad_line.
  // Counted from 1 by the line feeds before the line; 0 before a read.
  std::uint64_t line_number;
  std::uint64_t next_line_number;
  char line_buffer[LINE_BUFFER_SIZE];  // A line not offered in place.
};

extern constinit LineState line_state;

// Set by every malformed line: shorter than 11 characters, or no space in
// column 0 or column 10. Only its users clear it.
extern constinit bool bad_line;

// A line offered in place: empty, a continuation line, or framed by spaces
// with its tag one run from column 1 on, as nearly every line of an export.
struct PlainLine {
  TextLine line;
  bool continuation;
  FieldTag tag;
};

// Whether the bytes from text to end begin with a plain line, set then.
[[gnu::always_inline]] inline bool find_plain_line(const char* text,
                                                   const char* end,
                                                   PlainLine& plain) {
  constexpr unsigned HEAD = (1u << VALUE_COLUMN) - 1;
  constexpr unsigned FRAME = 1u | 1u << (VALUE_COLUMN - 1);
  constexpr unsigned TAG = HEAD & ~FRAME;
  if (end - text < std::ptrdiff_t{SCAN_BLOCK} ||
      !find_line(text, static_cast<std::size_t>(end - text), LINE_READ_LENGTH,
                 plain.line)) {
    return false;
  }
  plain.tag = FieldTag::other;
  plain.continuation = false;
  if (plain.line.length == 0) return true;
  // The line ends at a byte below the space: 11 spaces lie within it.
  unsigned spaces = marks_of(flag_bytes_equal(text, ' '));
  plain.continuation = (spaces & HEAD) == HEAD;
  if (plain.continuation) return true;
  // One run of the tag from column 1 on, which adding its lowest bit closes.
  unsigned tag = ~spaces & TAG;
  if (plain.line.length < VALUE_COLUMN || (spaces & FRAME) != FRAME ||
      (tag & (tag + 2)) != 0) {
    return false;
  }
  plain.tag = tag_of_head(text);
  return true;
}

// Reads any line into line_buffer.
void read_line_in_buffer();

// Passes over the lines while each is plain and pass(plain) holds, and makes
// the next one current, as reads of each line in turn would.
template <typename Pass>
inline void read_lines_while(Pass pass) {
  PlainLine plain;
  bool found = false;
  if (!input_stream.at_end) {
    const char* at = input_stream.data + input_stream.position;
    const char* end = input_stream.data + input_stream.size;
    const char* last = nullptr;  // The last line passed over.
    std::uint64_t passed = 0;
    while ((found = find_plain_line(at, end, plain)) && pass(plain)) {
      last = at;
      at = plain.line.next;
      ++passed;
    }
    if (last != nullptr) {
      skip_line(input_stream, {at, 0, at});
      line_state.next_line_number += passed;
      // A malformed line next keeps the tag_char of the last one passed.
      line_state.tag_char = last[1] != ' ' ? last[1] : '\0';
    }
  }
  if (!found) return read_line_in_buffer();
  const TextLine& line = plain.line;
  skip_line(input_stream, line);
  line_state.line_number = line_state.next_line_number++;
  line_state.tag = plain.tag;
  line_state.malformed = false;
  line_state.blank_line = line.length == 0;
  if (line_state.blank_line) {
    line_state.line_value_length = 0;
    line_state.tag_char = 0;
    return;
  }
  line_state.line_value = line.text + VALUE_COLUMN;
  line_state.line_value_length = line.length - VALUE_COLUMN;
  line_state.tag_char = plain.continuation ? '\0' : line.text[1];
}

// Reads the next line of input_stream: blank, malformed, tagged or
// continuation. The read that meets the end (or a Ctrl-Z) sets
// input_stream.at_end and delivers what it found; each read after it a blank
// line.
inline void read_line() {
  read_lines_while([](const PlainLine&) { return false; });
}

// The reader's state as at the start, line numbers from 1 again.
void reset_line_reader();

}  // namespace refmill

#endif  // REFMILL_READER_LINE_READER_H_
