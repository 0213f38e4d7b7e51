#include "platform/dos_text.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstring>

namespace refmill {

// Reads once, as much as the kernel gives, into count bytes at bytes.
// Returns false when the read fails; done 0 is the end of the file.
static bool read_some(int fd, char* bytes, std::size_t count,
                      std::size_t& done) {
  for (;;) {
    ssize_t got = ::read(fd, bytes, count);
    if (got >= 0) {
      done = static_cast<std::size_t>(got);
      return true;
    }
    if (errno != EINTR) return false;
  }
}

// Writes all count bytes at bytes. Returns false when a write fails.
static bool write_fully(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t written = ::write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

static void reset(TextStream& stream, int fd, bool writing) {
  stream.fd = fd;
  stream.is_open = true;
  stream.writing = writing;
  stream.owns_fd = fd >= 0;
  stream.at_end = writing;
  stream.failed = false;
  stream.flush_each = false;
  stream.line_feed_ends = false;
  stream.at_start = !writing && fd >= 0;
  stream.bytes_after_end = false;
  stream.source_ended = false;
  stream.flushed_any = false;
  stream.last_flushed = 0;
  stream.data = stream.buffer;
  stream.position = 0;
  stream.size = 0;
  stream.memory = nullptr;
  stream.memory_capacity = 0;
  stream.memory_size = 0;
}

bool attach_text_input(TextStream& stream, int fd) {
  // open() accepts a directory for reading; only read() would fail on it.
  struct stat status;
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) return false;
  reset(stream, fd, false);
  stream.owns_fd = false;
  return true;
}

bool open_text_input(TextStream& stream, const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (!attach_text_input(stream, fd)) {
    ::close(fd);
    return false;
  }
  stream.owns_fd = true;
  return true;
}

// True when the count bytes at bytes are the start of the mark, or all of it.
static bool may_be_mark(const char* bytes, std::size_t count) {
  std::size_t compared =
      count < BYTE_ORDER_MARK_SIZE ? count : BYTE_ORDER_MARK_SIZE;
  return std::memcmp(bytes, BYTE_ORDER_MARK, compared) == 0;
}

// The bytes of the mark that the count bytes at bytes begin with: all of
// it, or none.
static std::size_t mark_size(const char* bytes, std::size_t count) {
  return count >= BYTE_ORDER_MARK_SIZE && may_be_mark(bytes, count)
             ? BYTE_ORDER_MARK_SIZE
             : 0;
}

void open_text_input_memory(TextStream& stream, const char* text,
                            std::size_t size) {
  reset(stream, -1, false);
  stream.data = text;
  stream.size = size;
  stream.position = mark_size(text, size);
}

bool open_text_output(TextStream& stream, const char* path) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  reset(stream, fd, true);
  return true;
}

void open_text_output_memory(TextStream& stream, char* target,
                             std::size_t capacity) {
  reset(stream, -1, true);
  stream.memory = target;
  stream.memory_capacity = capacity;
}

void attach_text_output(TextStream& stream, int fd) {
  reset(stream, fd, true);
  stream.owns_fd = false;
  stream.flush_each = ::isatty(fd) == 1;
}

bool is_same_file(const TextStream& stream, const char* path) {
  struct stat input_status;
  struct stat path_status;
  if (!stream.is_open || stream.fd < 0 ||
      ::fstat(stream.fd, &input_status) != 0) {
    return false;
  }
  if (::stat(path, &path_status) != 0) return false;
  return input_status.st_dev == path_status.st_dev &&
         input_status.st_ino == path_status.st_ino;
}

// Refills the read buffer. Returns false at the end of the input; a failing
// read is an end too, and leaves failed set for the caller to report.
static bool fill(TextStream& stream) {
  if (!stream.is_open || stream.fd < 0 || stream.source_ended) return false;
  std::size_t count = 0;
  if (!read_some(stream.fd, stream.buffer, sizeof stream.buffer, count)) {
    stream.failed = true;
    return false;
  }
  std::size_t skipped = 0;
  if (stream.at_start) {
    stream.at_start = false;
    // A pipe may hand over the mark a byte at a time.
    while (count > 0 && count < BYTE_ORDER_MARK_SIZE &&
           may_be_mark(stream.buffer, count)) {
      std::size_t more = 0;
      if (!read_some(stream.fd, stream.buffer + count,
                     sizeof stream.buffer - count, more)) {
        stream.failed = true;
        break;
      }
      if (more == 0) break;
      count += more;
    }
    skipped = mark_size(stream.buffer, count);
    // A read that brought the mark alone brought no text yet.
    if (skipped == count) return fill(stream);
  }
  if (count == 0) return false;
  stream.data = stream.buffer + skipped;
  stream.position = 0;
  stream.size = count - skipped;
  return true;
}

// Whether bytes wait on fd now: a read would not wait for them. A file has
// them or its end at once; a pipe may be kept open by a writer that waits
// for the output.
static bool has_bytes_waiting(int fd) {
  struct pollfd look = {fd, POLLIN, 0};
  return ::poll(&look, 1, 0) == 1 && (look.revents & POLLIN) != 0;
}

bool read_ahead(TextStream& stream) {
  if (!stream.is_open || stream.writing || stream.fd < 0) return false;
  if (stream.position == stream.size) {
    bool filled = fill(stream);
    if (!filled && !stream.failed) stream.source_ended = true;
    return filled;
  }
  std::size_t end =
      static_cast<std::size_t>(stream.data - stream.buffer) + stream.size;
  std::size_t count = 0;
  if (end == sizeof stream.buffer) return false;
  if (!read_some(stream.fd, stream.buffer + end, sizeof stream.buffer - end,
                 count)) {
    stream.failed = true;
    return false;
  }
  if (count == 0) stream.source_ended = true;
  stream.size += count;
  return count != 0;
}

// Ends the input at the Ctrl-Z just read, and tells whether anything came
// after it: one more refill at most, and only of bytes already there, never
// from a terminal, where it would take what the user types on.
static void end_at_ctrl_z(TextStream& stream) {
  stream.at_end = true;
  if (stream.position < stream.size) {
    stream.bytes_after_end = true;
    return;
  }
  stream.bytes_after_end = stream.fd >= 0 && ::isatty(stream.fd) == 0 &&
                           has_bytes_waiting(stream.fd) && fill(stream) &&
                           stream.size != 0;
}

// read_text_line() for the lines that peek_line() does not offer: a byte at
// a time, across refills, cut at max_length, CRs dropped, to Ctrl-Z.
static std::size_t read_line_in_steps(TextStream& stream, char* line,
                                      std::size_t max_length) {
  std::size_t length = 0;
  while (length < max_length && !stream.at_end) {
    if (stream.position == stream.size && !fill(stream)) {
      stream.at_end = true;
      break;
    }
    char c = stream.data[stream.position++];
    if (c == '\n') break;
    if (c == DOS_END_OF_FILE) end_at_ctrl_z(stream);
    if (c != '\r' && c != DOS_END_OF_FILE) line[length++] = c;
  }
  line[length] = '\0';
  return length;
}

std::size_t read_text_line(TextStream& stream, char* line,
                           std::size_t max_length) {
  TextLine next;
  if (!peek_line(stream, max_length, next)) {
    return read_line_in_steps(stream, line, max_length);
  }
  std::memcpy(line, next.text, next.length);
  line[next.length] = '\0';
  skip_line(stream, next);
  return next.length;
}

// The copies stop at the bytes below a vertical tab: a line feed, a zero,
// and a few control bytes that are rare in text and copied like any byte.
constexpr unsigned char STOP_LIMIT = '\v';

// Copies text to out as copy_as_dos_text() does; with TO_ZERO, as
// copy_buffer_as_dos_text() does. Each step copies a span, a block or the
// last bytes whole and marks the stop bytes in them.
template <bool TO_ZERO>
static char* expand_line_feeds(char* out, const char* text,
                               std::size_t length) {
  const char* end = text + length;
  for (;;) {
    auto left = static_cast<std::size_t>(end - text);
    std::size_t step = left;
    std::uint64_t marks = 0;
    if (left >= SCAN_SPAN) {
      step = SCAN_SPAN;
      marks = mark_span_bytes_below(text, STOP_LIMIT, out);
    } else if (left >= SCAN_BLOCK) {
      step = SCAN_BLOCK;
      marks = mark_bytes_below(text, STOP_LIMIT, out);
    } else {
      for (std::size_t i = 0; i < left; ++i) {
        out[i] = text[i];
        if (static_cast<unsigned char>(text[i]) < STOP_LIMIT) marks |= 1u << i;
      }
    }
    std::size_t plain =
        marks == 0 ? step : static_cast<std::size_t>(std::countr_zero(marks));
    out += plain;
    text += plain;
    if (plain == step) {
      if (text == end) return out;
      continue;
    }
    if (TO_ZERO && *text == '\0') return out;
    if (*text == '\n') *out++ = '\r';
    *out++ = *text++;
  }
}

char* copy_as_dos_text(char* out, const char* text, std::size_t length) {
  return expand_line_feeds<false>(out, text, length);
}

char* copy_buffer_as_dos_text(char* out, const char* buffer, std::size_t size) {
  // The text of nearly every buffer ends within the first span, with no line
  // feed before its zero.
  if (size >= SCAN_SPAN) {
    std::uint64_t marks = mark_span_bytes_below(buffer, STOP_LIMIT, out);
    auto first = static_cast<std::size_t>(std::countr_zero(marks));
    if (marks != 0 && buffer[first] == '\0') return out + first;
  }
  return expand_line_feeds<true>(out, buffer, size);
}

static void write_all(TextStream& stream, const char* bytes,
                      std::size_t count) {
  if (stream.memory != nullptr) {
    std::size_t room = stream.memory_capacity - stream.memory_size;
    if (count > room) {
      count = room;
      stream.failed = true;
    }
    std::memcpy(stream.memory + stream.memory_size, bytes, count);
    stream.memory_size += count;
    return;
  }
  if (!write_fully(stream.fd, bytes, count)) stream.failed = true;
}

// Copies the length bytes at text to out less every CR, and returns the end
// of the copy. out must have length + SCAN_BLOCK bytes of room; those past
// the end of the copy may be overwritten.
static char* copy_without_crs(char* out, const char* text, std::size_t length) {
  const char* const end = text + length;
  while (static_cast<std::size_t>(end - text) >= SCAN_BLOCK) {
    std::memcpy(out, text, SCAN_BLOCK);
    unsigned marks = marks_of(flag_bytes_equal(text, '\r'));
    if (marks == 0) {
      out += SCAN_BLOCK;
      text += SCAN_BLOCK;
      continue;
    }
    auto kept = static_cast<std::size_t>(std::countr_zero(marks));
    out += kept;
    text += kept + 1;
  }
  for (; text != end; ++text) {
    if (*text != '\r') *out++ = *text;
  }
  return out;
}

// The text already buffered loses its CRs too: the banner, put before the
// options chose the line ends.
void use_line_feed_ends(TextStream& stream) {
  stream.line_feed_ends = true;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < stream.size; ++i) {
    if (stream.buffer[i] != '\r') stream.buffer[kept++] = stream.buffer[i];
  }
  stream.size = kept;
}

bool flush_text(TextStream& stream) {
  if (!stream.is_open || !stream.writing) return !stream.failed;
  if (stream.size > 0) {
    stream.flushed_any = true;
    stream.last_flushed = stream.buffer[stream.size - 1];
  }
  // After a failure the rest is dropped: the run is lost already, and a
  // full disk must not make every later write wait for another error.
  if (stream.size > 0 && !stream.failed) {
    write_all(stream, stream.buffer, stream.size);
  }
  stream.size = 0;
  return !stream.failed;
}

// flush_text() empties only an open output stream: kept for any other, the
// bytes would soon run past the buffer. They are dropped instead.
static bool takes_output(TextStream& stream) {
  if (stream.is_open && stream.writing) return true;
  stream.failed = true;
  return false;
}

static void finish_put(TextStream& stream) {
  if (stream.flush_each) flush_text(stream);
}

// The room copy_without_crs() needs for a copy of length bytes.
static constexpr std::size_t crless_text_room(std::size_t length) {
  return length + SCAN_BLOCK;
}

// Writes the length bytes at text through COPY, in pieces that fit an empty
// buffer even when each one needs all the ROOM it may.
template <char* (*COPY)(char*, const char*, std::size_t),
          std::size_t (*ROOM)(std::size_t)>
static void put_copies(TextStream& stream, const char* text,
                       std::size_t length) {
  constexpr std::size_t PIECE = (TEXT_BUFFER_SIZE - ROOM(0)) / 2;
  while (length > 0) {
    std::size_t part = length < PIECE ? length : PIECE;
    if (sizeof stream.buffer - stream.size < ROOM(part)) flush_text(stream);
    char* out = stream.buffer + stream.size;
    stream.size += static_cast<std::size_t>(COPY(out, text, part) - out);
    text += part;
    length -= part;
  }
  finish_put(stream);
}

// A stream with LF line ends writes all text less its CRs: the CR LF of the
// text put in DOS form, and of no other, become LF alone.
void put_dos_text(TextStream& stream, const char* text, std::size_t length) {
  if (!takes_output(stream)) return;
  if (stream.line_feed_ends) {
    return put_copies<copy_without_crs, crless_text_room>(stream, text, length);
  }
  put_bytes(stream, text, length);
}

void put_bytes(TextStream& stream, const char* text, std::size_t length) {
  if (!takes_output(stream)) return;
  while (length > 0) {
    if (stream.size == sizeof stream.buffer) flush_text(stream);
    std::size_t room = sizeof stream.buffer - stream.size;
    std::size_t part = length < room ? length : room;
    std::memcpy(stream.buffer + stream.size, text, part);
    stream.size += part;
    text += part;
    length -= part;
  }
  finish_put(stream);
}

void put_text(TextStream& stream, const char* text, std::size_t length) {
  if (!takes_output(stream)) return;
  if (stream.line_feed_ends) {
    return put_copies<copy_without_crs, crless_text_room>(stream, text, length);
  }
  put_copies<copy_as_dos_text, dos_text_room>(stream, text, length);
}

void put_text(TextStream& stream, const char* text) {
  put_text(stream, text, std::strlen(text));
}

void put_char(TextStream& stream, char c) { put_text(stream, &c, 1); }

void put_number(TextStream& stream, std::uint64_t value) {
  char digits[20];
  std::size_t first = sizeof digits;
  do {
    digits[--first] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  put_text(stream, digits + first, sizeof digits - first);
}

bool ends_inside_line(const TextStream& stream) {
  if (stream.size > 0 && stream.writing) {
    return stream.buffer[stream.size - 1] != '\n';
  }
  return stream.flushed_any && stream.last_flushed != '\n';
}

bool close_text(TextStream& stream) {
  if (!stream.is_open) return !stream.failed;
  if (stream.writing) flush_text(stream);
  if (stream.owns_fd && ::close(stream.fd) != 0 && stream.writing) {
    // A file system may report a lost write only at close.
    stream.failed = true;
  }
  stream.is_open = false;
  stream.at_end = true;
  stream.fd = -1;
  return !stream.failed;
}

}  // namespace refmill
