/*
 * Checks how next_option() walks an argument vector: what it returns, which globals it sets, where
 * option_index stops and which messages it writes. The scanner keeps its place in globals, so
 * another vector may be scanned only after reset_option_scanner(). The fixture does that before a
 * test and points standard_output at a memory buffer. Table rows go through split_words() into an
 * ArgumentVector and then through scan(), whose one-line summary is compared; the later tests
 * build their vectors themselves and look at the globals.
 */
#include "cli/option_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos_text.h"
#include "tests/escaped.h"

namespace refmill {

static constexpr char PROGRAM_OPTIONS[] = "f:o:PB?pkadt.,n";
// 'x' takes two arguments, 'y' three, 'z' one, 'q' none.
static constexpr char ARGUMENT_OPTIONS[] = "x;y!z:q";

// An argument vector as the system passes it: element 0 "refmill", then the
// words. The pointer array has exactly argc entries, so that a read at
// argc is caught by the address sanitizer.
namespace {
// pointers_ points into the strings of elements_, so the object must outlive the option arguments
// taken from it. A copy would still point into the strings of its source; hand it on by reference,
// as scan() does.
class ArgumentVector {
 public:
  explicit ArgumentVector(std::vector<std::string> words)
      : elements_(std::move(words)) {
    // Has to come before the pointers are taken: inserting at the front moves the strings, and a
    // short string may keep its characters inside the moved object.
    elements_.insert(elements_.begin(), "refmill");
    pointers_ = std::vector<char*>(elements_.size());
    for (std::size_t i = 0; i < elements_.size(); ++i) {
      pointers_[i] = elements_[i].data();
    }
  }
  int count() const { return static_cast<int>(pointers_.size()); }
  char* const* vector() const { return pointers_.data(); }

 private:
  std::vector<std::string> elements_;
  std::vector<char*> pointers_;
};
}  // namespace

// Each space ends a word, so two in a row, or one at the start, give an empty word, while one at
// the end adds nothing. "" gives no words, which leaves argc at 1.
static std::vector<std::string> split_words(const char* words) {
  std::vector<std::string> result;
  std::string word;
  for (const char* p = words; *p != '\0'; ++p) {
    if (*p != ' ') {
      word += *p;
      continue;
    }
    result.push_back(word);
    word.clear();
  }
  if (!word.empty()) result.push_back(word);
  return result;
}

static std::string describe_argument(const char* argument) {
  return argument != nullptr ? argument : "null";
}

// Calls next_option up to the end value and lists the results: "'p'" for an
// accepted letter, with its three arguments in brackets when it has any,
// "0" for a rejection, "end" for the end value.
static std::string scan(const ArgumentVector& arguments,
                        const char* option_string) {
  std::string results;
  // The bound turns a scanner that never ends into a failed comparison instead of a hanging test;
  // a vector must finish within 32 calls, the end value included.
  for (int call = 0; call < 32; ++call) {
    char result =
        next_option(arguments.count(), arguments.vector(), option_string);
    EXPECT_LE(option_index, arguments.count()) << "after: " << results;
    if (!results.empty()) results += ", ";
    if (result == OPTION_END) return results + "end";
    if (result == 0) {
      results += "0";
      continue;
    }
    results += std::string("'") + result + "'";
    // Arguments left over from an earlier letter would show here too: in "-zq -q" the 'q' is
    // expected without brackets, so accepting it has to clear what 'z' set.
    if (option_argument != nullptr || option_argument_2 != nullptr ||
        option_argument_3 != nullptr) {
      results += " [" + describe_argument(option_argument) + ", " +
                 describe_argument(option_argument_2) + ", " +
                 describe_argument(option_argument_3) + "]";
    }
  }
  return results + ", no end";
}

class OptionScannerTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_option_scanner();
    open_text_output_memory(standard_output, captured_, sizeof captured_);
  }
  void TearDown() override { close_text(standard_output); }

  // What the scanner has written to standard output so far.
  static std::string messages() {
    // memory_size counts only what has left the stream's buffer, so without the flush the latest
    // messages would be missing.
    flush_text(standard_output);
    return std::string(captured_, standard_output.memory_size);
  }

  struct Row {
    const char* words;
    const char* results;
    int index;  // option_index after the end value.
    const char* messages;
  };

  template <std::size_t N>
  void check_rows(const Row (&rows)[N], const char* option_string) {
    for (const Row& row : rows) {
      reset_option_scanner();
      open_text_output_memory(standard_output, captured_, sizeof captured_);
      ArgumentVector arguments(split_words(row.words));
      EXPECT_EQ(row.results, scan(arguments, option_string))
          << "words: \"" << row.words << '"';
      EXPECT_EQ(row.index, option_index) << "words: \"" << row.words << '"';
      EXPECT_EQ(escaped(row.messages), escaped(messages()))
          << "words: \"" << row.words << '"';
    }
  }

  static char captured_[4096];
};

char OptionScannerTest::captured_[4096];

// The index shows what was consumed: "--", "-/" and "--x" are, giving 2, while "-" alone, a path
// or a plain word is not, giving 1. A rejected letter does not end its group: "-pxk" still gives
// 'k'.
TEST_F(OptionScannerTest, ProgramOptionString) {
  // In "-pfname in.txt" the 'f' takes the rest of its element, "name", and the index moves to 2.
  // In "-f -p in.txt" nothing is left after 'f', so the next element is its argument despite the
  // "-", and the index ends at 3.
  static const Row rows[] = {
      {"", "end", 1, ""},
      {"in.txt", "end", 1, ""},
      {"-p in.txt out.bib", "'p', end", 2, ""},
      // An element that begins with '/' is a path, never a group.
      {"/p /k in.txt", "end", 1, ""},
      {"-pk in.txt", "'p', 'k', end", 2, ""},
      {"-p -P in.txt out.bib", "'p', 'P', end", 3, ""},
      {"-x in.txt", "0, end", 2, "refmill: illegal option -- x\r\n"},
      {"-pxk in.txt", "'p', 0, 'k', end", 2,
       "refmill: illegal option -- x\r\n"},
      {"-px in.txt", "'p', 0, end", 2, "refmill: illegal option -- x\r\n"},
      {"-pka/d in.txt", "'p', 'k', 'a', 0, 'd', end", 2,
       "refmill: illegal option -- /\r\n"},
      {"-: in.txt", "0, end", 2, "refmill: illegal option -- :\r\n"},
      {"- in.txt", "end", 1, ""},
      {"/ in.txt", "end", 1, ""},
      {"-- -p in.txt", "end", 2, ""},
      {"--x -p in.txt", "end", 2, ""},
      {"in.txt -p", "end", 1, ""},
      {"-fname in.txt", "'f' [name, null, null], end", 2, ""},
      {"-f name in.txt", "'f' [name, null, null], end", 3, ""},
      {"-f -p in.txt", "'f' [-p, null, null], end", 3, ""},
      {"-pfname in.txt", "'p', 'f' [name, null, null], end", 2, ""},
      {"-pf name in.txt", "'p', 'f' [name, null, null], end", 3, ""},
      {"-o out.bib in.txt", "'o' [out.bib, null, null], end", 3, ""},
      {"-f", "0, end", 2, "refmill: option -f requires an argument\r\n"},
      {"-?", "'?', end", 2, ""},
      // Beyond the table: the other ends of the options, and paths.
      {"-/ -p in.txt", "end", 2, ""},
      {"--name -p", "end", 2, ""},
      {"/- in.txt", "end", 1, ""},
      {"//p in.txt", "end", 1, ""},
      {"-p /tmp/in.txt", "'p', end", 2, ""},
      {"-pf", "'p', 0, end", 2, "refmill: option -f requires an argument\r\n"},
      {"-x -y in.txt", "0, 0, end", 3,
       "refmill: illegal option -- x\r\nrefmill: illegal option -- y\r\n"},
  };
  check_rows(rows, PROGRAM_OPTIONS);
}

// A ";" after a letter asks for two arguments, a "!" for three. Only the first can be joined to
// the letter: "-yred green blue last" takes "red" from element 1, then elements 2 and 3, and
// leaves the index at 4.
TEST_F(OptionScannerTest, SeveralArguments) {
  // With too few arguments only the letter's own element is consumed: "-y red green" leaves the
  // index at 2, at "red", though argc is 4.
  static const Row rows[] = {
      {"-x red green last", "'x' [red, green, null], end", 4, ""},
      {"-xred green last", "'x' [red, green, null], end", 3, ""},
      {"-x red", "0, end", 2, "refmill: option -x requires two arguments\r\n"},
      {"-xred", "0, end", 2, "refmill: option -x requires two arguments\r\n"},
      {"-y red green blue last", "'y' [red, green, blue], end", 5, ""},
      {"-yred green blue last", "'y' [red, green, blue], end", 4, ""},
      {"-y red green", "0, end", 2,
       "refmill: option -y requires three arguments\r\n"},
      {"-yred green", "0, end", 2,
       "refmill: option -y requires three arguments\r\n"},
      {"-qz -q", "'q', 'z' [-q, null, null], end", 3, ""},
      {"-zq -q", "'z' [q, null, null], 'q', end", 3, ""},
      {"-x -q -q -q", "'x' [-q, -q, null], 'q', end", 5, ""},
      // Beyond the table.
      {"-y a b c -x d e", "'y' [a, b, c], 'x' [d, e, null], end", 8, ""},
      {"-y a b c -z d", "'y' [a, b, c], 'z' [d, null, null], end", 7, ""},
      // The elements too few for a letter are read like any others.
      {"-x -q", "0, 'q', end", 3,
       "refmill: option -x requires two arguments\r\n"},
      {"-z", "0, end", 2, "refmill: option -z requires an argument\r\n"},
      // Markers are never letters, though this option string holds them.
      {"-: -;! in", "0, 0, 0, end", 3,
       "refmill: illegal option -- :\r\n"
       "refmill: illegal option -- ;\r\n"
       "refmill: illegal option -- !\r\n"},
  };
  check_rows(rows, ARGUMENT_OPTIONS);
}

TEST_F(OptionScannerTest, EmptyElementEndsWithoutBeingConsumed) {
  ArgumentVector arguments({"", "-p"});
  EXPECT_EQ("end", scan(arguments, PROGRAM_OPTIONS));
  EXPECT_EQ(1, option_index);
}

// Taking the second 'q', which has the ":", would make "in" its argument and leave the index at 3.
TEST_F(OptionScannerTest, LetterIsLookedUpAtItsFirstOccurrence) {
  ArgumentVector arguments({"-q", "in"});
  EXPECT_EQ("'q', end", scan(arguments, "qq:"));
  EXPECT_EQ(2, option_index);
}

TEST_F(OptionScannerTest, RejectionKeepsLetterAndArguments) {
  ArgumentVector arguments({"-fname", "-x\xE9", "-f"});
  char* const* argv = arguments.vector();
  ASSERT_EQ('f', next_option(4, argv, PROGRAM_OPTIONS));
  // Arguments are views into the vector, not copies.
  EXPECT_EQ(argv[1] + 2, option_argument);

  // 'x' is rejected while "\xE9" is still unread in the same element, so the index stays at 2
  // until that byte is taken too. The argument is still the one of 'f': only the return value
  // tells whether it belongs to this call.
  EXPECT_EQ(0, next_option(4, argv, PROGRAM_OPTIONS));
  EXPECT_EQ('x', option_letter);
  EXPECT_EQ(argv[1] + 2, option_argument);
  EXPECT_EQ(2, option_index);

  EXPECT_EQ(0, next_option(4, argv, PROGRAM_OPTIONS));
  EXPECT_EQ(0xE9, option_letter);
  EXPECT_EQ(3, option_index);

  EXPECT_EQ(0, next_option(4, argv, PROGRAM_OPTIONS));
  EXPECT_EQ('f', option_letter);
  EXPECT_EQ(argv[1] + 2, option_argument);
  EXPECT_EQ(4, option_index);

  EXPECT_EQ(OPTION_END, next_option(4, argv, PROGRAM_OPTIONS));
  EXPECT_EQ(escaped("refmill: illegal option -- x\r\n"
                    "refmill: illegal option -- \xE9\r\n"
                    "refmill: option -f requires an argument\r\n"),
            escaped(messages()));
}

TEST_F(OptionScannerTest, ZeroErrorReportSilencesMessagesOnly) {
  option_error_report = 0;
  ArgumentVector arguments({"-px", "-y", "red", "-f"});
  EXPECT_EQ("'p', 0, 0, end", scan(arguments, PROGRAM_OPTIONS));
  EXPECT_EQ(3, option_index);
  ArgumentVector lacking({"-qx", "red"});
  reset_option_scanner();
  // The reset has set the flag back to 1, so it must be cleared after the reset, not before.
  option_error_report = 0;
  EXPECT_EQ("'q', 0, end", scan(lacking, ARGUMENT_OPTIONS));
  EXPECT_EQ(2, option_index);
  EXPECT_EQ('x', option_letter);
  EXPECT_EQ("", escaped(messages()));
}

// The index already points at "-p" when the end is returned; a further call must not start reading
// there.
TEST_F(OptionScannerTest, EndStaysEnd) {
  ArgumentVector arguments({"--", "-p", "in.txt"});
  EXPECT_EQ("end", scan(arguments, PROGRAM_OPTIONS));
  ASSERT_EQ(2, option_index);
  EXPECT_EQ(OPTION_END, next_option(4, arguments.vector(), PROGRAM_OPTIONS));
  EXPECT_EQ(2, option_index);
}

// The first vector is left in the middle of "-pk". The reset has to drop that place, or the next
// call would go on with 'k' instead of the second vector's "-a".
TEST_F(OptionScannerTest, ResetStartsAnotherVector) {
  ArgumentVector first({"-pk"});
  ASSERT_EQ('p', next_option(2, first.vector(), PROGRAM_OPTIONS));
  option_error_report = 0;
  reset_option_scanner();
  EXPECT_EQ(1, option_error_report);
  EXPECT_EQ(0, option_letter);
  EXPECT_EQ('\0', *option_cursor);

  ArgumentVector second({"-a", "in.txt"});
  EXPECT_EQ("'a', end", scan(second, PROGRAM_OPTIONS));
  EXPECT_EQ(2, option_index);
  reset_option_scanner();
  EXPECT_EQ("'a', end", scan(second, PROGRAM_OPTIONS));
}

}  // namespace refmill
