#ifndef REFMILL_PLATFORM_DOS_TEXT_H_
#define REFMILL_PLATFORM_DOS_TEXT_H_

#include <cstddef>
#include <cstdint>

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

struct BackgroundTransfer;

// A buffered DOS text file, for reading or for writing, never both.
// Writing turns each '\n' into CR LF. Reading drops every CR and stops at
// Ctrl-Z. failed is sticky: the first failing system call sets it.
// The members are the stream's own; use the functions below.
//
// Every member starts as zero, so that a static stream, buffer and all, lies
// in zero-filled storage rather than in the program file.
struct TextStream {
  int fd = 0;  // Only while is_open; -1 for a memory stream.
  bool is_open = false;
  bool writing = false;
  bool owns_fd = false;     // Closing the stream closes fd.
  bool at_end = false;      // Reading has met the end of the input.
  bool failed = false;      // A read or write failed; never cleared.
  bool flush_each = false;  // Writes go out at once (a terminal).
  // Reading: nothing read yet, so a byte-order mark may come.
  bool at_start = false;
  // Writing: whether a flush has handed on text, and the last byte of it.
  bool flushed_any = false;
  char last_flushed = 0;
  // Reading: the bytes not yet taken are data[position, size).
  // Writing: out[0, size) waits for the next flush.
  const char* data = nullptr;
  char* out = nullptr;
  std::size_t position = 0;
  std::size_t size = 0;
  // Writing to a regular file: the thread that writes behind, with the
  // second buffer; nullptr when every write is done in place.
  BackgroundTransfer* transfer = nullptr;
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

// Reads the rest of the next line, what follows its first prefix_length
// characters, when the line is one that read_text_line() would deliver
// unchanged from the bytes already buffered and it starts with the bytes at
// prefix, which must hold no byte below a space: the line ends with a line
// feed or CR LF among those bytes, is shorter than max_length, holds no
// other byte below a space, and has a character after the prefix. Copies
// the rest, zero-terminated, to rest, which must have room for max_length -
// prefix_length bytes (whole blocks are copied, and may be even when the
// line is not read), unless rest is null; sets rest_length. Returns false,
// reading nothing, for any other line, for a stream at its end, and also
// for such a line when it ends in the last block or so of the bytes
// buffered or too near max_length (the scan takes whole blocks): a false
// only means "read it with read_text_line()". The prefix is compared first,
// so a line without it costs little. For callers that pass over most
// lines, or take only their rest.
bool read_plain_line_rest(TextStream& stream, const char* prefix,
                          std::size_t prefix_length, std::size_t max_length,
                          char* rest, std::size_t& rest_length);

// Writes the length bytes at text, each '\n' as CR LF.
void put_text(TextStream& stream, const char* text, std::size_t length);

// Writes the zero-terminated text, each '\n' as CR LF.
void put_text(TextStream& stream, const char* text);

// Copies the length bytes at text to out, each '\n' as CR LF, and returns
// the end of what it wrote; out needs room for 2 * length bytes. For text
// gathered in memory and then written by put_dos_text(). Inline and
// constexpr, so that the compiler can work out the copy of a string literal.
constexpr char* copy_as_dos_text(char* out, const char* text,
                                 std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '\n') *out++ = '\r';
    *out++ = text[i];
  }
  return out;
}

// Writes the length bytes at text as they stand: text already in DOS form,
// as copy_as_dos_text() leaves it. Writes exactly what put_text() writes
// for the text before that copy.
void put_dos_text(TextStream& stream, const char* text, std::size_t length);

// Makes room for count bytes, at most TEXT_BUFFER_SIZE, at the end of the
// output stream's buffer, flushing first when it has less, and returns
// where they start. Text written there in DOS form (as copy_as_dos_text()
// leaves it) and then taken with commit_text() goes out exactly as
// put_dos_text() would write it, without a copy. For a stream not open for
// writing, or a count too large, the stream is set failed and the place
// returned is one whose text is dropped. The place is valid until the next
// write to the stream.
char* reserve_text(TextStream& stream, std::size_t count);

// Takes the first count bytes of the place reserve_text() returned, count
// at most what it reserved, into the stream's output.
void commit_text(TextStream& stream, std::size_t count);

// Writes one character ('\n' as CR LF).
void put_char(TextStream& stream, char c);

// Writes count spaces.
void put_spaces(TextStream& stream, std::size_t count);

// Writes value in decimal digits: no sign, no leading zeros.
void put_number(TextStream& stream, std::uint64_t value);

// Hands the buffered output to the file or memory target. Returns false
// when the stream has failed, now or earlier. On a regular file the write
// may still be under way on the writing thread: its failure shows at the
// next flush, or at the close.
bool flush_text(TextStream& stream);

// Returns true when the output stream has taken text (written out or still
// buffered) and the last byte of it is no line feed: text that ends inside
// a line. False for a stream that has taken nothing.
bool ends_inside_line(const TextStream& stream);

// Returns true when path names the very file that the open input stream
// reads (the same device and inode, through whatever name or link).
bool is_same_file(const TextStream& stream, const char* path);

// Flushes an output stream, waits for its last write, and closes the file
// (unless it was attached). Returns false when the stream has failed.
// Closing a closed stream does nothing and returns !failed.
bool close_text(TextStream& stream);

}  // namespace refmill

#endif  // REFMILL_PLATFORM_DOS_TEXT_H_
