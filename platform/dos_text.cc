#include "platform/dos_text.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace refmill {

// An output stream on a regular file leaves its writes to a thread of its
// own and goes on filling its second buffer meanwhile: the kernel's copying
// of the last block out then overlaps the conversion. (Reading ahead the
// same way gains nothing: the block arrives in another core's cache.) One
// transfer serves one stream at a time; any further stream, and every
// stream on a device, a pipe or memory, writes in place. Regular files
// only, because their writes never wait for another program: a write to a
// full pipe could keep the thread, and so the end of the run, waiting.
struct BackgroundTransfer {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
  // The thread runs while a stream has the transfer, and only then, so that
  // none is left at exit.
  pthread_t thread{};
  bool in_use = false;   // A stream has the transfer.
  bool pending = false;  // A job waits or runs.
  bool ending = false;   // The thread is to end once no job waits.
  // The job: write count bytes at bytes to fd.
  int fd = -1;
  const char* bytes = nullptr;
  std::size_t count = 0;
  bool failed = false;  // A job's write failed.
  char buffer[TEXT_BUFFER_SIZE] = {};
};

static BackgroundTransfer output_transfer;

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

static void* run_transfers(void* argument) {
  auto& transfer = *static_cast<BackgroundTransfer*>(argument);
  pthread_mutex_lock(&transfer.lock);
  for (;;) {
    while (!transfer.pending && !transfer.ending) {
      pthread_cond_wait(&transfer.changed, &transfer.lock);
    }
    if (!transfer.pending) break;
    // The job's fields are the caller's again only once pending is clear.
    pthread_mutex_unlock(&transfer.lock);
    bool written = write_fully(transfer.fd, transfer.bytes, transfer.count);
    pthread_mutex_lock(&transfer.lock);
    if (!written) transfer.failed = true;
    transfer.pending = false;
    pthread_cond_broadcast(&transfer.changed);
  }
  pthread_mutex_unlock(&transfer.lock);
  return nullptr;
}

// Waits until the transfer's job, if any, has run.
static void wait_for_job(BackgroundTransfer& transfer) {
  pthread_mutex_lock(&transfer.lock);
  while (transfer.pending) pthread_cond_wait(&transfer.changed, &transfer.lock);
  pthread_mutex_unlock(&transfer.lock);
}

static void start_job(BackgroundTransfer& transfer, const char* bytes,
                      std::size_t count) {
  pthread_mutex_lock(&transfer.lock);
  transfer.bytes = bytes;
  transfer.count = count;
  transfer.pending = true;
  pthread_cond_broadcast(&transfer.changed);
  pthread_mutex_unlock(&transfer.lock);
}

// Gives stream the transfer when its file is a regular one and the
// transfer is free; otherwise, or when no thread can be started, the stream
// stays without one.
static void attach_transfer(TextStream& stream, BackgroundTransfer& transfer) {
  struct stat status;
  if (transfer.in_use || ::fstat(stream.fd, &status) != 0 ||
      !S_ISREG(status.st_mode)) {
    return;
  }
  transfer.fd = stream.fd;
  transfer.failed = false;
  transfer.ending = false;
  if (pthread_create(&transfer.thread, nullptr, run_transfers, &transfer) !=
      0) {
    return;
  }
  transfer.in_use = true;
  stream.transfer = &transfer;
}

// Lets the job of stream's transfer end, ends the thread and frees the
// transfer; a failed write fails the stream.
static void detach_transfer(TextStream& stream) {
  BackgroundTransfer* transfer = stream.transfer;
  if (transfer == nullptr) return;
  pthread_mutex_lock(&transfer->lock);
  transfer->ending = true;
  pthread_cond_broadcast(&transfer->changed);
  pthread_mutex_unlock(&transfer->lock);
  pthread_join(transfer->thread, nullptr);
  if (transfer->failed) stream.failed = true;
  transfer->in_use = false;
  stream.transfer = nullptr;
}

// The one of the stream's two buffers that current is not.
static char* other_buffer(TextStream& stream, const char* current) {
  return current == stream.buffer ? stream.transfer->buffer : stream.buffer;
}

static void reset(TextStream& stream, int fd, bool writing) {
  detach_transfer(stream);
  stream.fd = fd;
  stream.is_open = true;
  stream.writing = writing;
  stream.owns_fd = fd >= 0;
  stream.at_end = false;
  stream.failed = false;
  stream.flush_each = false;
  stream.at_start = !writing && fd >= 0;
  stream.flushed_any = false;
  stream.last_flushed = 0;
  stream.data = stream.buffer;
  stream.out = stream.buffer;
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

bool attach_text_input(TextStream& stream, int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) return false;
  reset(stream, fd, false);
  stream.owns_fd = false;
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
  attach_transfer(stream, output_transfer);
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
  if (!stream.is_open || stream.fd < 0) return false;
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
  }
  if (count == 0) return false;
  stream.data = stream.buffer + skipped;
  stream.position = 0;
  stream.size = count - skipped;
  return true;
}

// Text is scanned several bytes at a time for the few bytes that need more
// than a copy: on reading line feed, CR and Ctrl-Z, all three below a
// space, which ordinary text never holds; on writing the line feed.
// A 64-bit word tests 8 bytes in a few instructions on any machine; SSE2,
// which every x86-64 has, tests blocks of 16.
constexpr std::size_t WORD_SIZE = 8;
constexpr std::uint64_t LOW_BITS = 0x0101010101010101u;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;

// The 8 bytes at bytes as a word whose lowest byte is the first in memory,
// whatever the machine's byte order, so that the lowest mark below is the
// first byte found.
static std::uint64_t load_word(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, WORD_SIZE);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (std::size_t i = 0; i < WORD_SIZE; ++i) {
      swapped = swapped << 8 | (word >> (8 * i) & 0xFF);
    }
    word = swapped;
  }
  return word;
}

static void store_word(char* bytes, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < WORD_SIZE; ++i) {
      bytes[i] = static_cast<char>(word >> (8 * i));
    }
    return;
  }
  std::memcpy(bytes, &word, WORD_SIZE);
}

// Marks the high bit of each byte of word below limit (at most 0x80). A
// borrow may mark a byte above a marked one too, never one below it, so the
// lowest mark is exact.
static std::uint64_t bytes_below(std::uint64_t word, std::uint64_t limit) {
  return (word - LOW_BITS * limit) & ~word & HIGH_BITS;
}

// The index of the first line feed of word, or WORD_SIZE.
static std::size_t first_line_feed(std::uint64_t word) {
  return static_cast<std::size_t>(
             std::countr_zero(bytes_below(word ^ LOW_BITS * '\n', 1))) /
         8;
}

#if defined(__SSE2__)
constexpr std::size_t BLOCK_SIZE = 16;

static __m128i load_block(const char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// The index of the first byte below 0x20 of the block at bytes, or
// BLOCK_SIZE.
static std::size_t first_control_byte(const char* bytes) {
  __m128i block = load_block(bytes);
  __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1F)), block);
  auto mask = static_cast<unsigned>(_mm_movemask_epi8(low));
  return static_cast<std::size_t>(std::countr_zero(mask | 1u << BLOCK_SIZE));
}

// Four blocks at once.
constexpr std::size_t SPAN_SIZE = 4 * BLOCK_SIZE;

// Returns the marks of the span at bytes: bit i set when byte i is below
// 0x20. Copies the span to copy unless that is null; one load a block serves
// both.
static inline std::uint64_t mark_span_controls(char* copy, const char* bytes) {
  std::uint64_t marks = 0;
  for (std::size_t i = 0; i < SPAN_SIZE / BLOCK_SIZE; ++i) {
    __m128i block = load_block(bytes + i * BLOCK_SIZE);
    if (copy != nullptr) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + i * BLOCK_SIZE),
                       block);
    }
    __m128i low =
        _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1F)), block);
    marks |= static_cast<std::uint64_t>(
                 static_cast<unsigned>(_mm_movemask_epi8(low)))
             << (i * BLOCK_SIZE);
  }
  return marks;
}

// The index of the first line feed of the block at bytes, or BLOCK_SIZE.
static std::size_t first_line_feed(const char* bytes) {
  __m128i feeds = _mm_cmpeq_epi8(load_block(bytes), _mm_set1_epi8('\n'));
  auto mask = static_cast<unsigned>(_mm_movemask_epi8(feeds));
  return static_cast<std::size_t>(std::countr_zero(mask | 1u << BLOCK_SIZE));
}
#else
constexpr std::size_t BLOCK_SIZE = WORD_SIZE;

// The index of the first byte of word below 0x20, or WORD_SIZE.
static std::size_t first_control_byte(std::uint64_t word) {
  return static_cast<std::size_t>(std::countr_zero(bytes_below(word, 0x20))) /
         8;
}

static std::size_t first_control_byte(const char* bytes) {
  return first_control_byte(load_word(bytes));
}

static std::size_t first_line_feed(const char* bytes) {
  return first_line_feed(load_word(bytes));
}
#endif

// read_text_line() for every case: lines across buffer refills, lines cut
// at max_length, lone CRs, Ctrl-Z and other control bytes.
[[gnu::noinline]] static std::size_t read_line_in_steps(
    TextStream& stream, char* line, std::size_t max_length) {
  std::size_t length = 0;
  if (stream.at_end) {
    line[0] = '\0';
    return 0;
  }
  const char* in = stream.data + stream.position;
  const char* end = stream.data + stream.size;
  while (length < max_length) {
    if (in == end) {
      if (!fill(stream)) {
        stream.at_end = true;
        in = end = stream.data + stream.size;
        break;
      }
      in = stream.data;
      end = in + stream.size;
    }
    // Whole blocks as long as one fits both the input buffered and the room
    // left in line. A block is stored whole; its bytes past a control byte
    // are overwritten by what follows or cut off by the terminating zero.
    std::size_t room = max_length - length;
    std::size_t span = static_cast<std::size_t>(end - in);
    if (span > room) span = room;
    const char* blocks_end = in + (span & ~(BLOCK_SIZE - 1));
    bool control = false;
    while (in != blocks_end) {
      std::size_t plain = first_control_byte(in);
      std::memcpy(line + length, in, BLOCK_SIZE);
      in += plain;
      length += plain;
      if (plain != BLOCK_SIZE) {
        control = true;
        break;
      }
    }
    if (!control && (in == end || length == max_length)) continue;
    // One byte at a time: a control byte, or the last bytes before the end
    // of the buffer or of the room.
    char c = *in;
    if (c == '\n') {
      ++in;
      break;
    }
    if (c == DOS_END_OF_FILE) {
      stream.at_end = true;
      break;
    }
    ++in;
    if (c != '\r') {
      line[length++] = c;
      continue;
    }
    // The usual line end, CR LF, in one step.
    if (in != end && *in == '\n') {
      ++in;
      break;
    }
  }
  stream.position = static_cast<std::size_t>(in - stream.data);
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
  if (!write_fully(stream.fd, bytes, count)) stream.failed = true;
}

bool flush_text(TextStream& stream) {
  if (!stream.is_open || !stream.writing) return !stream.failed;
  if (stream.size > 0) {
    stream.flushed_any = true;
    stream.last_flushed = stream.out[stream.size - 1];
  }
  BackgroundTransfer* transfer = stream.transfer;
  if (transfer != nullptr) {
    // Only one block is written behind: the one before waits here.
    wait_for_job(*transfer);
    if (transfer->failed) stream.failed = true;
  }
  // After a failure the rest is dropped: the run is lost already, and a
  // full disk must not make every later write wait for another error.
  if (stream.size > 0 && !stream.failed) {
    if (transfer != nullptr) {
      start_job(*transfer, stream.out, stream.size);
      stream.out = other_buffer(stream, stream.out);
    } else {
      write_all(stream, stream.out, stream.size);
    }
  }
  stream.size = 0;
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
    std::memcpy(stream.out + stream.size, bytes, part);
    stream.size += part;
    bytes += part;
    count -= part;
  }
}

static void finish_put(TextStream& stream) {
  if (stream.flush_each) flush_text(stream);
}

// Finds where the line at in ends when it is the usual line: one that ends
// with a line feed or CR LF within the available bytes and before max_length
// characters, and holds no other byte below a space. Returns the length of
// the line and sets taken to that with its line end, or returns max_length
// (and leaves taken) for any other line. When copy is not null, the bytes
// looked at are copied there on the way, line and some bytes after it; the
// caller ends the copy. Inline, so that each caller gets its own loop.
static inline std::size_t find_plain_line_end(const char* in,
                                              std::size_t available,
                                              std::size_t max_length,
                                              char* copy, std::size_t& taken) {
  std::size_t window = available < max_length ? available : max_length;
  // The line is plain when its first control byte ends it.
  auto end_line = [&](std::size_t end) {
    // CR LF, the usual end, in one comparison of both bytes.
    if (end + 1 < available) {
      std::uint16_t pair;
      std::memcpy(&pair, in + end, sizeof pair);
      if (pair ==
          (std::endian::native == std::endian::little ? 0x0A0D : 0x0D0A)) {
        taken = end + 2;
        return end;
      }
    }
    if (in[end] != '\n') return max_length;
    taken = end + 1;
    return end;
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  // Nearly every line of an export fits the first span, so its end is found
  // without a loop whose exit would depend on the line's length.
  if (window >= SPAN_SIZE) {
    std::uint64_t marks = mark_span_controls(copy, in);
    if (marks != 0) {
      return end_line(static_cast<std::size_t>(std::countr_zero(marks)));
    }
    i = SPAN_SIZE;
  }
#endif
  for (; i + BLOCK_SIZE <= window; i += BLOCK_SIZE) {
    std::size_t plain = first_control_byte(in + i);
    if (copy != nullptr) std::memcpy(copy + i, in + i, BLOCK_SIZE);
    if (plain != BLOCK_SIZE) return end_line(i + plain);
  }
  return max_length;
}

// read_text_line() for the usual line, copied in whole blocks. Returns
// false, having consumed nothing, for any other line; line may hold some of
// its bytes then.
static bool read_plain_line(TextStream& stream, char* line,
                            std::size_t max_length, std::size_t& length) {
  std::size_t taken = 0;
  length = find_plain_line_end(stream.data + stream.position,
                               stream.size - stream.position, max_length, line,
                               taken);
  if (length == max_length) return false;
  line[length] = '\0';
  stream.position += taken;
  return true;
}

bool read_plain_line_rest(TextStream& stream, const char* prefix,
                          std::size_t prefix_length, std::size_t max_length,
                          char* rest, std::size_t& rest_length) {
  const char* in = stream.data + stream.position;
  std::size_t available = stream.size - stream.position;
  if (stream.at_end || stream.writing || available <= prefix_length ||
      max_length <= prefix_length ||
      std::memcmp(in, prefix, prefix_length) != 0) {
    return false;
  }
  // The prefix holds no control byte, so the line's end is the first one
  // after it.
  std::size_t taken = 0;
  std::size_t length =
      find_plain_line_end(in + prefix_length, available - prefix_length,
                          max_length - prefix_length, rest, taken);
  if (length == max_length - prefix_length || length == 0) return false;
  if (rest != nullptr) rest[length] = '\0';
  rest_length = length;
  stream.position += prefix_length + taken;
  return true;
}

std::size_t read_text_line(TextStream& stream, char* line,
                           std::size_t max_length) {
  std::size_t length;
  if (!stream.at_end && read_plain_line(stream, line, max_length, length)) {
    return length;
  }
  return read_line_in_steps(stream, line, max_length);
}

// Copies the length bytes at text to out, each line feed as CR LF, and
// returns the end of what it wrote. out must have room for 2 * length +
// BLOCK_SIZE bytes: blocks and words are stored whole.
static char* expand_line_feeds(char* out, const char* text,
                               std::size_t length) {
  const char* end = text + length;
  auto put_line_end = [&] {
    out[0] = '\r';
    out[1] = '\n';
    out += 2;
    ++text;
  };
  while (static_cast<std::size_t>(end - text) >= BLOCK_SIZE) {
    std::size_t plain = first_line_feed(text);
    std::memcpy(out, text, BLOCK_SIZE);
    out += plain;
    text += plain;
    if (plain != BLOCK_SIZE) put_line_end();
  }
  while (static_cast<std::size_t>(end - text) >= WORD_SIZE) {
    std::uint64_t word = load_word(text);
    std::size_t plain = first_line_feed(word);
    store_word(out, word);
    out += plain;
    text += plain;
    if (plain != WORD_SIZE) put_line_end();
  }
  // The last few bytes: when the last word of the text holds no line feed,
  // its bytes before these went out unchanged just before out, so storing
  // the whole word again ends the copy in one step.
  auto rest = static_cast<std::size_t>(end - text);
  if (rest == 0) return out;
  if (length >= WORD_SIZE) {
    std::uint64_t last = load_word(end - WORD_SIZE);
    if (first_line_feed(last) == WORD_SIZE) {
      store_word(out + rest - WORD_SIZE, last);
      return out + rest;
    }
  }
  for (; text != end; ++text) {
    if (*text == '\n') *out++ = '\r';
    *out++ = *text;
  }
  return out;
}

// The text in pieces between its line feeds, flushing as the buffer fills.
// Kept out of put_text(), so that the usual case there stays small.
[[gnu::noinline]] static void put_in_pieces(TextStream& stream,
                                            const char* text,
                                            std::size_t length) {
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
}

void put_text(TextStream& stream, const char* text, std::size_t length) {
  // Nearly always the text fits the buffer even if it were all line feeds:
  // then it goes in with one pass. (No text in memory is long enough for
  // the doubling to overflow.)
  std::size_t free_bytes = sizeof stream.buffer - stream.size;
  if (2 * length + BLOCK_SIZE <= free_bytes && stream.is_open &&
      stream.writing) {
    char* out = stream.out + stream.size;
    stream.size +=
        static_cast<std::size_t>(expand_line_feeds(out, text, length) - out);
  } else {
    put_in_pieces(stream, text, length);
  }
  finish_put(stream);
}

void put_dos_text(TextStream& stream, const char* text, std::size_t length) {
  if (length != 0) append(stream, text, length);
  finish_put(stream);
}

// Where reserve_text() lets a writer put text that cannot go out: a stream
// not open for writing.
static char discarded_text[TEXT_BUFFER_SIZE];

char* reserve_text(TextStream& stream, std::size_t count) {
  if (!stream.is_open || !stream.writing || count > TEXT_BUFFER_SIZE) {
    stream.failed = true;
    return discarded_text;
  }
  if (TEXT_BUFFER_SIZE - stream.size < count) flush_text(stream);
  return stream.out + stream.size;
}

void commit_text(TextStream& stream, std::size_t count) {
  if (!stream.is_open || !stream.writing) return;
  stream.size += count;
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

bool ends_inside_line(const TextStream& stream) {
  if (stream.size > 0 && stream.writing) {
    return stream.out[stream.size - 1] != '\n';
  }
  return stream.flushed_any && stream.last_flushed != '\n';
}

bool close_text(TextStream& stream) {
  if (!stream.is_open) return !stream.failed;
  if (stream.writing) flush_text(stream);
  detach_transfer(stream);
  if (stream.owns_fd && ::close(stream.fd) != 0 && stream.writing) {
    // A file system may report a lost write only at close.
    stream.failed = true;
  }
  stream.is_open = false;
  stream.fd = -1;
  return !stream.failed;
}

}  // namespace refmill
