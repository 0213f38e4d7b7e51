#include "platform/dos_text.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace refmill {

static void reset(TextStream& stream, int fd, bool writing) {
  stream.fd = fd;
  stream.is_open = true;
  stream.writing = writing;
  stream.owns_fd = fd >= 0;
  stream.at_end = false;
  stream.failed = false;
  stream.flush_each = false;
  stream.data = stream.buffer;
  stream.position = 0;
  stream.size = 0;
  stream.memory = nullptr;
  stream.memory_capacity = 0;
  stream.memory_size = 0;
}

bool open_text_input(TextStream& stream, const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // open() accepts a directory for reading; only read() would fail on it.
  struct stat status;
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(fd);
    return false;
  }
  reset(stream, fd, false);
  return true;
}

void open_text_input_memory(TextStream& stream, const char* text,
                            std::size_t size) {
  reset(stream, -1, false);
  stream.data = text;
  stream.size = size;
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
  if (stream.fd < 0 || ::fstat(stream.fd, &input_status) != 0) return false;
  if (::stat(path, &path_status) != 0) return false;
  return input_status.st_dev == path_status.st_dev &&
         input_status.st_ino == path_status.st_ino;
}

// Refills the read buffer. Returns false at the end of the input; a failing
// read is an end too, and leaves failed set for the caller to report.
static bool fill(TextStream& stream) {
  if (stream.fd < 0) return false;
  for (;;) {
    ssize_t count = ::read(stream.fd, stream.buffer, sizeof stream.buffer);
    if (count > 0) {
      stream.data = stream.buffer;
      stream.position = 0;
      stream.size = static_cast<std::size_t>(count);
      return true;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) stream.failed = true;
    return false;
  }
}

// Removes the CRs from the length bytes at text; returns the new length.
static std::size_t drop_carriage_returns(char* text, std::size_t length) {
  char* cr = static_cast<char*>(std::memchr(text, '\r', length));
  if (cr == nullptr) return length;
  char* out = cr;
  for (const char* in = cr; in != text + length; ++in) {
    if (*in != '\r') *out++ = *in;
  }
  return static_cast<std::size_t>(out - text);
}

std::size_t read_text_line(TextStream& stream, char* line,
                           std::size_t max_length) {
  std::size_t length = 0;
  while (length < max_length && !stream.at_end) {
    if (stream.position == stream.size && !fill(stream)) {
      stream.at_end = true;
      break;
    }
    const char* start = stream.data + stream.position;
    // Taking no more bytes than there is room for cannot overflow the line:
    // CRs only make the stored part shorter than the part taken.
    std::size_t window = stream.size - stream.position;
    if (window > max_length - length) window = max_length - length;
    const char* line_feed =
        static_cast<const char*>(std::memchr(start, '\n', window));
    std::size_t taken =
        line_feed != nullptr ? static_cast<std::size_t>(line_feed - start)
                             : window;
    const char* ctrl_z =
        static_cast<const char*>(std::memchr(start, DOS_END_OF_FILE, taken));
    if (ctrl_z != nullptr) taken = static_cast<std::size_t>(ctrl_z - start);
    std::memcpy(line + length, start, taken);
    length += drop_carriage_returns(line + length, taken);
    stream.position += taken;
    if (ctrl_z != nullptr) {
      stream.at_end = true;
      break;
    }
    if (line_feed != nullptr) {
      ++stream.position;
      break;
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
  if (stream.is_open && stream.writing && stream.size > 0) {
    // After a failure the rest is dropped: the run is lost already, and a
    // full disk must not make every later write wait for another error.
    if (!stream.failed) write_all(stream, stream.buffer, stream.size);
    stream.size = 0;
  }
  return !stream.failed;
}

static void append(TextStream& stream, const char* bytes, std::size_t count) {
  // flush_text() empties only an open output stream; kept for a closed one,
  // the bytes would soon run past the buffer.
  if (!stream.is_open || !stream.writing) {
    stream.failed = true;
    return;
  }
  while (count > 0) {
    std::size_t room = sizeof stream.buffer - stream.size;
    if (room == 0) {
      flush_text(stream);
      room = sizeof stream.buffer;
    }
    std::size_t part = count < room ? count : room;
    std::memcpy(stream.buffer + stream.size, bytes, part);
    stream.size += part;
    bytes += part;
    count -= part;
  }
}

static void finish_put(TextStream& stream) {
  if (stream.flush_each) flush_text(stream);
}

void put_text(TextStream& stream, const char* text, std::size_t length) {
  const char* end = text + length;
  while (text != end) {
    const char* line_feed = static_cast<const char*>(
        std::memchr(text, '\n', static_cast<std::size_t>(end - text)));
    if (line_feed == nullptr) {
      append(stream, text, static_cast<std::size_t>(end - text));
      break;
    }
    append(stream, text, static_cast<std::size_t>(line_feed - text));
    append(stream, "\r\n", 2);
    text = line_feed + 1;
  }
  finish_put(stream);
}

void put_text(TextStream& stream, const char* text) {
  put_text(stream, text, std::strlen(text));
}

void put_char(TextStream& stream, char c) { put_text(stream, &c, 1); }

void put_spaces(TextStream& stream, std::size_t count) {
  static constexpr char SPACES[] = "                                ";
  constexpr std::size_t STEP = sizeof SPACES - 1;
  for (; count > STEP; count -= STEP) append(stream, SPACES, STEP);
  append(stream, SPACES, count);
  finish_put(stream);
}

void put_number(TextStream& stream, std::uint64_t value) {
  char digits[20];
  std::size_t first = sizeof digits;
  do {
    digits[--first] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  put_text(stream, digits + first, sizeof digits - first);
}

bool close_text(TextStream& stream) {
  if (!stream.is_open) return !stream.failed;
  if (stream.writing) flush_text(stream);
  if (stream.owns_fd && ::close(stream.fd) != 0 && stream.writing) {
    // A file system may report a lost write only at close.
    stream.failed = true;
  }
  stream.is_open = false;
  stream.fd = -1;
  return !stream.failed;
}

}  // namespace refmill
