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

// The name of the current line's tag: "" for a blank line, a continuation
// line, a tag the reader does not tell and a malformed line that is no bare
// tag.
static std::string head_tag() {
  if (line_state.tag == FieldTag::other) return "";
  return std::string(TAG_NAMES[static_cast<unsigned>(line_state.tag)]);
}

static std::string value() {
  return std::string(line_state.line_value, line_state.line_value_length);
}

// The value is a view of the line in place or of line_buffer.
static bool value_is_in_line() {
  const char* value = line_state.line_value;
  return (value >= line_state.line_buffer &&
          value < line_state.line_buffer + LINE_BUFFER_SIZE) ||
         (value >= input_text.data() &&
          value <= input_text.data() + input_text.size()) ||
         line_state.line_value_length == 0;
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
      {" \x90t\x82       \x82t\x82  ", false, false, "", '\x90', "\x82t\x82  "},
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
        EXPECT_EQ(c.bad, line_state.malformed) << name;
        if (c.bad) {
          EXPECT_STREQ(c.buffer, line_state.line_buffer) << name;
        } else {
          EXPECT_EQ(c.buffer, head_tag()) << name;
        }
        EXPECT_EQ(c.tag, line_state.tag_char) << name;
        EXPECT_EQ(c.value, value()) << name;
        EXPECT_TRUE(value_is_in_line()) << name;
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
  EXPECT_EQ("", head_tag());  // Not a bare tag: it has a space.
  EXPECT_EQ("", value());
  open_input("Title\n");  // A bare tag is taken for that tag.
  read_line();
  EXPECT_TRUE(line_state.malformed);
  EXPECT_EQ("Title", head_tag());
}

TEST(ReadLine, LineOfExactly510CharactersIsFollowedByABlankLine) {
  const std::string value(LINE_READ_LENGTH - VALUE_COLUMN, 'x');
  open_input(" Abstract  " + value + "\r\n           next\r\n");
  read_line();
  EXPECT_EQ("Abstract", head_tag());
  EXPECT_EQ(value, refmill::value());
  read_line();
  EXPECT_TRUE(line_state.blank_line);
  EXPECT_EQ("", refmill::value());
  read_line();
  EXPECT_FALSE(line_state.blank_line);
  EXPECT_EQ("next", refmill::value());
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
    EXPECT_EQ("Abstract", head_tag()) << c.tag_area;
    EXPECT_EQ(first, value()) << c.tag_area;
    EXPECT_FALSE(bad_line) << c.tag_area;
    read_line();
    EXPECT_FALSE(line_state.blank_line) << c.tag_area;
    EXPECT_EQ(c.bad, bad_line) << c.tag_area;
    EXPECT_EQ(c.buffer ? c.buffer : rest,
              c.buffer ? head_tag() : line_state.line_buffer)
        << c.tag_area;
    EXPECT_EQ(std::string(79, 'y'), value()) << c.tag_area;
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
    EXPECT_EQ("KL Moran", value()) << c.name;
    EXPECT_FALSE(input_stream.at_end) << c.name;
    read_line();
    EXPECT_TRUE(input_stream.at_end) << c.name;
    EXPECT_EQ(c.last_blank, line_state.blank_line) << c.name;
    EXPECT_EQ(c.last_value, value()) << c.name;
    for (int i = 0; i < 2; ++i) {
      read_line();
      EXPECT_TRUE(line_state.blank_line) << c.name;
      EXPECT_EQ("", head_tag()) << c.name;
      EXPECT_EQ("", value()) << c.name;
      EXPECT_EQ(0, line_state.tag_char) << c.name;
      EXPECT_FALSE(bad_line) << c.name;
    }
  }
}

// Line numbers count the line feeds: the pieces of a long line share their
// line's number, and so does the empty read after a line of exactly 510
// characters; a lone CR ends no line. Continuation lines passed over count
// as each read by read_line().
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
    bool pass;  // Continuation lines passed over before the line read.
    std::uint64_t number;
  } reads[] = {
      {false, 1}, {false, 2}, {false, 3}, {false, 4}, {false, 4},
      {false, 5}, {false, 5}, {true, 8},  {false, 9},
  };
  for (std::size_t i = 0; i < std::size(reads); ++i) {
    read_lines_while([&](const PlainLine& plain) {
      return reads[i].pass && plain.continuation;
    });
    EXPECT_EQ(reads[i].number, line_state.line_number) << "read " << i + 1;
  }
  reset_line_reader();
  EXPECT_EQ(0u, line_state.line_number);
}

// The reader state that a read leaves, the value compared by its bytes
// wherever it lies.
static std::string reader_state() {
  return std::string("blank ") + (line_state.blank_line ? "1" : "0") + " bad " +
         (bad_line ? "1" : "0") + " tag " +
         std::to_string(line_state.tag_char) + " head [" + head_tag() +
         "] malformed " + (line_state.malformed ? "1" : "0") + " value [" +
         value() + "] line " + std::to_string(line_state.line_number) + " at " +
         std::to_string(input_stream.position);
}

// read_line() takes plain lines in place and reads all others into
// line_buffer; either way the state must be the same, and the value copied
// where it is asked for.
TEST(ReadLine, ReadsPlainLinesAsAnyOther) {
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
      "Author",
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
        read_line_in_buffer();
        std::string expected = reader_state();
        read_line_in_buffer();
        std::string expected_next = reader_state();
        open_input(text);
        read_line();
        EXPECT_EQ(expected, reader_state()) << name;
        read_line();
        EXPECT_EQ(expected_next, reader_state()) << name << ": the next line";
      }
    }
  }
}

// read_lines_while() passes over the plain lines that its test passes, and
// reads the first other line: the state is what read_line() on each line
// would leave, the tag of the last line passed over and the line count
// included.
TEST(ReadLinesWhile, StopsAtTheFirstLineNotPassedOver) {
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
  auto pass = [](const PlainLine& plain) {
    return plain.line.length != 0 && plain.tag != FieldTag::title &&
           plain.tag != FieldTag::pages;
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
    read_lines_while(pass);
    EXPECT_EQ(expected, reader_state()) << name;
  }
}

}  // namespace refmill
