#ifndef REFMILL_PLATFORM_DOS_TEXT_H_
#define REFMILL_PLATFORM_DOS_TEXT_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/byte_scan.h"

namespace refmill {

// Bytes a stream buffers between system calls: writes of 256 KiB cost the
// kernel less a byte than writes of 64 KiB; three streams stay below 1 MiB.
constexpr std::size_t TEXT_BUFFER_SIZE = std::size_t{256} * 1024;

// Ctrl-Z: in DOS text the end of the input, wherever it stands.
constexpr char DOS_END_OF_FILE = '\x1A';

// The UTF-8 byte-order mark of Windows editors: an input skips it at its
// very start and reads it anywhere else.
constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";
constexpr std::size_t BYTE_ORDER_MARK_SIZE = sizeof BYTE_ORDER_MARK - 1;

// All of a stream but its buffer, so that opening resets it at once.
struct TextStreamState {
  int fd = 0;  // -1 for a memory stream.
  bool is_open = false;
  bool writing = false;
  bool owns_fd = false;          // Closing the stream closes fd.
  bool at_end = false;           // Nothing (more) to read.
  bool failed = false;           // Sticky.
  bool flush_each = false;       // A terminal: writes go out at once.
  bool line_feed_ends = false;   // See use_line_feed_ends().
  bool at_start = false;         // Nothing read: a byte-order mark may come.
  bool bytes_after_end = false;  // Bytes stood after the Ctrl-Z, unread.
  bool source_ended = false;     // Not read again: a terminal would wait.
  char last_flushed = 0;         // The last byte handed on; '\n' before any.
  // Reading: the bytes not yet taken are data[position, size).
  // Writing: buffer[0, size) waits for the next flush.
  const char* data = nullptr;
  std::size_t position = 0;
  std::size_t size = 0;
  char* memory = nullptr;  // A memory output's target, in place of fd.
  std::size_t memory_capacity = 0;
  std::size_t memory_size = 0;
};

// A buffered DOS text file, for reading or for writing: reads drop every CR
// and stop at Ctrl-Z, writes turn '\n' into CR LF. All zero at first, so
// that a static stream lies in zero-filled storage.
struct TextStream : TextStreamState {
  char buffer[TEXT_BUFFER_SIZE] = {};
};

// The openings return false, leaving the stream closed, when the file cannot
// be opened (for input: is a directory). An attached descriptor, which may
// be a pipe or a terminal, is not the stream's to close. A memory input
// reads the size bytes at text, which must outlive it. A memory output keeps
// at most capacity bytes at target and fails past them. An attached output
// goes out at once on a terminal.
bool open_text_input(TextStream& stream, const char* path);
bool attach_text_input(TextStream& stream, int fd);
void open_text_input_memory(TextStream& stream, const char* text,
                            std::size_t size);
bool open_text_output(TextStream& stream, const char* path);
void open_text_output_memory(TextStream& stream, char* target,
                             std::size_t capacity);
void attach_text_output(TextStream& stream, int fd);

// Reads more of a file input into data[position, size) without taking any
// of it. Returns false at the end of the file, with the buffer full, on a
// failing read (which sets failed), and for any other stream.
bool read_ahead(TextStream& stream);

// Reads the bytes up to the next line feed, CRs dropped, at most max_length
// of them (the rest comes with the next read), and a zero into line (room for
// max_length + 1); returns their count. The end of the file, a Ctrl-Z or a
// failing read (which sets failed) sets at_end; then every read gives "".
std::size_t read_text_line(TextStream& stream, char* line,
                           std::size_t max_length);

// A line seen in place, valid until the next read from the stream: length
// bytes at text, no line end; the line after it starts at next.
struct TextLine {
  const char* text;
  std::size_t length;
  const char* next;
};

// Finds the line that the available bytes at text begin with, as
// peek_line() does in a stream's buffer.
[[gnu::always_inline]] inline bool find_line(const char* text,
                                             std::size_t available,
                                             std::size_t max_length,
                                             TextLine& line) {
  std::size_t limit = available < max_length ? available : max_length;
  // Every byte below the space ends the line or makes it one not offered.
  std::size_t end = find_byte_below(text, limit, ' ');
  if (end == limit) return false;
  // Nearly every line of an export ends in CR LF: one comparison tells it.
  constexpr std::uint16_t CR_LF =
      std::endian::native == std::endian::little ? 0x0A0D : 0x0D0A;
  std::uint16_t pair = 0;
  if (end + 2 <= available) std::memcpy(&pair, text + end, sizeof pair);
  std::size_t next = end + 1;
  if (pair == CR_LF) {
    ++next;
  } else if (text[end] != '\n') {
    return false;
  }
  line = {text, end, text + next};
  return true;
}

// Offers the next line of an input stream in place, as read_text_line()
// would deliver it, when it is wholly buffered, ends in LF or CR LF, and
// holds fewer than max_length bytes, none below a space. Otherwise returns
// false and touches nothing. Never reads or refills.
inline bool peek_line(const TextStream& stream, std::size_t max_length,
                      TextLine& line) {
  return !stream.at_end &&
         find_line(stream.data + stream.position, stream.size - stream.position,
                   max_length, line);
}

// Reads up to line.next, given by peek_line() or by find_line() on the
// unread bytes, with nothing read since.
inline void skip_line(TextStream& stream, const TextLine& line) {
  stream.position = static_cast<std::size_t>(line.next - stream.data);
}

// Write text with each '\n' as CR LF (as LF, CRs dropped, after
// use_line_feed_ends()). put_number() writes decimal digits, no sign.
void put_text(TextStream& stream, const char* text, std::size_t length);
void put_text(TextStream& stream, const char* text);
void put_char(TextStream& stream, char c);
void put_number(TextStream& stream, std::uint64_t value);

// Writes the length bytes at text as they stand: text in the stream's own
// line ends (DosLiteral's, or LF alone after use_line_feed_ends()).
void put_bytes(TextStream& stream, const char* text, std::size_t length);

// Makes an output stream end its lines with LF alone: put_text() then drops
// every CR. Call before the first put; kept until the stream is reopened.
inline void use_line_feed_ends(TextStream& stream) {
  stream.line_feed_ends = true;
}

// Hands the buffered output on; returns !failed. After a failure output is
// dropped.
bool flush_text(TextStream& stream);

// True when an output stream has taken text and its last byte is no '\n'.
bool ends_inside_line(const TextStream& stream);

// Flushes an output stream and closes its file unless it was attached;
// returns !failed. Closing a closed stream only reports.
bool close_text(TextStream& stream);

// A string literal in DOS form, made when compiling: DosLiteral{"a\nb"}
// holds the 4 bytes "a\r\nb" and their length.
template <std::size_t N>
struct DosLiteral {
  char text[2 * N] = {};
  std::size_t length = 0;

  consteval DosLiteral(const char (&literal)[N]) {
    for (std::size_t i = 0; i + 1 < N; ++i) {
      if (literal[i] == '\n') text[length++] = '\r';
      text[length++] = literal[i];
    }
  }
};

}  // namespace refmill

#endif  // REFMILL_PLATFORM_DOS_TEXT_H_
