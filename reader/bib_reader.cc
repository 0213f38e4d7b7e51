#include "reader/bib_reader.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/dos_text.h"
#include "reader/text.h"

namespace refmill {

// The file is read a line at a time, a longer line in pieces.
constexpr std::size_t BIB_LINE_SIZE = 4096;

static constinit TextStream bib_stream;
static char bib_line[BIB_LINE_SIZE + 2];
static constinit std::size_t line_length = 0;
static constinit std::size_t line_at = 0;
static constinit bool line_ended = true;
static constinit std::uint64_t line_count = 0;

// The next byte, '\n' at each line's end, -1 at the file's end.
static int peek_byte() {
  if (line_at < line_length) {
    return static_cast<unsigned char>(bib_line[line_at]);
  }
  if (bib_stream.at_end) return -1;
  if (line_ended) ++line_count;
  line_length = read_text_line(bib_stream, bib_line, BIB_LINE_SIZE);
  line_at = 0;
  line_ended = line_length < BIB_LINE_SIZE;
  if (line_length == 0 && bib_stream.at_end) return -1;
  if (line_ended) bib_line[line_length++] = '\n';
  return static_cast<unsigned char>(bib_line[0]);
}

static int take_byte() {
  int c = peek_byte();
  if (c >= 0) ++line_at;
  return c;
}

static bool is_white_byte(int c) {
  return c >= 0 && is_white(static_cast<char>(c));
}

static int skip_white() {
  while (is_white_byte(peek_byte())) take_byte();
  return peek_byte();
}

static bool is_name_byte(int c) {
  return c > ' ' && std::strchr("\"#%'(),={}", c) == nullptr;
}

// A value read into text, cut to fit, each white space run one space; or,
// without text, passed over.
struct Value {
  char* text = nullptr;
  std::size_t capacity = 0;
  std::size_t length = 0;
  bool white = false;
};

static void add_byte(Value& value, int c) {
  if (value.text == nullptr) return;
  if (is_white_byte(c)) {
    value.white = value.length > 0;
    return;
  }
  if (value.white && value.length + 1 < value.capacity) {
    value.text[value.length++] = ' ';
  }
  value.white = false;
  if (value.length + 1 < value.capacity) {
    value.text[value.length++] = static_cast<char>(c);
  }
  value.text[value.length] = '\0';
}

// How a part of an entry ended: read, a syntax error, or the file's end.
enum class Parse { ok, syntax, open };

static Parse unexpected(int c) { return c < 0 ? Parse::open : Parse::syntax; }

// The @string macros by lower-case name, on the heap while a file is read:
// the slots, then values for half as many (a file holds a few hundred).
constexpr std::size_t MACRO_SLOTS = 4096;
constexpr std::size_t MACRO_VALUE_SIZE = 1024;
constexpr std::size_t NAME_SIZE = 64;
struct Macro {
  char name[NAME_SIZE];
  char* value;
};
static constinit Macro* macros = nullptr;
static constinit std::size_t macro_count = 0;

static Macro& macro_of(const char* name) {
  std::size_t slot = hash_text(name) % MACRO_SLOTS;
  while (macros[slot].value != nullptr &&
         std::strcmp(macros[slot].name, name) != 0) {
    slot = (slot + 1) % MACRO_SLOTS;
  }
  return macros[slot];
}

static void define_macro(const char* name, const char* value) {
  if (macros == nullptr) {
    macros = static_cast<Macro*>(std::calloc(
        1, MACRO_SLOTS * sizeof *macros + MACRO_SLOTS / 2 * MACRO_VALUE_SIZE));
    if (macros == nullptr) return;
  }
  Macro& macro = macro_of(name);
  if (macro.value == nullptr) {
    if (2 * macro_count >= MACRO_SLOTS) return;
    macro.value = reinterpret_cast<char*>(macros + MACRO_SLOTS) +
                  macro_count++ * MACRO_VALUE_SIZE;
    copy_text(macro.name, name);
  }
  std::strcpy(macro.value, value);
}

// "" for a macro not defined, as bibtex reads on.
static const char* macro_value(const char* name) {
  if (macros == nullptr) return "";
  const Macro& macro = macro_of(name);
  return macro.value != nullptr ? macro.value : "";
}

// Reads a name into out in lower case, cut to fit. Returns its length.
static std::size_t read_name(char (&out)[NAME_SIZE]) {
  std::size_t length = 0;
  while (is_name_byte(peek_byte())) {
    char c = ascii_lower(static_cast<char>(take_byte()));
    if (length + 1 < NAME_SIZE) out[length++] = c;
  }
  out[length] = '\0';
  return length;
}

// After the opening brace or quote: up to the closer at depth 0. A lone
// closing brace is an error to bibtex.
static Parse read_delimited(Value& value, int closer) {
  for (int depth = 0;;) {
    int c = take_byte();
    if (c < 0) return Parse::open;
    if (c == closer && depth == 0) return Parse::ok;
    if (c == '{') ++depth;
    if (c == '}' && depth-- == 0) return Parse::syntax;
    add_byte(value, c);
  }
}

// A value: its parts joined by "#".
static Parse read_value(Value& value) {
  if (value.text != nullptr) value.text[0] = '\0';
  for (;;) {
    int c = skip_white();
    if (c == '{' || c == '"') {
      take_byte();
      Parse parse = read_delimited(value, c == '{' ? '}' : '"');
      if (parse != Parse::ok) return parse;
    } else if (is_name_byte(c)) {
      char name[NAME_SIZE];
      read_name(name);
      const char* text = is_all_digits(name) ? name : macro_value(name);
      for (; *text != '\0'; ++text) add_byte(value, *text);
    } else {
      return unexpected(c);
    }
    c = skip_white();
    if (c != '#') return c < 0 ? Parse::open : Parse::ok;
    take_byte();
  }
}

static Parse expect_byte(int wanted) {
  int c = skip_white();
  if (c != wanted) return unexpected(c);
  take_byte();
  return Parse::ok;
}

static Parse read_string_entry(int closer) {
  char name[NAME_SIZE];
  skip_white();
  if (read_name(name) == 0) return Parse::syntax;
  static char text[MACRO_VALUE_SIZE];
  Value value{text, sizeof text};
  Parse parse = expect_byte('=');
  if (parse == Parse::ok) parse = read_value(value);
  if (parse != Parse::ok) return parse;
  define_macro(name, text);
  return expect_byte(closer);
}

enum { DOI, URL, YEAR, DATE, VOLUME, PAGES, AUTHOR, TITLE, FIELD_COUNT };
static constexpr std::string_view FIELD_NAMES[FIELD_COUNT] = {
    "doi", "url", "year", "date", "volume", "pages", "author", "title"};
constexpr std::size_t FIELD_SIZE = 2048;
static char field_texts[FIELD_COUNT][FIELD_SIZE];
static char key_text[CITATION_KEY_WIDTH];
static constinit ArticleRecord article{};

// The fields after the key, up to the closer.
static Parse read_fields(int closer) {
  for (int c = skip_white(); c != closer; c = skip_white()) {
    if (c != ',') return unexpected(c);
    take_byte();
    if (skip_white() == closer) break;
    char name[NAME_SIZE];
    if (read_name(name) == 0) return unexpected(peek_byte());
    Parse parse = expect_byte('=');
    if (parse != Parse::ok) return parse;
    Value value;
    for (int field = 0; field < FIELD_COUNT; ++field) {
      if (name == FIELD_NAMES[field]) {
        value = {field_texts[field], FIELD_SIZE};
      }
    }
    parse = read_value(value);
    if (parse != Parse::ok) return parse;
  }
  take_byte();
  return Parse::ok;
}

// Reads the key up to a comma, white space or the closer. Returns its
// length, 0 for one longer than any key -K makes.
static std::size_t read_key(int closer) {
  std::size_t length = 0;
  skip_white();
  for (int c = peek_byte();
       c >= 0 && c != ',' && c != closer && !is_white_byte(c);
       c = peek_byte()) {
    take_byte();
    if (length < sizeof key_text) key_text[length] = static_cast<char>(c);
    ++length;
  }
  if (length >= sizeof key_text) length = 0;
  key_text[length] = '\0';
  return length;
}

// The letters that a letter command stands for in a key.
static std::string_view command_letters(std::string_view name) {
  for (std::string_view letters : {"ss", "o", "O", "ae", "AE", "oe", "OE", "l",
                                   "L", "i", "j", "th", "TH"}) {
    if (name == letters) return name;
  }
  if (name == "aa" || name == "AA" || name == "dh" || name == "DH") {
    return {name.data(), 1};
  }
  return {};
}

// Writes the TeX at text to out (cap bytes, cut to fit) as plain text:
// braces, "$", accents and commands but the letters' dropped.
static void put_tex_as_text(std::string_view text, char* out, std::size_t cap) {
  std::size_t count = 0;
  auto put = [&](char c) {
    if (count + 1 < cap) out[count++] = c;
  };
  const char* end = text.data() + text.size();
  for (const char* at = text.data(); at < end; ++at) {
    char c = *at;
    if (c == '{' || c == '}' || c == '$') continue;
    if (c != '\\' || at + 1 == end) {
      put(c == '~' ? ' ' : c);
      continue;
    }
    ++at;
    if (!is_ascii_letter(*at)) {
      // Accents of one sign are dropped, escaped signs kept.
      if (std::strchr("\"'^`~=.", *at) == nullptr) put(*at);
      continue;
    }
    const char* name = at;
    while (at + 1 < end && is_ascii_letter(at[1])) ++at;
    for (char letter :
         command_letters({name, 1 + static_cast<std::size_t>(at - name)})) {
      put(letter);
    }
    // A command word takes the spaces after it.
    while (at + 1 < end && is_white(at[1])) ++at;
  }
  out[count] = '\0';
}

// At most three letters, each a capital or beyond ASCII, or ending in a dot.
static bool is_initials(std::string_view word) {
  std::size_t letters = 0;
  bool small = false;
  for (char c : word) {
    if (c == '.' || c == '-') continue;
    ++letters;
    small = small || !(is_ascii_capital(c) || (c & 0x80) != 0);
  }
  return letters <= 3 && (word.ends_with('.') || (!small && letters > 0));
}

// Takes the next word at brace depth 0 and its white space off text.
static std::string_view next_word(std::string_view& text) {
  text = trimmed(text);
  std::size_t end = 0;
  for (int depth = 0; end < text.size() && (depth != 0 || !is_white(text[end]));
       ++end) {
    if (text[end] == '{') ++depth;
    if (text[end] == '}') --depth;
  }
  std::string_view word(text.data(), end);
  text = trimmed({text.data() + end, text.size() - end});
  return word;
}

// The first letter, braces and commands passed over, is small: a von word.
static bool starts_small(std::string_view word) {
  char text[64];
  put_tex_as_text(word, text, sizeof text);
  for (const char* c = text; *c != '\0'; ++c) {
    if (is_ascii_letter(*c)) return !is_ascii_capital(*c);
  }
  return false;
}

// The surname of "First von Last": the words after the initials, as the
// export has it; after given names, the von part and the last word.
static std::string_view surname_of(std::string_view name) {
  std::string_view rest = name;
  std::string_view word = next_word(rest);
  bool initials = false;
  for (; !rest.empty() && is_initials(word); initials = true) {
    word = next_word(rest);
  }
  while (!initials && !rest.empty() && !starts_small(word)) {
    word = next_word(rest);
  }
  return trimmed({word.data(), static_cast<std::size_t>(
                                   name.data() + name.size() - word.data())});
}

static bool starts_with_and(std::string_view text) {
  return text.size() >= 4 && ascii_lower(text[0]) == 'a' &&
         ascii_lower(text[1]) == 'n' && ascii_lower(text[2]) == 'd' &&
         is_white(text[3]);
}

// The first author of names in the export's form: "A " and the surname for
// a person, a name in braces as it is.
static void put_first_author(std::string_view names) {
  std::string_view name = names;
  std::size_t comma = names.npos;
  int depth = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == '{') ++depth;
    if (names[i] == '}') --depth;
    if (depth != 0) continue;
    if (names[i] == ',' && comma == names.npos) comma = i;
    if (i > 0 && is_white(names[i - 1]) &&
        starts_with_and({names.data() + i, names.size() - i})) {
      name = {names.data(), i - 1};
      break;
    }
  }
  // A value never starts with white space: comma still indexes name.
  name = trimmed(name);
  char* out = article.first_author;
  std::string_view rest = name;
  std::string_view word = next_word(rest);
  if (word.size() >= 2 && word.front() == '{' && word.back() == '}' &&
      rest.empty()) {
    put_tex_as_text(name, out, FIRST_AUTHOR_SPAN);
    return;
  }
  out[0] = 'A';
  out[1] = ' ';
  // "von Last, First", unless initials come first: "First Last" names
  // joined by commas, as refmill writes them without -,.
  if (comma < name.size()) {
    std::string_view before(name.data(), comma);
    std::string_view words = before;
    if (comma > 0 && !is_initials(next_word(words))) {
      // "von Last, Jr, First": the export has "CS Bullock Iii".
      std::size_t second = name.find(',', comma + 1);
      if (second != name.npos) before = {name.data(), second};
      char surname[FIRST_AUTHOR_SPAN];
      std::size_t size = 0;
      for (char c : before) {
        if (c != ',' && size + 1 < sizeof surname) surname[size++] = c;
      }
      put_tex_as_text({surname, size}, out + 2, FIRST_AUTHOR_SPAN - 2);
      return;
    }
    name = before;
  }
  put_tex_as_text(surname_of(name), out + 2, FIRST_AUTHOR_SPAN - 2);
}

static int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  char small = ascii_lower(c);
  return small >= 'a' && small <= 'f' ? small - 'a' + 10 : -1;
}

template <std::size_t N>
static void put_field_text(char (&out)[N], int field) {
  put_tex_as_text(field_texts[field], out, N);
}

static void fill_article() {
  const char* doi = field_texts[DOI];
  if (doi[0] == '\0') {
    const char* resolver = std::strstr(field_texts[URL], "doi.org/");
    doi = resolver != nullptr ? resolver + 8 : "";
  }
  // -M percent-encodes a DOI in a link where TeX would read commands.
  bool link = doi != field_texts[DOI];
  std::size_t length = 0;
  for (; *doi != '\0' && length + 1 < sizeof article.doi; ++doi) {
    if (link && doi[0] == '%' && hex_value(doi[1]) >= 0 &&
        hex_value(doi[2]) >= 0) {
      article.doi[length++] =
          static_cast<char>(hex_value(doi[1]) * 16 + hex_value(doi[2]));
      doi += 2;
    } else if (*doi != '{' && *doi != '}' && *doi != '\\') {
      article.doi[length++] = *doi;
    }
  }
  article.doi[length] = '\0';
  put_field_text(article.year, YEAR);
  if (article.year[0] == '\0') {
    copy_text(article.year, field_texts[DATE], 4);
    if (!is_all_digits(article.year)) article.year[0] = '\0';
  }
  put_field_text(article.volume, VOLUME);
  put_field_text(article.pages, PAGES);
  put_field_text(article.title[0], TITLE);
  article.title[1][0] = '\0';
  put_first_author(field_texts[AUTHOR]);
}

// The @comment being read and its opener.
static constinit int comment_depth = 0;
static constinit int comment_opener = 0;

static Parse read_entry(BibEntry& entry) {
  take_byte();
  char type[NAME_SIZE];
  skip_white();
  read_name(type);
  int opener = skip_white();
  if (opener != '{' && opener != '(') return Parse::syntax;
  take_byte();
  int closer = opener == '{' ? int{'}'} : int{')'};
  std::string_view kind(type);
  if (kind == "preamble") {
    Value ignored;
    Parse parse = read_value(ignored);
    return parse != Parse::ok ? parse : expect_byte(closer);
  }
  if (kind == "string") return read_string_entry(closer);
  if (kind == "comment") {
    if (comment_depth == 0) comment_opener = opener;
    if (opener == comment_opener) ++comment_depth;
    return Parse::ok;
  }
  entry.key_length = read_key(closer);
  entry.key = key_text;
  for (auto& text : field_texts) text[0] = '\0';
  return read_fields(closer);
}

BibResult read_bibliography(const char* path, BibEntryHandler handler) {
  BibResult result{BibStatus::ok, 0, {}};
  if (!open_text_input(bib_stream, path)) {
    result.status = BibStatus::cannot_open;
    return result;
  }
  line_length = line_at = 0;
  line_ended = true;
  line_count = 0;
  comment_depth = comment_opener = 0;
  bool after_percent = false;
  for (int c = peek_byte(); c >= 0; c = peek_byte()) {
    if (c != '@') {
      take_byte();
      if (c == '%') after_percent = true;
      if (c == '\n') after_percent = false;
      if (comment_depth > 0 && c == comment_opener) ++comment_depth;
      if (comment_depth > 0 && c == (comment_opener == '{' ? '}' : ')')) {
        --comment_depth;
      }
      continue;
    }
    BibEntry entry{nullptr, 0, line_count,
                   !after_percent && comment_depth == 0};
    Parse parse = read_entry(entry);
    if (parse == Parse::open) {
      result = {BibStatus::unbalanced, entry.line, {}};
      if (entry.key != nullptr) copy_text(result.key, key_text);
      break;
    }
    // bibtex reads @comment's text as between entries, and so sees what
    // biber does not.
    if (entry.key == nullptr) continue;
    if (parse == Parse::syntax) entry.counted = false;
    if (entry.counted) fill_article();
    handler(entry, article);
    after_percent = false;
  }
  if (bib_stream.failed) result.status = BibStatus::cannot_open;
  close_text(bib_stream);
  std::free(macros);
  macros = nullptr;
  macro_count = 0;
  return result;
}

}  // namespace refmill
