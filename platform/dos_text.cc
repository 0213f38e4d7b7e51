#include "platform/dos_text.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace refmill {

static void reset(TextStream& stream, int fd, bool writing, bool owns_fd) {
  static_cast<TextStreamState&>(stream) = {
      .fd = fd,
      .is_open = true,
      .writing = writing,
      .owns_fd = owns_fd,
      .at_end = writing,
      .at_start = !writing && fd >= 0,
      .last_flushed = '\n',
      .data = stream.buffer,
  };
}

// At the start of the input, all of it unread in data[0, size): drops a
// byte-order mark, which a pipe may hand over a byte at a time. Returns
// whether text is there.
static bool skip_mark(TextStream& stream) {
  stream.at_start = false;
  std::string_view mark = BYTE_ORDER_MARK;
  while (stream.size < mark.size() &&
         mark.starts_with({stream.data, stream.size}) && read_ahead(stream)) {
  }
  if (std::string_view(stream.data, stream.size).starts_with(mark)) {
    stream.data += mark.size();
    stream.size -= mark.size();
  }
  return stream.size > 0 || read_ahead(stream);
}

bool attach_text_input(TextStream& stream, int fd) {
  // open() accepts a directory for reading; only read() would fail on it.
  struct stat status;
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) return false;
  reset(stream, fd, false, false);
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

bool open_text_output(TextStream& stream, const char* path) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  reset(stream, fd, true, true);
  return true;
}

void open_text_output_memory(TextStream& stream, char* target,
                             std::size_t capacity) {
  reset(stream, -1, true, false);
  stream.memory = target;
  stream.memory_capacity = capacity;
}

void attach_text_output(TextStream& stream, int fd) {
  reset(stream, fd, true, false);
  stream.flush_each = ::isatty(fd) == 1;
}

void open_text_input_memory(TextStream& stream, const char* text,
                            std::size_t size) {
  reset(stream, -1, false, false);
  stream.data = text;
  stream.size = size;
  skip_mark(stream);
}

bool read_ahead(TextStream& stream) {
  if (!stream.is_open || stream.writing || stream.fd < 0 ||
      stream.source_ended) {
    return false;
  }
  // All taken: the next bytes fill the whole buffer.
  if (stream.position == stream.size) {
    stream.data = stream.buffer;
    stream.position = 0;
    stream.size = 0;
  }
  auto end =
      static_cast<std::size_t>(stream.data - stream.buffer) + stream.size;
  if (end == sizeof stream.buffer) return false;
  ssize_t got;
  do {
    got = ::read(stream.fd, stream.buffer + end, sizeof stream.buffer - end);
  } while (got < 0 && errno == EINTR);
  if (got < 0) stream.failed = true;
  if (got == 0) stream.source_ended = true;
  if (got <= 0) return false;
  stream.size += static_cast<std::size_t>(got);
  return !stream.at_start || skip_mark(stream);
}

// Ends the input at the Ctrl-Z just read, and tells whether anything came
// after it: one more read at most, of bytes already there, never from a
// terminal (it would take what the user types on) nor from a pipe whose
// writer waits for our output.
static void end_at_ctrl_z(TextStream& stream) {
  stream.at_end = true;
  struct pollfd look = {stream.fd, POLLIN, 0};
  stream.bytes_after_end =
      stream.position < stream.size ||
      (stream.fd >= 0 && ::isatty(stream.fd) == 0 && ::poll(&look, 1, 0) == 1 &&
       (look.revents & POLLIN) != 0 && read_ahead(stream));
}

std::size_t read_text_line(TextStream& stream, char* line,
                           std::size_t max_length) {
  TextLine next;
  if (peek_line(stream, max_length, next)) {
    std::memcpy(line, next.text, next.length);
    line[next.length] = '\0';
    skip_line(stream, next);
    return next.length;
  }
  // A byte at a time across refills.
  std::size_t length = 0;
  while (length < max_length && !stream.at_end) {
    if (stream.position == stream.size && !read_ahead(stream)) {
      stream.at_end = true;
      break;
    }
    char c = stream.data[stream.position++];
    if (c == '\n') break;
    if (c == DOS_END_OF_FILE) {
      end_at_ctrl_z(stream);
    } else if (c != '\r') {
      line[length++] = c;
    }
  }
  line[length] = '\0';
  return length;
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
  while (count > 0) {
    ssize_t written = ::write(stream.fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      stream.failed = true;
      return;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

bool flush_text(TextStream& stream) {
  if (!stream.is_open || !stream.writing) return !stream.failed;
  // After a failure the rest is dropped: the run is lost already, and a
  // full disk must not make every later write wait for another error.
  if (stream.size > 0) {
    stream.last_flushed = stream.buffer[stream.size - 1];
    if (!stream.failed) write_all(stream, stream.buffer, stream.size);
  }
  stream.size = 0;
  return !stream.failed;
}

// Only an open output stream is flushed: any other would buffer past its
// buffer, so its bytes are dropped instead.
static bool takes_output(TextStream& stream) {
  if (stream.is_open && stream.writing) return true;
  stream.failed = true;
  return false;
}

void put_bytes(TextStream& stream, const char* text, std::size_t length) {
  if (!takes_output(stream)) return;
  while (length > 0) {
    if (stream.size == sizeof stream.buffer) flush_text(stream);
    std::size_t part = std::min(length, sizeof stream.buffer - stream.size);
    std::memcpy(stream.buffer + stream.size, text, part);
    stream.size += part;
    text += part;
    length -= part;
  }
  if (stream.flush_each) flush_text(stream);
}

void put_text(TextStream& stream, const char* text, std::size_t length) {
  if (!takes_output(stream)) return;
  for (const char* end = text + length; text != end; ++text) {
    if (sizeof stream.buffer - stream.size < 2) flush_text(stream);
    if (stream.line_feed_ends && *text == '\r') continue;
    if (!stream.line_feed_ends && *text == '\n') {
      stream.buffer[stream.size++] = '\r';
    }
    stream.buffer[stream.size++] = *text;
  }
  if (stream.flush_each) flush_text(stream);
}

void put_text(TextStream& stream, const char* text) {
  put_text(stream, text, std::strlen(text));
}

void put_char(TextStream& stream, char c) { put_text(stream, &c, 1); }

void put_number(TextStream& stream, std::uint64_t value) {
  char digits[20];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  put_text(stream, digits, static_cast<std::size_t>(end - digits));
}

bool ends_inside_line(const TextStream& stream) {
  if (!stream.writing) return false;
  return (stream.size > 0 ? stream.buffer[stream.size - 1]
                          : stream.last_flushed) != '\n';
}

bool close_text(TextStream& stream) {
  if (!stream.is_open) return !stream.failed;
  if (stream.writing) flush_text(stream);
  // A file system may report a lost write only at close.
  if (stream.owns_fd && ::close(stream.fd) != 0 && stream.writing) {
    stream.failed = true;
  }
  stream.is_open = false;
  stream.at_end = true;
  stream.fd = -1;
  return !stream.failed;
}

}  // namespace refmill
