#include "platform/dos_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/system.h"
#include "tests/escaped.h"

namespace refmill {

// The line length that the reader of the exports asks for.
static constexpr std::size_t LINE_LIMIT = 510;

// Long lines shown by their length, so that a mismatch stays readable.
static std::string describe_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out += " | ";
    if (line.size() <= 40) {
      out += escaped(line);
      continue;
    }
    out += '<';
    out += std::to_string(line.size());
    out += " bytes>";
  }
  return out;
}

// Reads stream up to and including the read that sets at_end; then checks
// that later reads deliver empty lines. The line buffer is allocated with
// exactly LINE_LIMIT + 1 bytes, so that an overrun is caught by the address
// sanitizer.
static std::vector<std::string> read_lines(TextStream& stream) {
  std::unique_ptr<char[]> line(new char[LINE_LIMIT + 1]);
  std::vector<std::string> lines;
  while (!stream.at_end && lines.size() < 100000) {
    std::size_t length = read_text_line(stream, line.get(), LINE_LIMIT);
    EXPECT_EQ(std::strlen(line.get()), length);
    lines.emplace_back(line.get(), length);
  }
  for (int again = 0; again < 2; ++again) {
    line[0] = 'x';
    EXPECT_EQ(0u, read_text_line(stream, line.get(), LINE_LIMIT));
    EXPECT_EQ('\0', line[0]);
    EXPECT_TRUE(stream.at_end);
  }
  return lines;
}

// The lines that the reader must deliver for bytes, by the rules alone:
// nothing from the first Ctrl-Z on, CRs dropped, lines cut at LF, and each
// line delivered in pieces of LINE_LIMIT with its remainder, even an empty
// one, last.
static std::vector<std::string> expected_lines(const std::string& bytes) {
  std::string text = bytes.substr(0, bytes.find(DOS_END_OF_FILE));
  std::vector<std::string> lines;
  std::string line;
  auto deliver = [&] {
    std::size_t start = 0;
    for (; line.size() - start >= LINE_LIMIT; start += LINE_LIMIT) {
      lines.push_back(line.substr(start, LINE_LIMIT));
    }
    lines.push_back(line.substr(start));
    line.clear();
  };
  for (char c : text) {
    if (c == '\n') {
      deliver();
    } else if (c != '\r') {
      line += c;
    }
  }
  deliver();
  return lines;
}

static std::string repeated(char c, std::size_t count) {
  return std::string(count, c);
}

class DosTextTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/refmill-dos-text-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    directory_ = pattern;
    close_text(stream_);
  }

  void TearDown() override {
    close_text(stream_);
    for (const std::string& name : created_) ::unlink(name.c_str());
    ::rmdir(directory_.c_str());
  }

  // A path in the test's directory, removed when the test ends.
  std::string path(const char* name) {
    std::string result = directory_ + "/" + name;
    created_.push_back(result);
    return result;
  }

  std::string write_file(const char* name, const std::string& bytes) {
    std::string result = path(name);
    std::FILE* file = std::fopen(result.c_str(), "wb");
    EXPECT_NE(nullptr, file);
    if (file == nullptr) return result;
    EXPECT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return result;
  }

  static std::string file_bytes(const std::string& name) {
    std::string bytes;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    EXPECT_NE(nullptr, file) << name;
    if (file == nullptr) return bytes;
    char block[4096];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0) {
      bytes.append(block, count);
    }
    std::fclose(file);
    return bytes;
  }

  // Reads bytes from a file and from memory; both must give the same lines.
  std::vector<std::string> read_both(const std::string& bytes,
                                     const std::string& label) {
    std::string name = write_file("input.txt", bytes);
    EXPECT_TRUE(open_text_input(stream_, name.c_str())) << label;
    std::vector<std::string> from_file = read_lines(stream_);
    EXPECT_FALSE(stream_.failed) << label;
    EXPECT_TRUE(close_text(stream_)) << label;
    open_text_input_memory(stream_, bytes.data(), bytes.size());
    std::vector<std::string> from_memory = read_lines(stream_);
    EXPECT_TRUE(from_file == from_memory)
        << label << "\n  file:   " << describe_lines(from_file)
        << "\n  memory: " << describe_lines(from_memory);
    return from_memory;
  }

  std::string directory_;
  std::vector<std::string> created_;
  // A stream holds its buffer of TEXT_BUFFER_SIZE bytes: one per test,
  // never on the stack.
  static TextStream stream_;
};

TextStream DosTextTest::stream_;

TEST_F(DosTextTest, ReadsDosText) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF lines", "ab\r\ncd\r\n", {"ab", "cd", ""}},
      {"LF lines", "ab\ncd\n", {"ab", "cd", ""}},
      {"CR inside a line", "a\rb\r\r\n", {"ab", ""}},
      {"lone CR does not end a line", "a\rb", {"ab"}},
      {"CR line is empty", "a\n\r\n\rb\n", {"a", "", "b", ""}},
      {"empty input", "", {""}},
      {"last line without LF", "ab\ncd", {"ab", "cd"}},
      {"Ctrl-Z inside a line",
       "ab\x1A"
       "cd\nef\n",
       {"ab"}},
      {"Ctrl-Z after a line", "ab\r\n\x1A\r\ncd\r\n", {"ab", ""}},
      {"Ctrl-Z first",
       "\x1A"
       "ab\n",
       {""}},
      {"code page bytes", "\xE9t\xE9\xFF\r\n", {"\xE9t\xE9\xFF", ""}},
      {"byte-order mark skipped", "\xEF\xBB\xBF ab\r\n", {" ab", ""}},
      {"byte-order mark alone", "\xEF\xBB\xBF", {""}},
      {"byte-order mark read after the start",
       "a\n\xEF\xBB\xBF"
       "b\n",
       {"a",
        "\xEF\xBB\xBF"
        "b",
        ""}},
      {"second mark read", "\xEF\xBB\xBF\xEF\xBB\xBF", {"\xEF\xBB\xBF"}},
      {"part of a mark read", "\xEF\xBBx\n", {"\xEF\xBBx", ""}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = read_both(c.bytes, c.name);
    EXPECT_TRUE(c.lines == lines)
        << c.name << "\n  expected: " << describe_lines(c.lines)
        << "\n  read:     " << describe_lines(lines);
  }
}

TEST_F(DosTextTest, CutsLinesAfterLimit) {
  std::string full = repeated('a', LINE_LIMIT);
  std::string crs;
  for (std::size_t i = 0; i < LINE_LIMIT; ++i) crs += "b\r";
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"one below",
       repeated('a', 509) + "\r\nz\r\n",
       {repeated('a', 509), "z", ""}},
      {"exactly the limit", full + "\r\nz\r\n", {full, "", "z", ""}},
      {"exactly the limit, LF only", full + "\nz", {full, "", "z"}},
      {"over the limit",
       repeated('c', 600) + "\r\n",
       {repeated('c', 510), repeated('c', 90), ""}},
      {"twice the limit",
       repeated('d', 1020) + "\n",
       {repeated('d', 510), repeated('d', 510), "", ""}},
      {"CRs do not count", crs + "\r\n", {repeated('b', LINE_LIMIT), "", ""}},
      {"many CRs", repeated('\r', 2000) + "xy\r\n", {"xy", ""}},
      {"at the limit at the end", full, {full, ""}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = read_both(c.bytes, c.name);
    EXPECT_TRUE(c.lines == lines)
        << c.name << "\n  expected: " << describe_lines(c.lines)
        << "\n  read:     " << describe_lines(lines);
  }
}

// Whether anything stood after the Ctrl-Z that ended the input: also when
// the Ctrl-Z is the last byte of a read block and the rest is in the next.
TEST_F(DosTextTest, TellsOfBytesAfterCtrlZ) {
  std::string block_end = repeated('x', TEXT_BUFFER_SIZE - 3) + "\r\n\x1A";
  ASSERT_EQ(TEXT_BUFFER_SIZE, block_end.size());
  const struct {
    const char* name;
    std::string bytes;
    bool after;
  } cases[] = {
      {"no Ctrl-Z", "ab\r\n", false},
      {"Ctrl-Z last", "ab\r\n\x1A", false},
      {"Ctrl-Z and a line end", "ab\r\n\x1A\r\n", true},
      {"Ctrl-Z inside a line",
       "ab\x1A"
       "cd",
       true},
      {"Ctrl-Z last in a read block", block_end, false},
      {"Ctrl-Z last in a read block, more after", block_end + "cd", true},
  };
  for (const auto& c : cases) {
    std::string name = write_file("input.txt", c.bytes);
    ASSERT_TRUE(open_text_input(stream_, name.c_str())) << c.name;
    read_lines(stream_);
    EXPECT_EQ(c.after, stream_.bytes_after_end) << c.name << ", file";
    EXPECT_FALSE(stream_.failed) << c.name;
    close_text(stream_);
    open_text_input_memory(stream_, c.bytes.data(), c.bytes.size());
    read_lines(stream_);
    EXPECT_EQ(c.after, stream_.bytes_after_end) << c.name << ", memory";
  }
}

TEST_F(DosTextTest, LastLineArrivesWithEnd) {
  static const char bytes[] = "ab\r\ncd";
  open_text_input_memory(stream_, bytes, sizeof bytes - 1);
  char line[LINE_LIMIT + 1];
  EXPECT_EQ(2u, read_text_line(stream_, line, LINE_LIMIT));
  EXPECT_FALSE(stream_.at_end);
  EXPECT_EQ(2u, read_text_line(stream_, line, LINE_LIMIT));
  EXPECT_STREQ("cd", line);
  EXPECT_TRUE(stream_.at_end);
}

// A file over several read blocks: a boundary inside a line, a CR LF split
// by a boundary, a long line across a boundary, and a Ctrl-Z in a late block.
TEST_F(DosTextTest, BlockBoundariesChangeNothing) {
  std::string bytes;
  for (int i = 0; bytes.size() < TEXT_BUFFER_SIZE - 200; ++i) {
    bytes += "line " + std::to_string(i) + repeated('x', i % 70) + "\r\n";
  }
  bytes += repeated('s', TEXT_BUFFER_SIZE - 1 - bytes.size());
  bytes += "\r\n";  // The CR closes the first block, the LF opens the next.
  ASSERT_EQ('\r', bytes[TEXT_BUFFER_SIZE - 1]);
  ASSERT_EQ('\n', bytes[TEXT_BUFFER_SIZE]);
  while (bytes.size() < 2 * TEXT_BUFFER_SIZE - 300) bytes += "more\r\n";
  bytes += repeated('L', 700) + "\r\n";  // Across the second boundary.
  while (bytes.size() < 3 * TEXT_BUFFER_SIZE + 100) bytes += "tail\r\n";
  std::string ended = bytes + "last" + DOS_END_OF_FILE + "lost\r\n";

  std::vector<std::string> lines = read_both(bytes, "CR LF file");
  EXPECT_TRUE(expected_lines(bytes) == lines) << describe_lines(lines);
  EXPECT_EQ("", lines.back());
  lines = read_both(ended, "file with Ctrl-Z");
  EXPECT_TRUE(expected_lines(ended) == lines) << describe_lines(lines);
  EXPECT_EQ("last", lines.back());
}

// The line peek_line() must offer for the bytes buffered but not yet read,
// by its contract alone: the bytes before the first line feed, less a CR
// right before it, when they are fewer than limit and none is below a space.
static bool expected_offer(const TextStream& stream, std::size_t limit,
                           std::string& line) {
  if (stream.at_end) return false;
  std::string buffered(stream.data + stream.position,
                       stream.size - stream.position);
  std::size_t feed = buffered.find('\n');
  if (feed == std::string::npos) return false;
  line = buffered.substr(0, feed);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() >= limit) return false;
  return std::none_of(line.begin(), line.end(), [](char c) {
    return static_cast<unsigned char>(c) < ' ';
  });
}

// Reads the same bytes twice, the first time through peek_line() and
// skip_line() wherever a line is offered, the second with read_text_line()
// alone: peek_line() must offer exactly the lines its contract names, and
// both ways must see the same lines. Each input is read from memory and from
// a file, whose first line is never offered (nothing is buffered before the
// first read), and with a small limit as well as the reader's.
TEST_F(DosTextTest, PeekOffersExactlyThePlainLinesBuffered) {
  std::string blocks;
  while (blocks.size() < TEXT_BUFFER_SIZE - 40) blocks += "  value line\r\n";
  // The CR of this line closes the first block of a file.
  blocks += "  " + repeated('s', TEXT_BUFFER_SIZE - 3 - blocks.size()) + "\r\n";
  const struct {
    const char* name;
    std::string bytes;
    std::size_t offers;  // In memory, with the reader's limit; SIZE_MAX:
                         // every line.
  } cases[] = {
      {"CR LF, LF and empty lines", "ab\r\ncd\n\r\n\n", 4},
      {"control bytes", "a\tb\na\rb\r\nc\x1A\nd\0e\n", 0},
      {"a lone CR before CR LF", "ab\r\r\nc\n", 1},
      {"long lines",
       repeated('a', 400) + "\n" + repeated('b', LINE_LIMIT - 1) + "\r\n" +
           repeated('c', LINE_LIMIT) + "\n",
       3},  // The line feed after the c's is a line of its own.
      {"a last line without a line feed", "ab\ncd", 1},
      {"a CR LF split by a refill", blocks, SIZE_MAX},
  };
  static TextStream whole;
  for (const auto& c : cases) {
    std::string name = write_file("peek.txt", c.bytes);
    for (std::size_t limit : {LINE_LIMIT, std::size_t{3}}) {
      for (bool from_file : {false, true}) {
        std::string label = std::string(c.name) + (from_file ? ", file" : "") +
                            ", limit " + std::to_string(limit);
        if (from_file) {
          ASSERT_TRUE(open_text_input(stream_, name.c_str())) << label;
        } else {
          open_text_input_memory(stream_, c.bytes.data(), c.bytes.size());
        }
        open_text_input_memory(whole, c.bytes.data(), c.bytes.size());
        std::size_t offers = 0;
        std::unique_ptr<char[]> line(new char[limit + 1]);
        while (!whole.at_end) {
          std::string expected;
          bool expect = expected_offer(stream_, limit, expected);
          std::size_t length = read_text_line(whole, line.get(), limit);
          TextLine offered{};
          ASSERT_EQ(expect, peek_line(stream_, limit, offered)) << label;
          if (expect) {
            ++offers;
            EXPECT_EQ(expected, std::string(offered.text, offered.length))
                << label;
            EXPECT_EQ(std::string(line.get(), length), expected) << label;
            skip_line(stream_, offered);
            continue;
          }
          std::unique_ptr<char[]> other(new char[limit + 1]);
          std::size_t other_length =
              read_text_line(stream_, other.get(), limit);
          EXPECT_EQ(std::string(line.get(), length),
                    std::string(other.get(), other_length))
              << label;
        }
        EXPECT_TRUE(stream_.at_end) << label;
        TextLine offered{};
        EXPECT_FALSE(peek_line(stream_, limit, offered))
            << label << ": at the end";
        close_text(stream_);
        EXPECT_FALSE(peek_line(stream_, limit, offered)) << label << ": closed";
        if (!from_file && limit == LINE_LIMIT) {
          EXPECT_EQ(c.offers != SIZE_MAX
                        ? c.offers
                        : static_cast<std::size_t>(
                              std::count(c.bytes.begin(), c.bytes.end(), '\n')),
                    offers)
              << label;
        }
      }
    }
  }
  // Nothing is offered by a stream that was never opened or that writes.
  static TextStream never_opened;
  TextLine offered{};
  EXPECT_FALSE(peek_line(never_opened, LINE_LIMIT, offered));
  static char target[16];
  open_text_output_memory(stream_, target, sizeof target);
  put_text(stream_, "ab\n");
  EXPECT_FALSE(peek_line(stream_, LINE_LIMIT, offered));
}

TEST_F(DosTextTest, RefusesMissingFileAndDirectory) {
  std::string missing = directory_ + "/missing.txt";
  EXPECT_FALSE(open_text_input(stream_, missing.c_str()));
  EXPECT_FALSE(stream_.is_open);
  EXPECT_FALSE(open_text_input(stream_, directory_.c_str()));
  EXPECT_FALSE(stream_.is_open);
  std::string nowhere = directory_ + "/missing/out.txt";
  EXPECT_FALSE(open_text_output(stream_, nowhere.c_str()));
  EXPECT_FALSE(stream_.is_open);
}

// Writes the same calls to a file and into memory.
static void write_sample(TextStream& stream) {
  put_text(stream, "a\nb\r\n\n");
  put_text(stream, "c\nd\0e\n", 6);
  put_char(stream, '\n');
  put_char(stream, 'f');
  put_text(stream, "");
  put_text(stream, "   ");
  put_number(stream, 0);
  put_char(stream, ' ');
  put_number(stream, 1234567890);
  put_char(stream, ' ');
  put_number(stream, UINT64_MAX);
  put_text(stream, repeated(' ', 70).c_str());
  put_text(stream, "end");
}

static std::string sample_bytes() {
  static constexpr char START[] =
      "a\r\nb\r\r\n\r\nc\r\nd\0e\r\n\r\nf   0 1234567890 ";
  return std::string(START, sizeof START - 1) + "18446744073709551615" +
         repeated(' ', 70) + "end";
}

TEST_F(DosTextTest, WritesLineFeedsAsCrLfAndNothingMore) {
  std::string name = path("output.txt");
  ASSERT_TRUE(open_text_output(stream_, name.c_str()));
  write_sample(stream_);
  EXPECT_TRUE(close_text(stream_));
  EXPECT_EQ(escaped(sample_bytes()), escaped(file_bytes(name)));

  static char target[256];
  open_text_output_memory(stream_, target, sizeof target);
  write_sample(stream_);
  EXPECT_TRUE(close_text(stream_));
  EXPECT_EQ(escaped(sample_bytes()),
            escaped(std::string(target, stream_.memory_size)));
}

TEST_F(DosTextTest, WritesMoreThanOneBuffer) {
  std::string text;
  std::string expected;
  for (int i = 0; text.size() < 3 * TEXT_BUFFER_SIZE; ++i) {
    std::string line = std::to_string(i) + repeated('w', i % 90);
    text += line + "\n";
    expected += line + "\r\n";
  }
  std::string name = path("big.txt");
  ASSERT_TRUE(open_text_output(stream_, name.c_str()));
  put_text(stream_, text.data(), text.size());
  EXPECT_TRUE(close_text(stream_));
  EXPECT_TRUE(expected == file_bytes(name)) << "the bytes differ";
}

// Two output streams open at once, and one opened after them, write the same
// text each on its own.
TEST_F(DosTextTest, OutputStreamsWriteApart) {
  std::string text;
  for (int i = 0; text.size() < 2 * TEXT_BUFFER_SIZE + 100; ++i) {
    text += std::to_string(i) + repeated('v', i % 80) + "\n";
  }
  std::string expected = text;
  for (std::size_t at = 0; (at = expected.find('\n', at)) != std::string::npos;
       at += 2) {
    expected.insert(at, 1, '\r');
  }
  static TextStream second;
  std::string names[] = {path("first.txt"), path("second.txt"),
                         path("third.txt")};
  ASSERT_TRUE(open_text_output(stream_, names[0].c_str()));
  ASSERT_TRUE(open_text_output(second, names[1].c_str()));
  for (std::size_t at = 0; at < text.size(); at += 1000) {
    std::size_t part = std::min<std::size_t>(1000, text.size() - at);
    put_text(stream_, text.data() + at, part);
    put_text(second, text.data() + at, part);
  }
  EXPECT_TRUE(close_text(stream_));
  EXPECT_TRUE(close_text(second));
  ASSERT_TRUE(open_text_output(stream_, names[2].c_str()));
  put_text(stream_, text.data(), text.size());
  EXPECT_TRUE(close_text(stream_));
  for (const std::string& name : names) {
    EXPECT_TRUE(expected == file_bytes(name)) << name;
  }
}

// A regular file that takes no more bytes: a write past the limit fails the
// stream at the flush that makes it, or at the close.
TEST_F(DosTextTest, FileSizeLimitFailsTheStream) {
  struct rlimit old_limit;
  ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &old_limit));
  struct rlimit limit = old_limit;
  limit.rlim_cur = TEXT_BUFFER_SIZE / 2;
  // Past the limit write() fails with EFBIG instead of stopping the run.
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limit));
  std::string name = path("limited.txt");
  const std::string spaces = repeated(' ', 3 * TEXT_BUFFER_SIZE);
  bool opened = open_text_output(stream_, name.c_str());
  if (opened) put_text(stream_, spaces.data(), spaces.size());
  bool failed_before_close = stream_.failed;
  bool closed = close_text(stream_);
  // Less than a buffer goes out only at the close, and fails there.
  bool small_closed = true;
  if (open_text_output(stream_, name.c_str())) {
    put_text(stream_, spaces.data(), TEXT_BUFFER_SIZE / 2 + 100);
    small_closed = close_text(stream_);
  }
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(failed_before_close) << "three buffers went out";
  EXPECT_FALSE(closed);
  EXPECT_FALSE(small_closed);
}

// Bytes put as they stand go out so, in order with what put_text() writes,
// also across a flush; a closed stream takes nothing and fails.
TEST_F(DosTextTest, BytesGoOutAsTheyStand) {
  std::unique_ptr<char[]> target(new char[4 * TEXT_BUFFER_SIZE]);
  open_text_output_memory(stream_, target.get(), 4 * TEXT_BUFFER_SIZE);
  std::string expected = repeated(' ', TEXT_BUFFER_SIZE - 10);
  put_text(stream_, expected.data(), expected.size());
  for (const char* piece :
       {"first\r\n", "a piece too long for the rest\r\n", "\n\r lone\n"}) {
    put_bytes(stream_, piece, std::strlen(piece));
    expected += piece;
  }
  std::string large = repeated('L', 2 * TEXT_BUFFER_SIZE + 7);
  put_bytes(stream_, large.data(), large.size());
  expected += large;
  static constexpr DosLiteral LITERAL{"\nfield={x},\n\n"};
  put_bytes(stream_, LITERAL.text, LITERAL.length);
  expected += "\r\nfield={x},\r\n\r\n";
  put_text(stream_, "end\n");
  expected += "end\r\n";
  EXPECT_TRUE(close_text(stream_));
  EXPECT_TRUE(expected == std::string(target.get(), stream_.memory_size))
      << "the bytes differ";

  put_bytes(stream_, "lost", 4);
  EXPECT_TRUE(stream_.failed);
  EXPECT_EQ(expected.size(), stream_.memory_size);
}

// With LF line ends put_text() drops every CR and writes '\n' as it is,
// across buffer boundaries; put_bytes() still writes its bytes as they
// stand; a stream opened again writes CR LF.
TEST_F(DosTextTest, LineFeedEndsDropEveryCarriageReturn) {
  std::unique_ptr<char[]> target(new char[4 * TEXT_BUFFER_SIZE]);
  open_text_output_memory(stream_, target.get(), 4 * TEXT_BUFFER_SIZE);
  use_line_feed_ends(stream_);
  put_text(stream_, "banner\r\n");
  std::string expected = "banner\n";
  // The buffer is then full but for one byte: the CR LF meets a flush.
  std::string spaces = repeated(' ', TEXT_BUFFER_SIZE - 8);
  put_text(stream_, spaces.data(), spaces.size());
  expected += spaces;
  put_text(stream_, "\r\nfield={x},\r\n\r\n");
  expected += "\nfield={x},\n\n";
  std::string lines;
  for (int i = 0; lines.size() < 2 * TEXT_BUFFER_SIZE; ++i) {
    lines += std::to_string(i) + repeated('w', i % 90) + "\n";
  }
  put_text(stream_, lines.data(), lines.size());
  expected += lines;
  put_bytes(stream_, "x\n", 2);
  expected += "x\n";
  put_char(stream_, 'e');
  expected += "e";
  EXPECT_TRUE(ends_inside_line(stream_));
  EXPECT_TRUE(close_text(stream_));
  EXPECT_TRUE(expected == std::string(target.get(), stream_.memory_size))
      << "the bytes differ";

  open_text_output_memory(stream_, target.get(), 4 * TEXT_BUFFER_SIZE);
  put_text(stream_, "a\n");
  EXPECT_TRUE(close_text(stream_));
  EXPECT_EQ("a\r\n", std::string(target.get(), stream_.memory_size));
}

TEST_F(DosTextTest, OutputIsCreatedOrEmptied) {
  std::string name = path("target.txt");
  ASSERT_TRUE(open_text_output(stream_, name.c_str()));
  put_text(stream_, "new\n");
  EXPECT_TRUE(close_text(stream_));
  EXPECT_EQ("new\r\n", file_bytes(name));

  write_file("target.txt", repeated('o', 100000));
  ASSERT_TRUE(open_text_output(stream_, name.c_str()));
  EXPECT_EQ("", file_bytes(name));
  put_text(stream_, "x");
  EXPECT_TRUE(close_text(stream_));
  EXPECT_EQ("x", file_bytes(name));
  EXPECT_TRUE(close_text(stream_));  // Closing again only reports.
}

TEST_F(DosTextTest, FullDeviceFailsAndStaysFailed) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  ASSERT_TRUE(open_text_output(stream_, "/dev/full"));
  put_text(stream_, "lost\n");
  EXPECT_FALSE(stream_.failed);  // Buffered, not yet written.
  EXPECT_FALSE(flush_text(stream_));
  EXPECT_TRUE(stream_.failed);
  put_text(stream_, "more\n");
  EXPECT_FALSE(flush_text(stream_));
  EXPECT_FALSE(close_text(stream_));
  EXPECT_FALSE(close_text(stream_));

  // Failing only at close, and past one buffer without any flush.
  ASSERT_TRUE(open_text_output(stream_, "/dev/full"));
  EXPECT_FALSE(stream_.failed);
  put_text(stream_, "x");
  EXPECT_FALSE(close_text(stream_));
  ASSERT_TRUE(open_text_output(stream_, "/dev/full"));
  const std::string spaces = repeated(' ', 3 * TEXT_BUFFER_SIZE);
  put_text(stream_, spaces.data(), spaces.size());
  EXPECT_TRUE(stream_.failed);
  EXPECT_FALSE(close_text(stream_));
}

TEST_F(DosTextTest, MemoryOutputPastCapacityFails) {
  char target[8] = "-------";
  open_text_output_memory(stream_, target, 5);
  put_text(stream_, "abc\n");
  EXPECT_TRUE(flush_text(stream_));
  EXPECT_EQ(5u, stream_.memory_size);
  put_char(stream_, 'x');
  EXPECT_FALSE(flush_text(stream_));
  EXPECT_EQ(5u, stream_.memory_size);
  EXPECT_FALSE(close_text(stream_));
  EXPECT_EQ("abc\r\n--", std::string(target, 7));

  open_text_output_memory(stream_, target, 4);
  EXPECT_FALSE(stream_.failed);  // Opening starts afresh.
  put_text(stream_, "AB\nC");
  EXPECT_FALSE(close_text(stream_));
  EXPECT_EQ(4u, stream_.memory_size);
  EXPECT_EQ("AB\r\n\n--", std::string(target, 7));
}

TEST_F(DosTextTest, AttachedOutputWaitsForFlushAndStaysOpen) {
  int pipe_fds[2];
  ASSERT_EQ(0, ::pipe(pipe_fds));
  attach_text_output(stream_, pipe_fds[1]);
  EXPECT_FALSE(stream_.flush_each);  // A pipe is no terminal.
  put_text(stream_, "msg\n");
  ASSERT_EQ(0, ::fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK));
  char received[16];
  EXPECT_EQ(-1, ::read(pipe_fds[0], received, sizeof received));
  ASSERT_EQ(0, ::fcntl(pipe_fds[0], F_SETFL, 0));
  EXPECT_TRUE(close_text(stream_));
  // The descriptor is not the stream's to close.
  EXPECT_EQ(1, ::write(pipe_fds[1], "!", 1));
  ::close(pipe_fds[1]);
  ssize_t count = ::read(pipe_fds[0], received, sizeof received);
  ::close(pipe_fds[0]);
  ASSERT_GE(count, 0);
  EXPECT_EQ("msg\r\n!", std::string(received, static_cast<std::size_t>(count)));
}

// Standard input may be a pipe that hands over a few bytes a read; a mark
// split over reads is still skipped, and closing leaves the descriptor open.
TEST_F(DosTextTest, AttachedInputReadsInPiecesAndStaysOpen) {
  int fds[2];
  // One read of a packet socket takes one packet: a write a read.
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds));
  for (const char* piece : {"\xEF", "\xBB", "\xBF", " a", "b\r", "\ncd\r\n"}) {
    ASSERT_EQ(static_cast<ssize_t>(std::strlen(piece)),
              ::write(fds[1], piece, std::strlen(piece)));
  }
  ::close(fds[1]);
  ASSERT_TRUE(attach_text_input(stream_, fds[0]));
  std::vector<std::string> lines = read_lines(stream_);
  EXPECT_TRUE((std::vector<std::string>{" ab", "cd", ""}) == lines)
      << describe_lines(lines);
  EXPECT_FALSE(stream_.failed);
  EXPECT_TRUE(close_text(stream_));
  EXPECT_EQ(0, ::fcntl(fds[0], F_GETFD));  // Still open.
  ::close(fds[0]);

  EXPECT_FALSE(attach_text_input(stream_, fds[0]));  // Closed now.
  EXPECT_FALSE(stream_.is_open);
  int directory = ::open(directory_.c_str(), O_RDONLY);
  ASSERT_GE(directory, 0);
  EXPECT_FALSE(attach_text_input(stream_, directory));
  EXPECT_FALSE(stream_.is_open);
  ::close(directory);
}

// A terminal ends its input with one Ctrl-D, and nothing is read after it,
// which would wait for a second: the terminal here does not wait, and a
// read past the end would fail the stream.
TEST_F(DosTextTest, TerminalInputEndsAtTheFirstEnd) {
  for (const char* typed : {"ab\n\x04", "\x04"}) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
      GTEST_SKIP() << "no pseudo-terminal";
    }
    int terminal = ::open(::ptsname(master), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(terminal, 0);
    auto length = static_cast<ssize_t>(std::strlen(typed));
    ASSERT_EQ(length, ::write(master, typed, std::strlen(typed)));
    ASSERT_TRUE(attach_text_input(stream_, terminal));
    while (read_ahead(stream_)) {
    }
    std::vector<std::string> lines = read_lines(stream_);
    EXPECT_EQ(typed[0] == 'a' ? 2u : 1u, lines.size()) << describe_lines(lines);
    EXPECT_FALSE(stream_.failed) << escaped(typed);
    close_text(stream_);
    ::close(terminal);
    ::close(master);
  }
}

// Whether the text taken so far ends inside a line, before and after a
// flush, and for a stream that has taken nothing.
TEST_F(DosTextTest, TellsWhetherTextEndsInsideALine) {
  char target[64];
  open_text_output_memory(stream_, target, sizeof target);
  EXPECT_FALSE(ends_inside_line(stream_));
  put_text(stream_, "}");
  EXPECT_TRUE(ends_inside_line(stream_));
  flush_text(stream_);
  EXPECT_TRUE(ends_inside_line(stream_));
  put_char(stream_, '\n');
  EXPECT_FALSE(ends_inside_line(stream_));
  flush_text(stream_);
  EXPECT_FALSE(ends_inside_line(stream_));
  put_text(stream_, "x");
  flush_text(stream_);
  EXPECT_TRUE(ends_inside_line(stream_));
  open_text_output_memory(stream_, target, sizeof target);
  EXPECT_FALSE(ends_inside_line(stream_));  // Opening starts afresh.
}

// A stream that is not open has nowhere to put its bytes: they are dropped,
// never kept beyond the buffer, and the stream reports the failure.
TEST_F(DosTextTest, WritesToClosedStreamFail) {
  std::string name = path("closed.txt");
  ASSERT_TRUE(open_text_output(stream_, name.c_str()));
  EXPECT_TRUE(close_text(stream_));
  const std::string spaces = repeated(' ', 3 * TEXT_BUFFER_SIZE);
  put_text(stream_, spaces.data(), spaces.size());
  put_text(stream_, "late\n");
  EXPECT_FALSE(flush_text(stream_));
  EXPECT_FALSE(close_text(stream_));
  EXPECT_EQ("", file_bytes(name));

  static TextStream never_opened;
  put_text(never_opened, spaces.data(), spaces.size());
  EXPECT_TRUE(never_opened.failed);
}

// A file is the same through any name or link, and through a descriptor
// open on it.
TEST_F(DosTextTest, SameFileThroughAnyName) {
  std::string name = write_file("original.txt", "same\r\n");
  std::string copy = write_file("copy.txt", "same\r\n");
  std::string hard = path("hard.txt");
  std::string soft = path("soft.txt");
  ASSERT_EQ(0, ::link(name.c_str(), hard.c_str()));
  ASSERT_EQ(0, ::symlink(name.c_str(), soft.c_str()));
  std::string dotted = directory_ + "/./original.txt";
  std::string missing = directory_ + "/missing.txt";

  ASSERT_TRUE(open_text_input(stream_, name.c_str()));
  FileIdentity input = identify_descriptor(stream_.fd);
  EXPECT_TRUE(input.regular);
  for (const std::string& same : {name, dotted, hard, soft}) {
    EXPECT_TRUE(is_same_file(input, identify_file(same.c_str()))) << same;
  }
  for (const std::string& other : {copy, directory_, missing}) {
    EXPECT_FALSE(is_same_file(input, identify_file(other.c_str()))) << other;
  }
  EXPECT_FALSE(identify_file(directory_.c_str()).regular);
  EXPECT_FALSE(identify_file(missing.c_str()).known);
  close_text(stream_);
  EXPECT_FALSE(is_same_file(identify_descriptor(-1), identify_descriptor(-1)));
}

}  // namespace refmill
