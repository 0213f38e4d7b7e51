// refmill_line_split: the least work a line filter can do, as a yardstick
// for bench/run. It reads INPUT in large blocks, finds each line end with
// memchr and copies every line, line end included, into a write buffer that
// goes out whenever the next line does not fit. Its output is its input, byte
// for byte; a line longer than the read buffer goes through in pieces.
//
// Usage: refmill_line_split INPUT OUTPUT
//
// OUTPUT is created or emptied. Exits 0, or 1 after a message on standard
// error when a file cannot be opened, read or written.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The size of refmill's stream buffers, so that both make as many system
// calls.
static constexpr std::size_t BUFFER_SIZE = std::size_t{256} * 1024;

static char input_buffer[BUFFER_SIZE];
static char output_buffer[BUFFER_SIZE];
static std::size_t output_size = 0;
static int output_file = -1;
static const char* output_name = nullptr;

[[noreturn]] static void fail(const char* what, const char* name) {
  std::fprintf(stderr, "refmill_line_split: %s %s: %s\n", what, name,
               std::strerror(errno));
  std::exit(1);
}

static void flush_output() {
  const char* next = output_buffer;
  while (output_size > 0) {
    ssize_t written = write(output_file, next, output_size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) fail("cannot write", output_name);
    next += written;
    output_size -= static_cast<std::size_t>(written);
  }
}

// length is at most BUFFER_SIZE: every line comes from the read buffer.
static void put_line(const char* line, std::size_t length) {
  if (output_size + length > BUFFER_SIZE) flush_output();
  std::memcpy(output_buffer + output_size, line, length);
  output_size += length;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: refmill_line_split INPUT OUTPUT\n", stderr);
    return 2;
  }
  int input_file = open(argv[1], O_RDONLY);
  if (input_file < 0) fail("cannot open", argv[1]);
  output_name = argv[2];
  output_file = open(output_name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (output_file < 0) fail("cannot open", output_name);

  // input_buffer[0, kept) holds the start of a line whose end is not read
  // yet.
  std::size_t kept = 0;
  for (;;) {
    ssize_t count = read(input_file, input_buffer + kept, BUFFER_SIZE - kept);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) fail("cannot read", argv[1]);
    if (count == 0) break;
    const char* line = input_buffer;
    const char* end = input_buffer + kept + static_cast<std::size_t>(count);
    while (const void* found =
               std::memchr(line, '\n', static_cast<std::size_t>(end - line))) {
      const char* next = static_cast<const char*>(found) + 1;
      put_line(line, static_cast<std::size_t>(next - line));
      line = next;
    }
    kept = static_cast<std::size_t>(end - line);
    if (kept == BUFFER_SIZE) {
      put_line(input_buffer, kept);
      kept = 0;
    } else {
      std::memmove(input_buffer, line, kept);
    }
  }
  put_line(input_buffer, kept);  // The last line, when no line end ends it.
  flush_output();
  if (close(output_file) != 0) fail("cannot write", output_name);
  return 0;
}
