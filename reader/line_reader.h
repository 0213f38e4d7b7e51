#ifndef REFMILL_READER_LINE_READER_H_
#define REFMILL_READER_LINE_READER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/byte_scan.h"
#include "platform/console.h"
#include "platform/dos_text.h"
#include "reader/article_record.h"
#include "reader/text.h"

namespace refmill {

// A read takes at most LINE_READ_LENGTH characters of a line: a longer line
// arrives in pieces, each classified on its own, all with its line number.
// A line is its head (a space, the tag area in columns 1 to 9, a space) and
// its value from VALUE_COLUMN on (columns counted from 0).
constexpr std::size_t LINE_READ_LENGTH = 510;
constexpr std::size_t LINE_BUFFER_SIZE = 523;
constexpr std::size_t VALUE_COLUMN = 11;
constexpr std::size_t MAX_VALUE_LENGTH = LINE_READ_LENGTH - VALUE_COLUMN;

// The head of a well-formed line of tag, white space dropped from its tag
// area, as two words (bytes 0 to 7 and 3 to 10) as load_word() reads them.
struct LineHead {
  std::uint64_t front;
  std::uint64_t back;
};

constexpr LineHead head_of(std::string_view tag) {
  auto word = [tag](std::size_t first) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      std::size_t at = first + i;  // The column; the tag from column 1 on.
      char c = at >= 1 && at - 1 < tag.size() ? tag[at - 1] : ' ';
      word |= std::uint64_t{static_cast<unsigned char>(c)} << 8 * i;
    }
    return word;
  };
  return {word(0), word(3)};
}

// The tags the reader tells apart, in FieldTag order.
inline constexpr std::string_view TAG_NAMES[] = {
    "Title",    "Source",  "Page(s)", "Document", "KeyWords+",
    "Abstract", "Address", "DOI",     "ISSN",     "Author"};

// The tag whose head the VALUE_COLUMN bytes at head are, or FieldTag::other.
inline FieldTag tag_of_head(const char* head) {
  // A hash of the first two letters sends each tag to a slot of its own.
  auto slot_of = [](unsigned char first, unsigned char second) {
    return ((first | second << 8) * 0x85u & 0xFFFF) >> 12;
  };
  struct Slots {
    LineHead heads[16];
    FieldTag tags[16];
    bool one_each;
  };
  static constexpr Slots SLOTS = [slot_of] {
    Slots slots{{}, {}, true};
    for (auto& tag : slots.tags) tag = FieldTag::other;
    for (std::size_t i = 0; i < std::size(TAG_NAMES); ++i) {
      unsigned slot = slot_of(TAG_NAMES[i][0], TAG_NAMES[i][1]);
      slots.one_each = slots.one_each && slots.tags[slot] == FieldTag::other;
      slots.heads[slot] = head_of(TAG_NAMES[i]);
      slots.tags[slot] = static_cast<FieldTag>(i);
    }
    return slots;
  }();
  static_assert(SLOTS.one_each);
  unsigned slot = slot_of(head[1], head[2]);
  const LineHead& expected = SLOTS.heads[slot];
  // One test for both words.
  bool same = ((load_word(head) ^ expected.front) |
               (load_word(head + 3) ^ expected.back)) == 0;
  return same ? SLOTS.tags[slot] : FieldTag::other;
}

// What the last read left of the current line.
struct LineState {
  // The value from VALUE_COLUMN on, up to a zero in it (empty for a shorter
  // line): a view into the stream's buffer or line_buffer, valid until the
  // next read, with no zero after it.
  const char* line_value;
  std::size_t line_value_length;
  // The tag of the head, white space dropped; of a malformed line, the tag
  // that the whole line is, if it is one.
  FieldTag tag;
  // The tag's first character; 0 for a continuation or blank line; kept by
  // a malformed line.
  char tag_char;
  bool blank_line;     // The line is empty.
  bool malformed;      // The line broke a rule: line_buffer holds it as read.
  Loss bad_line_loss;  // The rule broken by the line that set bad_line.
  // Counted from 1 by the line feeds before the line; 0 before a read.
  std::uint64_t line_number;
  std::uint64_t next_line_number;
  // A line that the stream does not offer in place, as read.
  char line_buffer[LINE_BUFFER_SIZE];
};

extern constinit LineState line_state;

// Set by every malformed line: shorter than 11 characters, or no space in
// column 0 or column 10. Only its users clear it.
extern constinit bool bad_line;

// A line that the input stream offers in place: empty, a continuation line
// or framed by spaces with its tag one run from column 1 on, as nearly every
// line of an export is.
struct PlainLine {
  TextLine line;
  bool continuation;
  FieldTag tag;
};

// Whether the stream's bytes from text to end begin with a plain line, which
// it then sets.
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
  // The line's end is no space: 11 spaces are a head of the line itself.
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

// Makes the plain line at the stream's unread bytes the current line.
inline void take_plain_line(const PlainLine& plain) {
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
      // What a malformed line after them keeps.
      line_state.tag_char = last[1] != ' ' ? last[1] : '\0';
    }
  }
  if (found) return take_plain_line(plain);
  read_line_in_buffer();
}

// Reads the next line of input_stream and classifies it: blank, malformed,
// tagged or continuation. Never fails or prints. The read that meets the end
// of the input (or a Ctrl-Z) sets input_stream.at_end and delivers what it
// found; every read after it a blank line.
inline void read_line() {
  read_lines_while([](const PlainLine&) { return false; });
}

// The reader's state as at the start, line numbers from 1 again.
void reset_line_reader();

}  // namespace refmill

#endif  // REFMILL_READER_LINE_READER_H_
