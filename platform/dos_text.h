#ifndef REFMILL_PLATFORM_DOS_TEXT_H_
#define REFMILL_PLATFORM_DOS_TEXT_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/byte_scan.h"

namespace refmill {

// Bytes a stream buffers between system calls. Large enough that a run makes
// few calls (writes of 256 KiB cost the kernel less per byte than writes of
// 64 KiB), small enough that three streams stay below a megabyte.
constexpr std::size_t TEXT_BUFFER_SIZE = std::size_t{256} * 1024;

// Ctrl-Z: in DOS text the end of the input, wherever it stands.
constexpr char DOS_END_OF_FILE = '\x1A';

// The UTF-8 byte-order mark that editors on Windows put before their text.
// No export begins with these bytes: every input stream, on a file, a
// descriptor or memory, skips them at the very start of its input, as if
// they were not there, and reads them anywhere else.
constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";
constexpr std::size_t BYTE_ORDER_MARK_SIZE = sizeof BYTE_ORDER_MARK - 1;

// A buffered DOS text file, for reading or for writing, never both.
// Writing turns each '\n' into CR LF (LF alone after use_line_feed_ends()).
// Reading drops every CR and stops at Ctrl-Z. failed is sticky: the first
// failing system call sets it.
// The members are the stream's own; use the functions below.
//
// Every member starts as zero, so that a static stream, buffer and all, lies
// in zero-filled storage rather than in the program file.
struct TextStream {
  int fd = 0;  // Only while is_open; -1 for a memory stream.
  bool is_open = false;
  bool writing = false;
  bool owns_fd = false;     // Closing the stream closes fd.
  bool at_end = false;      // Nothing more to read: the input has ended,
                            // or the stream is closed or for writing.
  bool failed = false;      // A read or write failed; never cleared.
  bool flush_each = false;  // Writes go out at once (a terminal).
  // Writing: lines end with LF alone, every CR dropped.
  bool line_feed_ends = false;
  // Reading: nothing read yet, so a byte-order mark may come.
  bool at_start = false;
  // Reading: a Ctrl-Z ended the input, and bytes stood after it, lost.
  bool bytes_after_end = false;
  // Reading: read_ahead() met the end of the file, which is not asked for
  // again (a terminal would wait for a second Ctrl-D).
  bool source_ended = false;
  // Writing: whether a flush has handed on text, and the last byte of it.
  bool flushed_any = false;
  char last_flushed = 0;
  // Reading: the bytes not yet taken are data[position, size).
  // Writing: buffer[0, size) waits for the next flush.
  const char* data = nullptr;
  std::size_t position = 0;
  std::size_t size = 0;
  // A memory output target instead of fd, or nullptr.
  char* memory = nullptr;
  std::size_t memory_capacity = 0;
  std::size_t memory_size = 0;
  char buffer[TEXT_BUFFER_SIZE] = {};
};

// Opens stream for reading on the file named path. Returns false, leaving
// the stream closed, when the file cannot be opened or is a directory.
bool open_text_input(TextStream& stream, const char* path);

// Opens stream for reading on the already open descriptor fd, which it
// does not own: closing the stream leaves fd open. Nothing is read yet, so
// fd may be a pipe or a terminal; reading never seeks and never asks for
// the size. Returns false, leaving the stream closed, when fd is not open
// or is a directory.
bool attach_text_input(TextStream& stream, int fd);

// Opens stream for reading on size bytes at text, which must outlive it.
// Nothing is copied; the bytes read exactly as a file holding them would.
void open_text_input_memory(TextStream& stream, const char* text,
                            std::size_t size);

// Opens stream for writing on the file named path, created as an ordinary
// file when absent and emptied when present. Returns false, leaving the
// stream closed, when that fails.
bool open_text_output(TextStream& stream, const char* path);

// Opens stream for writing into the capacity bytes at target. Output beyond
// the capacity is dropped and sets failed; memory_size tells what was kept.
void open_text_output_memory(TextStream& stream, char* target,
                             std::size_t capacity);

// Makes stream write to the already open descriptor fd, which it then owns
// only for flushing: closing the stream leaves fd open. Writes go out at once
// when fd is a terminal and wait for a flush otherwise.
void attach_text_output(TextStream& stream, int fd);

// Reads more of the input into the buffer and takes none of it, for a look
// at the start of the input before it is read: data[position, size) then
// holds every byte not yet taken (a leading byte-order mark skipped), and
// the reads that follow deliver them first. Returns false, reading nothing,
// when the input has ended, the buffer is full or the stream is no file
// read; a failing read sets failed.
bool read_ahead(TextStream& stream);

// Reads the next line of stream into line: the bytes up to the next line
// feed, at most max_length of them, CRs dropped and not counted. A line feed
// that ends the line is consumed and not stored; after max_length bytes the
// read stops before whatever follows, even a line feed. Meeting the end of
// the input (the end of the file, a Ctrl-Z, or a failing read, which also
// sets failed) sets at_end; once at_end is set every read delivers an empty
// line. line receives a terminating zero, so it must hold max_length + 1
// bytes. Returns the length of the line.
std::size_t read_text_line(TextStream& stream, char* line,
                           std::size_t max_length);

// The next line of an input stream, seen in place: its length bytes at text,
// without the line end, and where the line after it starts. Valid until the
// next read from the stream.
struct TextLine {
  const char* text;
  std::size_t length;
  const char* next;
};

// The line that the available bytes at text begin with, found as
// peek_line() finds the next line of a stream in the bytes it buffers.
[[gnu::always_inline]] inline bool find_line(const char* text,
                                             std::size_t available,
                                             std::size_t max_length,
                                             TextLine& line) {
  std::size_t limit = available < max_length ? available : max_length;
  // Every byte below the space ends the line or makes it one not offered.
  std::size_t end = find_byte_below(text, limit, ' ');
  if (end == limit) return false;
  // Nearly every line of an export ends in CR LF: one comparison of two
  // bytes tells it.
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

// Looks at the next line without reading it. Offers it, setting line and
// returning true, exactly when the stream is open for reading and not at its
// end, and the bytes buffered but not yet read hold a line feed, before
// which, not counting one CR right before it, stand fewer than max_length
// bytes and none below a space. line is then what read_text_line() with
// max_length would deliver. Returns false, touching nothing, otherwise: for
// a line with a control byte, a line of max_length bytes or more, and a line
// not wholly buffered (a file's first line, say, or one that a refill will
// complete). Reads nothing and never refills. Inline: a reader calls it for
// nearly every line.
inline bool peek_line(const TextStream& stream, std::size_t max_length,
                      TextLine& line) {
  return !stream.at_end &&
         find_line(stream.data + stream.position, stream.size - stream.position,
                   max_length, line);
}

// Reads the line that peek_line() has just offered, line end included, or
// the lines up to line.next that find_line() found one after the other from
// there. line must be that offer, with nothing read from stream since.
inline void skip_line(TextStream& stream, const TextLine& line) {
  stream.position = static_cast<std::size_t>(line.next - stream.data);
}

// Writes the length bytes at text, each '\n' as CR LF.
void put_text(TextStream& stream, const char* text, std::size_t length);

// Writes the zero-terminated text, each '\n' as CR LF.
void put_text(TextStream& stream, const char* text);

// Writes the length bytes at text as they stand: text in DOS form already,
// as copy_as_dos_text() and DosLiteral leave it.
void put_dos_text(TextStream& stream, const char* text, std::size_t length);

// Writes the length bytes at text as they stand, whatever the line ends:
// text already in the form the stream writes.
void put_bytes(TextStream& stream, const char* text, std::size_t length);

// Writes one character ('\n' as CR LF).
void put_char(TextStream& stream, char c);

// Writes value in decimal digits: no sign, no leading zeros.
void put_number(TextStream& stream, std::uint64_t value);

// Makes the output stream end its lines as the system does, with LF alone:
// every CR of the text put from now on, and of the text still buffered, is
// dropped, and '\n' is written as it is. The text put must then hold no CR
// but those of its line ends in DOS form, as text read by a stream does.
// Set once, after opening; the stream keeps it until it is opened again.
void use_line_feed_ends(TextStream& stream);

// Hands the buffered output to the file or memory target. Returns false
// when the stream has failed, now or earlier.
bool flush_text(TextStream& stream);

// Returns true when the output stream has taken text (written out or still
// buffered) and the last byte of it is no line feed: text that ends inside
// a line. False for a stream that has taken nothing.
bool ends_inside_line(const TextStream& stream);

// Returns true when path names the very file that the open input stream
// reads (the same device and inode, through whatever name or link).
bool is_same_file(const TextStream& stream, const char* path);

// Flushes an output stream and closes the file (unless it was attached).
// Returns false when the stream has failed. Closing a closed stream does
// nothing and returns !failed.
bool close_text(TextStream& stream);

// For text gathered in memory in DOS form and then written with
// put_dos_text(): the room a copy of length bytes may need, since each '\n'
// becomes two bytes and whole spans are stored.
constexpr std::size_t dos_text_room(std::size_t length) {
  return 2 * length + SCAN_SPAN;
}

// Copies the length bytes at text to out, each '\n' as CR LF, and returns the
// end of the copy. out must have dos_text_room(length) bytes of room; those
// past the end of the copy may be overwritten.
char* copy_as_dos_text(char* out, const char* text, std::size_t length);

// The same for the zero-terminated text held in the size bytes at buffer:
// the copy ends at the zero, or after size bytes when there is none. Reads
// bytes after the zero, never past the size bytes, so all must be set.
char* copy_buffer_as_dos_text(char* out, const char* buffer, std::size_t size);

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
