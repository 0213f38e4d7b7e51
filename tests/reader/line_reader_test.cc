#include "reader/line_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/console.h"
#include "platform/dos_text.h"
#include "reader/text.h"

namespace refmill {

// The stream reads the text in place, so it lives as long as the test.
static std::string input_text;

static void open_input(const std::string& text) {
  reset_line_reader();
  input_text = text;
  open_text_input_memory(input_stream, input_text.data(), input_text.size());
}

static bool value_is_in_line_buffer() {
  return line_state.line_value >= line_state.line_buffer &&
         line_state.line_value < line_state.line_buffer + LINE_BUFFER_SIZE;
}

// Marks a tag_char that read_line() must leave as it found it.
constexpr char UNCHANGED = '?';

TEST(ReadLine, ClassifiesEachKindOfLine) {
  static const struct {
    const char* line;
    bool blank;
    bool bad;
    const char* buffer;
    char tag;
    const char* value;
  } cases[] = {
      {"", true, false, "", 0, ""},
      {" Author    KL Moran, P Ostrova", false, false, "Author", 'A',
       "KL Moran, P Ostrova"},
      {"           D Falk", false, false, "", 0, "D Falk"},
      {" Page(s)   1234-1240", false, false, "Page(s)", 'P', "1234-1240"},
      {" KeyWords+ REFLECTIVITY", false, false, "KeyWords+", 'K',
       "REFLECTIVITY"},
      {" Au thor   KL Moran", false, false, "Author", 'A', "KL Moran"},
      {" Abstract  ", false, false, "Abstract", 'A', ""},
      {"Author     KL Moran", false, true, "Author     KL Moran", UNCHANGED,
       "KL Moran"},
      {" Title", false, true, " Title", UNCHANGED, ""},
      {"   ", false, true, "   ", UNCHANGED, ""},
      // Spaces only: a continuation line from 11 characters on.
      {"           ", false, false, "", 0, ""},
      {"              ", false, false, "", 0, "   "},
      {"          ", false, true, "          ", UNCHANGED, ""},
      // White space of every kind leaves the tag, but only a space frames it.
      {" Au\tthor\v\f KL Moran", false, false, "Author", 'A', "KL Moran"},
      {" \t\t\t\t\t\t\t\t\t D Falk", false, false, "", 0, "D Falk"},
      {"\tAuthor    KL Moran", false, true, "\tAuthor    KL Moran", UNCHANGED,
       "KL Moran"},
      {" Author   \tKL Moran", false, true, " Author   \tKL Moran", UNCHANGED,
       "KL Moran"},
      // Code-page letters are never white space; the value is taken as is.
      {" \x90t\x82       \x82t\x82  ", false, false, "\x90t\x82", '\x90',
       "\x82t\x82  "},
      // A carriage return is dropped wherever it stands.
      {" Author    KL\r Moran", false, false, "Author", 'A', "KL Moran"},
      {"\r", true, false, "", 0, ""},
  };
  for (const char* line_end : {"\n", "\r\n"}) {
    for (bool bad_before : {false, true}) {
      for (const auto& c : cases) {
        open_input(std::string(c.line) + line_end);
        line_state.tag_char = UNCHANGED;
        bad_line = bad_before;
        read_line();
        std::string name = std::string("line \"") + c.line + "\", line end " +
                           (line_end[1] ? "CR LF" : "LF") +
                           (bad_before ? ", bad_line set before" : "");
        EXPECT_EQ(c.blank, line_state.blank_line) << name;
        EXPECT_EQ(c.bad || bad_before, bad_line) << name;
        EXPECT_STREQ(c.buffer, line_state.line_buffer) << name;
        EXPECT_EQ(c.tag, line_state.tag_char) << name;
        EXPECT_STREQ(c.value, line_state.line_value) << name;
        EXPECT_EQ(std::strlen(c.value), line_state.line_value_length) << name;
        EXPECT_TRUE(value_is_in_line_buffer()) << name;
        EXPECT_FALSE(input_stream.at_end) << name;
      }
    }
  }
}

TEST(ReadLine, MalformedLineKeepsTheTagCharOfTheLineBefore) {
  open_input(
      " Title     Diffuse\n"
      "Bad\n"
      "           multilayer\n"
      "Bad\n");
  read_line();
  read_line();
  EXPECT_TRUE(bad_line);
  EXPECT_EQ('T', line_state.tag_char);
  read_line();
  read_line();
  EXPECT_EQ(0, line_state.tag_char);
}

TEST(ReadLine, ShortLineAfterLongOneHasAnEmptyValue) {
  open_input(" Title     Diffuse scattering\n Title\n");
  read_line();
  read_line();
  EXPECT_TRUE(bad_line);
  EXPECT_STREQ(" Title", line_state.line_buffer);
  EXPECT_STREQ("", line_state.line_value);
  EXPECT_TRUE(value_is_in_line_buffer());
}

TEST(ReadLine, LineOfExactly510CharactersIsFollowedByABlankLine) {
  const std::string value(LINE_READ_LENGTH - VALUE_COLUMN, 'x');
  open_input(" Abstract  " + value + "\r\n           next\r\n");
  read_line();
  EXPECT_STREQ("Abstract", line_state.line_buffer);
  EXPECT_EQ(value, line_state.line_value);
  read_line();
  EXPECT_TRUE(line_state.blank_line);
  EXPECT_STREQ("", line_state.line_value);
  read_line();
  EXPECT_FALSE(line_state.blank_line);
  EXPECT_STREQ("next", line_state.line_value);
  EXPECT_FALSE(input_stream.at_end);
}

// The rest of the line is classified like any line: here once as a tagged
// line and once as a malformed one.
TEST(ReadLine, LineOf600CharactersArrivesAs510And90) {
  const std::string first(LINE_READ_LENGTH - VALUE_COLUMN, 'x');
  static const struct {
    const char* tag_area;
    bool bad;
    const char* buffer;  // nullptr: the rest as read.
  } cases[] = {
      {" Title     ", false, "Title"},
      {"tail of it ", true, nullptr},
  };
  for (const auto& c : cases) {
    const std::string rest = c.tag_area + std::string(79, 'y');
    open_input(" Abstract  " + first + rest + "\r\n");
    read_line();
    EXPECT_STREQ("Abstract", line_state.line_buffer) << c.tag_area;
    EXPECT_EQ(first, line_state.line_value) << c.tag_area;
    EXPECT_FALSE(bad_line) << c.tag_area;
    read_line();
    EXPECT_FALSE(line_state.blank_line) << c.tag_area;
    EXPECT_EQ(c.bad, bad_line) << c.tag_area;
    EXPECT_EQ(c.buffer ? c.buffer : rest, line_state.line_buffer) << c.tag_area;
    EXPECT_EQ(std::string(79, 'y'), line_state.line_value) << c.tag_area;
    read_line();
    EXPECT_TRUE(line_state.blank_line) << c.tag_area;
    EXPECT_TRUE(input_stream.at_end) << c.tag_area;
  }
}

// Shows where the input ends: after the last line that a line feed ends, on
// the last line without one, or at a Ctrl-Z. Every read after the end
// delivers a blank line.
TEST(ReadLine, EndOfInput) {
  static const struct {
    const char* name;
    const char* text;
    const char* last_value;  // The value delivered with at_end set.
    bool last_blank;
  } cases[] = {
      {"final line feed", " Author    KL Moran\r\n", "", true},
      {"no final line feed", " Author    KL Moran\r\n Title     Diffuse",
       "Diffuse", false},
      {"Ctrl-Z on its own line",
       " Author    KL Moran\r\n\x1A Title     Diffuse\r\n", "", true},
      {"Ctrl-Z within a line",
       " Author    KL Moran\r\n Title     Dif\x1A"
       "fuse\r\n",
       "Dif", false},
  };
  for (const auto& c : cases) {
    open_input(c.text);
    read_line();
    EXPECT_STREQ("KL Moran", line_state.line_value) << c.name;
    EXPECT_FALSE(input_stream.at_end) << c.name;
    read_line();
    EXPECT_TRUE(input_stream.at_end) << c.name;
    EXPECT_EQ(c.last_blank, line_state.blank_line) << c.name;
    EXPECT_STREQ(c.last_value, line_state.line_value) << c.name;
    for (int i = 0; i < 2; ++i) {
      read_line();
      EXPECT_TRUE(line_state.blank_line) << c.name;
      EXPECT_STREQ("", line_state.line_buffer) << c.name;
      EXPECT_STREQ("", line_state.line_value) << c.name;
      EXPECT_EQ(0, line_state.tag_char) << c.name;
      EXPECT_FALSE(bad_line) << c.name;
    }
  }
}

// Line numbers count the line feeds: the pieces of a long line share their
// line's number, and so does the empty read after a line of exactly 510
// characters; a lone CR ends no line. A continuation line taken the quick
// way counts like one read by read_line().
TEST(ReadLine, NumbersLinesByTheirLineFeeds) {
  const std::string long_value(LINE_READ_LENGTH, 'x');
  const std::string lines[] = {
      " Author    KL Moran\n",                         // 1
      "\r\n",                                          // 2
      " Title     Diffuse\rscattering\r\n",            // 3
      "           " + long_value + "tail\r\n",         // 4, in two pieces
      long_value + "\r\n",                             // 5, then an empty read
      "           multilayer surfaces\r\n",            // 6
      "           of rough films\r\n",                 // 7
      " Source    J EXAMPLE PHYS 52:1234 (1995)\r\n",  // 8
      "\r\n",                                          // 9
      "           and more lines after it\r\n",
  };
  std::string text;
  for (const std::string& line : lines) text += line;
  open_input(text);
  EXPECT_EQ(0u, line_state.line_number);
  static const struct {
    bool continuation;  // Read with read_continuation_value().
    std::uint64_t number;
  } reads[] = {
      {false, 1}, {false, 2}, {false, 3}, {false, 4}, {false, 4}, {false, 5},
      {false, 5}, {true, 6},  {true, 7},  {false, 8}, {false, 9},
  };
  int quick_reads = 0;
  for (std::size_t i = 0; i < std::size(reads); ++i) {
    char value[CONTINUATION_VALUE_SIZE];
    if (reads[i].continuation && read_continuation_value(value)) {
      ++quick_reads;
    } else {
      read_line();
    }
    EXPECT_EQ(reads[i].number, line_state.line_number) << "read " << i + 1;
  }
  EXPECT_EQ(2, quick_reads);
  reset_line_reader();
  EXPECT_EQ(0u, line_state.line_number);
}

// read_continuation_value() reads each line as read_line() does: it takes
// a continuation line with a value that the stream offers into the value
// buffer and empties line_buffer, and reads every other line, the blank one
// and the one with a tab or a zero included, exactly as read_line().
TEST(ReadContinuationValue, ReadsEachLineAsReadLineDoes) {
  static const struct {
    const char* line;
    bool taken;
  } cases[] = {
      {"           D Falk", true},
      {"              indented  ", true},
      {"           ", false},  // No value: it ends a field.
      {"", false},
      {" Title     Diffuse", false},
      {"           D\tFalk", false},
      {"Bad", false},
      {"\t          D Falk", false},
  };
  for (const char* line_end : {"\n", "\r\n"}) {
    for (const auto& c : cases) {
      std::string text = std::string(c.line) + line_end + " Title     next\n";
      std::string name = std::string("line \"") + c.line + '"';
      open_input(text);
      read_line();
      std::string buffer = line_state.line_buffer;
      std::string value(line_state.line_value, line_state.line_value_length);
      bool blank = line_state.blank_line;
      bool bad = bad_line;
      char tag = line_state.tag_char;
      open_input(text);
      char slot[CONTINUATION_VALUE_SIZE];
      EXPECT_EQ(c.taken, read_continuation_value(slot)) << name;
      EXPECT_EQ(blank, line_state.blank_line) << name;
      EXPECT_EQ(bad, bad_line) << name;
      EXPECT_EQ(tag, line_state.tag_char) << name;
      if (c.taken) {
        EXPECT_EQ(value, slot) << name;
        EXPECT_STREQ("", line_state.line_buffer) << name;
        EXPECT_STREQ("", line_state.line_value) << name;
        EXPECT_EQ(0u, line_state.line_value_length) << name;
      } else {
        EXPECT_EQ(buffer, line_state.line_buffer) << name;
        EXPECT_EQ(value, std::string(line_state.line_value, line_state.line_value_length)) << name;
      }
      read_line();
      EXPECT_STREQ("Title", line_state.line_buffer) << name << ": the next line";
    }
  }
}

// The reader state that a read leaves, the value compared by its bytes
// wherever it lies.
static std::string reader_state() {
  return std::string("blank ") + (line_state.blank_line ? "1" : "0") + " bad " +
         (bad_line ? "1" : "0") + " tag " + std::to_string(line_state.tag_char) +
         " buffer [" + line_state.line_buffer + "] value [" +
         std::string(line_state.line_value, line_state.line_value_length) + "] line " +
         std::to_string(line_state.line_number) + " at " +
         std::to_string(input_stream.position);
}

// read_next_line() takes plain lines from the stream's buffer and leaves
// all others to read_line(); either way the state must be read_line()'s.
TEST(ReadNextLine, LeavesTheStateReadLineLeaves) {
  static const char* const lines[] = {
      "",
      " Author    KL Moran, P Ostrova",
      "           D Falk",
      " KeyWords+ REFLECTIVITY",
      " Page(s)   1234-1240",
      " Au thor   KL Moran",
      " A        B value",
      " Abstract  ",
      "           ",
      "          ",
      "Author     KL Moran",
      " Title",
      " Abc",
      " Au\tthor   KL Moran",
      "\tAuthor    KL Moran",
      " Author   \tKL Moran",
      " Author    KL\r Moran",
      " Author    KL\tMoran",
      " Auth\ror    KL Moran",
      " \x90t\x82       \x82t\x82  ",
      "\r",
  };
  // The line after it, read second, also shows where the first read ended:
  // after a short line, the bytes of a continuation line fill the columns
  // that the short line lacks.
  static const char* const next_lines[] = {" Title     the line after it\r\n",
                                           "           the line after it\r\n"};
  for (const char* line_end : {"\n", "\r\n"}) {
    for (const char* next : next_lines) {
      for (const char* line : lines) {
        std::string text = std::string(line) + line_end + next;
        std::string name = std::string("line \"") + line + "\", line end " +
                           (line_end[1] ? "CR LF" : "LF") + ", then \"" + next +
                           '"';
        open_input(text);
        read_line();
        std::string expected = reader_state();
        read_line();
        std::string expected_next = reader_state();
        open_input(text);
        read_next_line();
        EXPECT_EQ(expected, reader_state()) << name;
        read_next_line();
        EXPECT_EQ(expected_next, reader_state()) << name << ": the next line";
      }
    }
  }
}

// pass_over_lines() passes over plain lines that start with no stop, and
// reads the first other line: the state is what read_line() on each line
// would leave, the tag of the last line passed over and the line count
// included.
TEST(PassOverLines, StopsAtTheFirstLineNotPassedOver) {
  constexpr LineStart STOPS[] = {line_start_of("Title"),
                                 line_start_of("Page(s)")};
  static const struct {
    const char* passed;  // The lines passed over.
    const char* next;    // The line that stops the pass.
  } cases[] = {
      {" Language  English\r\n           more\r\n           \r\n",
       " Title     Diffuse"},
      {" Language  English\n           more\n KeyWords+ A; B\n",
       " Page(s)   12"},
      {" Titles    x\r\n Pages     12\r\n Tit       x\r\n",
       " Ti tle    Diffuse"},
      {"           a\r\n", ""},
      {"           a\r\n", "           with\ta tab"},
      {" Language  English\r\n", "Bad line"},
      {"           a\r\n", "Bad line"},
      {" Language  English\r\n", "          10 spaces"},
      {" Language  English\r\n", " A        B two runs in the tag area"},
      {"", " Title     Diffuse"},
  };
  for (const auto& c : cases) {
    std::string text =
        std::string(c.passed) + c.next + "\r\n Title     the line after it\r\n";
    std::string name = std::string("before \"") + c.next + '"';
    open_input(text);
    std::size_t lines = 1;
    for (const char* p = c.passed; *p != '\0'; ++p) lines += *p == '\n';
    for (std::size_t i = 0; i < lines; ++i) read_line();
    std::string expected = reader_state();
    open_input(text);
    pass_over_lines(STOPS, std::size(STOPS));
    EXPECT_EQ(expected, reader_state()) << name;
  }
}

}  // namespace refmill
