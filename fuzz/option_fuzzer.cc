// Runs the option scanner over arbitrary argument vectors and checks, call by
// call, what its header promises: the index stays within the vector and only
// moves forward, a result is an accepted letter, 0 or the end, an accepted
// letter's arguments lie in the vector, a rejection costs exactly one message
// line and an acceptance none, the scan ends, and the vector is left as it
// was.
//
// Input layout:
//   byte 0, bit 0  scan with the program's option string "f:o:PB?pkadt.,nKeuMw";
//                  else the first element below is the option string
//           bit 1  option_error_report 0 (no messages)
//   bytes 1 onwards: NUL-separated elements; the next one is element 0, the
//   program's name; at most MAX_ELEMENTS are used.
// Each element is a heap block of its own, exactly as long as its text, so
// that reading past an element's end is caught by the address sanitizer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "cli/option_scanner.h"
#include "platform/console.h"
#include "platform/dos_text.h"

namespace {

using namespace refmill;

constexpr char PROGRAM_OPTIONS[] = "f:o:PB?pkadt.,nKeuMw";
constexpr std::size_t MAX_ELEMENTS = 64;

[[noreturn]] void fail(const char* what, int call) {
  std::fprintf(stderr, "option_fuzzer: call %d: %s\n", call, what);
  std::abort();
}

void check(bool holds, const char* what, int call) {
  if (!holds) fail(what, call);
}

struct Text {
  std::unique_ptr<char[]> bytes;
  std::size_t length = 0;
};

Text make_text(const char* from, std::size_t length) {
  Text text;
  text.bytes = std::make_unique<char[]>(length + 1);
  std::memcpy(text.bytes.get(), from, length);
  text.bytes[length] = '\0';
  text.length = length;
  return text;
}

// Splits bytes at NULs; a trailing piece without its NUL counts as well.
std::vector<Text> split(const char* bytes, std::size_t size) {
  std::vector<Text> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= size && pieces.size() < MAX_ELEMENTS + 1; ++i) {
    if (i < size && bytes[i] != '\0') continue;
    if (i == size && start == size && !pieces.empty()) break;
    pieces.push_back(make_text(bytes + start, i - start));
    start = i + 1;
  }
  return pieces;
}

bool is_marker(char c) { return c == ':' || c == ';' || c == '!'; }

// The argument count of letter's first occurrence in options, or -1 when it
// is no letter there.
int arguments_of(const char* options, char letter) {
  if (letter == '\0' || is_marker(letter)) return -1;
  const char* entry = std::strchr(options, letter);
  if (entry == nullptr) return -1;
  switch (entry[1]) {
    case ':':
      return 1;
    case ';':
      return 2;
    case '!':
      return 3;
    default:
      return 0;
  }
}

// True when pointer is the start of an element or lies inside one (the rest
// of a group); never the program's name.
bool points_into_vector(const char* pointer, const std::vector<Text>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const char* start = args[i].bytes.get();
    if (pointer == start) return true;
    if (pointer > start && pointer < start + args[i].length) return true;
  }
  return false;
}

// Appends text as standard output stores it: each LF as CR LF.
void append_stored(std::vector<char>& out, const char* text,
                   std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '\n') out.push_back('\r');
    out.push_back(text[i]);
  }
}

void append_stored(std::vector<char>& out, const char* text) {
  append_stored(out, text, std::strlen(text));
}

// The message line for the rejected letter, which takes count arguments
// (-1: an illegal letter), as stored.
std::vector<char> expected_message(const Text& name, char letter, int count) {
  static constexpr const char* ENDINGS[] = {
      " requires an argument\n",
      " requires two arguments\n",
      " requires three arguments\n",
  };
  std::vector<char> out;
  append_stored(out, name.bytes.get(), name.length);
  append_stored(out, count < 0 ? ": illegal option -- " : ": option -");
  append_stored(out, &letter, 1);
  append_stored(out, count < 0 ? "\n" : ENDINGS[count - 1]);
  return out;
}

// An element that a scan stops at must be an operand: not "-x...", unless
// the element before it was "--" or the like, which ends the options and is
// consumed.
bool is_option_element(const char* element) {
  return element[0] == '-' && element[1] != '\0';
}

bool is_end_marker(const char* element) {
  return element[0] == '-' && (element[1] == '-' || element[1] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  bool program_options = (data[0] & 0x01) != 0;
  bool quiet = (data[0] & 0x02) != 0;
  std::vector<Text> pieces =
      split(reinterpret_cast<const char*>(data) + 1, size - 1);

  Text options;
  std::size_t first_element = 0;
  if (program_options) {
    options = make_text(PROGRAM_OPTIONS, sizeof PROGRAM_OPTIONS - 1);
  } else {
    if (pieces.empty()) return 0;
    // A letter 0xFF would read as the end of the options: option strings
    // hold none.
    Text& given = pieces[0];
    std::size_t kept = 0;
    for (std::size_t i = 0; i < given.length; ++i) {
      if (given.bytes[i] != OPTION_END) given.bytes[kept++] = given.bytes[i];
    }
    given.bytes[kept] = '\0';
    given.length = kept;
    options = std::move(given);
    first_element = 1;
  }
  std::vector<Text> args;
  for (std::size_t i = first_element; i < pieces.size(); ++i) {
    if (args.size() == MAX_ELEMENTS) break;
    args.push_back(std::move(pieces[i]));
  }
  if (args.empty()) args.push_back(make_text("refmill", 7));

  int argc = static_cast<int>(args.size());
  // Exactly argc + 1 entries with the closing null, as a program gets them.
  auto argv = std::make_unique<char*[]>(args.size() + 1);
  for (std::size_t i = 0; i < args.size(); ++i) argv[i] = args[i].bytes.get();
  argv[args.size()] = nullptr;
  std::vector<Text> before;
  before.reserve(args.size());
  for (const Text& arg : args) {
    before.push_back(make_text(arg.bytes.get(), arg.length));
  }

  reset_option_scanner();
  option_error_report = quiet ? 0 : 1;
  // Room for one message, stored with CR LF, however long the name is.
  std::vector<char> sink(2 * args[0].length + 64);

  // Every call uses up a letter or an element, so the scan ends within this.
  std::size_t letters = 0;
  for (const Text& arg : args) letters += arg.length;
  const int call_limit = static_cast<int>(letters) + argc + 1;

  int call = 0;
  int last_index = option_index;
  for (;; ++call) {
    check(call < call_limit, "the scan does not end", call);
    open_text_output_memory(standard_output, sink.data(), sink.size());
    char result = next_option(argc, argv.get(), options.bytes.get());
    check(flush_text(standard_output), "the message sink overflowed", call);
    std::size_t written = standard_output.memory_size;

    check(option_index >= 1 && option_index <= argc,
          "option_index outside the vector", call);
    check(option_index >= last_index, "option_index moved back", call);
    last_index = option_index;
    check(option_cursor != nullptr, "option_cursor is null", call);

    if (result == OPTION_END) {
      check(written == 0, "the end wrote a message", call);
      if (option_index < argc && is_option_element(argv[option_index])) {
        check(is_end_marker(argv[option_index - 1]),
              "the options ended before an option element", call);
      }
      break;
    }
    if (result == 0) {
      char letter = static_cast<char>(option_letter);
      int count = arguments_of(options.bytes.get(), letter);
      check(count != 0, "a letter without arguments was rejected", call);
      if (quiet) {
        check(written == 0, "a message while option_error_report is 0", call);
        continue;
      }
      std::vector<char> expected = expected_message(args[0], letter, count);
      check(written == expected.size() &&
                std::memcmp(sink.data(), expected.data(), written) == 0,
            "the message is not the one line expected", call);
      continue;
    }

    check(written == 0, "an accepted letter wrote a message", call);
    int count = arguments_of(options.bytes.get(), result);
    check(count >= 0, "a letter that the option string does not accept", call);
    check(static_cast<char>(option_letter) == result,
          "option_letter is not the letter returned", call);
    const char* taken[3] = {option_argument, option_argument_2,
                            option_argument_3};
    for (int i = 0; i < 3; ++i) {
      if (i < count) {
        check(taken[i] != nullptr, "an argument is missing", call);
        check(points_into_vector(taken[i], args),
              "an argument outside the vector", call);
      } else {
        check(taken[i] == nullptr, "a surplus argument is not null", call);
      }
    }
  }

  for (std::size_t i = 0; i < args.size(); ++i) {
    check(args[i].length == before[i].length &&
              std::memcmp(args[i].bytes.get(), before[i].bytes.get(),
                          args[i].length + 1) == 0,
          "the scanner wrote into the vector", call);
  }
  return 0;
}
