#include "writer/journal_names.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/dos_text.h"
#include "reader/text.h"
#include "writer/journal_table.h"

namespace refmill {

static constexpr bool is_ascii_small(char c) { return c >= 'a' && c <= 'z'; }

static constexpr char ascii_upper(char c) {
  return is_ascii_small(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

// Letters and digits make words; bytes beyond ASCII are letters.
static constexpr bool is_word_byte(char c) {
  return is_ascii_alnum(c) || static_cast<unsigned char>(c) >= 0x80;
}

// Text gathered into a fixed buffer; what does not fit sets cut.
struct Gathered {
  char* text;
  std::size_t capacity;
  std::size_t length = 0;
  bool cut = false;
};

static void put(Gathered& out, std::string_view text) {
  if (out.length + text.size() > out.capacity) {
    out.cut = true;
    return;
  }
  std::memcpy(out.text + out.length, text.data(), text.size());
  out.length += text.size();
}

// Writes word with its letters from from on made small (1: title case).
static void put_lowered(Gathered& out, std::string_view word,
                        std::size_t from) {
  std::size_t start = out.length;
  put(out, word);
  for (std::size_t i = start + from; i < out.length; ++i) {
    out.text[i] = ascii_lower(out.text[i]);
  }
}

// Copies text in capitals, its white space runs made one space, none at
// either end; with dots_break, a dot counts as white space.
static void put_key(Gathered& out, std::string_view text, bool dots_break) {
  bool space = false;
  for (char c : text) {
    if (is_white(c) || (dots_break && c == '.')) {
      space = out.length != 0;
      continue;
    }
    if (space) put(out, " ");
    space = false;
    char upper = ascii_upper(c);
    put(out, {&upper, 1});
  }
}

template <typename Entry, std::size_t N>
static const Entry* find_entry(const Entry (&table)[N], std::string_view key) {
  const Entry* found = std::lower_bound(
      table, table + N, key,
      [](const Entry& entry, std::string_view k) { return entry.index < k; });
  return found != table + N && found->index == key ? found : nullptr;
}

template <std::size_t N>
static bool holds(const std::string_view (&table)[N], std::string_view key) {
  return std::binary_search(table, table + N, key);
}

// The rule for a word in no table: ISO 4 cuts after a consonant and the
// index keeps long words whole, so a word of at most 7 letters that ends in
// a consonant and not in an ending of whole words is taken as shortened. On
// the corpus's 437 distinct words of more than one letter, with no table, it
// was right for 337 (77 %); always shortened for 127, always whole for 310.
static bool looks_shortened(std::string_view word) {
  if (word.size() > 7 || std::strchr("AEIOUY", word.back()) != nullptr) {
    return false;
  }
  return std::none_of(
      std::begin(WHOLE_ENDINGS), std::end(WHOLE_ENDINGS),
      [word](std::string_view ending) { return word.ends_with(ending); });
}

// A last word cut short by the index's length limit: the start of a whole
// word of the table (POLIT RESE).
static bool is_cut_whole_word(std::string_view word) {
  const std::string_view* next =
      std::lower_bound(std::begin(WHOLE_WORDS), std::end(WHOLE_WORDS), word);
  return next != std::end(WHOLE_WORDS) && next->starts_with(word) &&
         *next != word;
}

static constinit char written_journal[SOURCE_WIDTH]{};
static constinit UnknownWord unknown_words[UNKNOWN_WORD_MAX]{};
static constinit std::size_t unknown_word_count = 0;

std::span<const UnknownWord> unknown_journal_words() {
  return {unknown_words, unknown_word_count};
}

enum class Written : unsigned char { whole, shortened, acronym };

// A one-letter word that names a section: the last after a word such as
// PHYS or SOC, or any after SERIES. J and Q never are.
static bool is_section_letter(std::string_view word, std::string_view previous,
                              bool last) {
  if (word.size() != 1 || word == "J" || word == "Q") return false;
  if (previous == "SERIES" || previous == "SER" || previous == "SECT") {
    return true;
  }
  return last && holds(SECTION_WORDS, previous);
}

// Writes one word of an index abbreviation; previous is the word before
// ("" for the first), last whether it ends the abbreviation.
static Written put_word(Gathered& out, std::string_view word,
                        std::string_view previous, bool last) {
  if (is_digit(word[0]) || is_section_letter(word, previous, last)) {
    put(out, word);
    return Written::whole;
  }
  if (!previous.empty() && holds(SMALL_WORDS, word)) {
    put_lowered(out, word, 0);
    return Written::whole;
  }
  if (const TitleWord* shortened = find_entry(SHORTENED_WORDS, word)) {
    if (!shortened->form.empty()) {
      put(out, shortened->form);
      return shortened->form.back() == '.' ? Written::shortened
                                           : Written::whole;
    }
    put_lowered(out, word, 1);
    put(out, ".");
    return Written::shortened;
  }
  if (const TitleWord* acronym = find_entry(ACRONYMS, word)) {
    put(out, acronym->form.empty() ? word : acronym->form);
    return Written::acronym;
  }
  if (word.size() == 1) {
    put(out, word);
    return Written::whole;
  }
  if (holds(WHOLE_WORDS, word)) {
    put_lowered(out, word, 1);
    return Written::whole;
  }
  std::size_t start = out.length;
  bool dotted = looks_shortened(word) || (last && is_cut_whole_word(word));
  put_lowered(out, word, 1);
  if (dotted) put(out, ".");
  if (unknown_word_count < UNKNOWN_WORD_MAX && !out.cut) {
    unknown_words[unknown_word_count++] = {
        word, {out.text + start, out.length - start}};
  }
  return dotted ? Written::shortened : Written::whole;
}

static std::string_view word_at(std::string_view index, std::size_t start) {
  std::size_t end = start;
  while (end < index.size() && is_word_byte(index[end])) ++end;
  return {index.data() + start, end - start};
}

// Whether the hyphen at index[at] starts a subtitle, written as a space:
// after a shortened word (PSYCHOL-GEN), an acronym (PS-POLIT) or a whole
// first word of more than one letter (PUBLIUS-J FEDERALISM); not before a
// participle (COMPUT-MEDIATED). Any other joins a compound (SOCIO-ECON).
static bool is_subtitle_hyphen(std::string_view index, std::size_t at,
                               Written before, bool first_word) {
  if (word_at(index, at + 1).ends_with("ED")) return false;
  return before != Written::whole ||
         (first_word && at > 1 && index.find(' ') > at);
}

// Writes index, capitals in words of one space, in the ISO 4 style.
static void put_iso4(Gathered& out, std::string_view index) {
  std::string_view previous;
  Written before = Written::whole;
  std::size_t i = 0;
  while (i < index.size()) {
    if (!is_word_byte(index[i])) {
      bool subtitle =
          index[i] == '-' && !previous.empty() &&
          is_subtitle_hyphen(index, i, before, previous.data() == index.data());
      put(out, subtitle ? " " : std::string_view(index.data() + i, 1));
      // A title in parentheses starts anew: (THE STATISTICIAN).
      if (index[i] == '(') previous = {};
      before = Written::whole;
      ++i;
      continue;
    }
    std::string_view word = word_at(index, i);
    i += word.size();
    before = put_word(out, word, previous, i == index.size());
    previous = word;
  }
}

// The forms made so far: an export names few journals, most of them many
// times. Filled up to 3/4; a journal or form too long for a slot is made
// every time.
constexpr std::size_t CACHE_SLOTS = 1024;
struct CachedJournal {
  char journal[48];
  char form[80];
  bool used;
  bool unchanged;  // The form is the journal itself.
  JournalStyle style;
};
static constinit CachedJournal cached_journals[CACHE_SLOTS]{};
static constinit std::size_t cached_journal_count = 0;

// The user's tables, each key and its form in one block of the heap; sorted
// by key, equal keys in the order of the lines.
struct UserEntry {
  std::string_view key, form;
  std::size_t order;
};
static constinit UserEntry* user_entries = nullptr;
static constinit std::size_t user_entry_count = 0, user_entry_capacity = 0;

// The longest line of a user table read whole; a longer one is a bad line.
constexpr std::size_t TABLE_LINE_MAX = 2 * SOURCE_WIDTH;

// False when the heap refuses.
static bool add_user_entry(std::string_view key, std::string_view form) {
  if (user_entry_count == user_entry_capacity) {
    std::size_t grown = user_entry_capacity * 2 + 64;
    void* moved = std::realloc(user_entries, grown * sizeof(UserEntry));
    if (moved == nullptr) return false;
    user_entries = static_cast<UserEntry*>(moved);
    user_entry_capacity = grown;
  }
  auto text = static_cast<char*>(std::malloc(key.size() + form.size()));
  if (text == nullptr) return false;
  std::memcpy(text, key.data(), key.size());
  std::memcpy(text + key.size(), form.data(), form.size());
  user_entries[user_entry_count] = {
      {text, key.size()}, {text + key.size(), form.size()}, user_entry_count};
  ++user_entry_count;
  return true;
}

// The index form that the word table gives for a written form: a word
// whose form it holds (Trans., Inf., R.) as its index word, the others in
// capitals without their dots.
static void put_table_index(Gathered& out, std::string_view form) {
  std::size_t i = 0;
  while (i < form.size()) {
    if (is_white(form[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < form.size() && !is_white(form[end]) && form[end] != '.') ++end;
    if (end < form.size() && form[end] == '.') ++end;
    std::string_view piece(form.data() + i, end - i);
    if (out.length != 0) put(out, " ");
    // The last: R. is ROY rather than R.
    auto found = std::find_if(
        std::rbegin(SHORTENED_WORDS), std::rend(SHORTENED_WORDS),
        [piece](const TitleWord& word) { return word.form == piece; });
    if (found != std::rend(SHORTENED_WORDS)) {
      put(out, found->index);
    } else {
      put_key(out, piece, true);
    }
    i = end;
  }
}

static bool is_all_capitals(std::string_view text) {
  return std::none_of(text.begin(), text.end(), is_ascii_small) &&
         std::any_of(text.begin(), text.end(), is_ascii_capital);
}

// Adds the keys of one line of a table; false when the heap refuses.
static bool add_table_line(std::string_view left, std::string_view right) {
  char key_text[TABLE_LINE_MAX * 2];
  Gathered key{key_text, sizeof key_text};
  if (is_all_capitals(left)) {
    put_key(key, left, false);
    return add_user_entry({key.text, key.length}, right);
  }
  put_key(key, right, true);
  if (!add_user_entry({key.text, key.length}, right)) return false;
  Gathered index{key_text + key.length, sizeof key_text - key.length};
  put_table_index(index, right);
  std::string_view table_key(index.text, index.length);
  return table_key == std::string_view(key.text, key.length) ||
         add_user_entry(table_key, right);
}

// The first separator at or after start outside double quotes, or size.
static std::size_t find_separator(std::string_view line, std::size_t start,
                                  char separator) {
  bool quoted = false;
  for (; start < line.size() && (quoted || line[start] != separator); ++start) {
    if (line[start] == '"') quoted = !quoted;
  }
  return start;
}

// The field of a line from start to the next separator, trimmed, and
// unquoted into unquoted ("" stands for a quote). Sets start past it.
static std::string_view next_field(std::string_view line, std::size_t& start,
                                   char separator, char* unquoted) {
  std::size_t end = find_separator(line, start, separator);
  std::string_view field = trimmed({line.data() + start, end - start});
  start = end + 1;
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') {
    return field;
  }
  std::size_t length = 0;
  for (std::size_t i = 1; i + 1 < field.size(); ++i) {
    unquoted[length++] = field[i];
    if (field[i] == '"' && field[i + 1] == '"') ++i;
  }
  return trimmed({unquoted, length});
}

static TableLoad::Kind read_table_line(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line.front() == '#') return TableLoad::loaded;
  char separator = '\0';  // "=" before ";" before ",".
  for (char candidate : {',', ';', '='}) {
    if (find_separator(line, 0, candidate) < line.size()) separator = candidate;
  }
  if (separator == '\0') return TableLoad::bad_line;
  static char left_text[TABLE_LINE_MAX], right_text[TABLE_LINE_MAX];
  std::size_t start = 0;
  std::string_view left = next_field(line, start, separator, left_text);
  std::string_view right =
      next_field(line, start, separator == '=' ? '\0' : separator, right_text);
  if (left.empty() || right.empty() || right.size() >= SOURCE_WIDTH) {
    return TableLoad::bad_line;
  }
  return add_table_line(left, right) ? TableLoad::loaded
                                     : TableLoad::cannot_open;
}

static void forget_cached_journals() {
  std::fill(std::begin(cached_journals), std::end(cached_journals),
            CachedJournal{});
  cached_journal_count = 0;
}

TableLoad load_journal_table(const char* path) {
  static constinit TextStream table_stream{};
  if (!open_text_input(table_stream, path)) return {TableLoad::cannot_open, 0};
  static char line[TABLE_LINE_MAX + 1];
  TableLoad result{TableLoad::loaded, 0};
  for (std::uint64_t number = 1; result.kind == TableLoad::loaded; ++number) {
    std::size_t length = read_text_line(table_stream, line, TABLE_LINE_MAX);
    if (length == 0 && table_stream.at_end) break;
    TableLoad::Kind kind = length == TABLE_LINE_MAX
                               ? TableLoad::bad_line
                               : read_table_line({line, length});
    result = {kind, kind == TableLoad::bad_line ? number : 0};
  }
  if (table_stream.failed) result = {TableLoad::cannot_open, 0};
  close_text(table_stream);
  forget_cached_journals();
  // Of equal keys the last, the later line, wins.
  std::sort(user_entries, user_entries + user_entry_count,
            [](const UserEntry& a, const UserEntry& b) {
              return a.key != b.key ? a.key < b.key : a.order < b.order;
            });
  return result;
}

static const char (&written(std::string_view form))[SOURCE_WIDTH] {
  copy_text(written_journal, form.data(), form.size());
  return written_journal;
}

// Apart from journal_form(), which nearly always finds its form kept.
[[gnu::noinline]] static const char (&make_journal_form(
    const char (&journal)[SOURCE_WIDTH], JournalStyle style))[SOURCE_WIDTH] {
  // Static: the unknown words point into it.
  static constinit char index_text[SOURCE_WIDTH]{};
  Gathered index{index_text, sizeof index_text - 1};
  put_key(index, journal, false);
  std::string_view key(index.text, index.length);
  const UserEntry* after = std::upper_bound(
      user_entries, user_entries + user_entry_count, key,
      [](std::string_view k, const UserEntry& entry) { return k < entry.key; });
  if (after != user_entries && after[-1].key == key) {
    return written(after[-1].form);
  }
  std::string_view exported(journal);
  if (style == JournalStyle::exported || key.empty() ||
      std::any_of(exported.begin(), exported.end(), is_ascii_small)) {
    return journal;
  }
  // The index marks a translated journal with a "+" (JETP LETT+).
  if (key.back() == '+') key = trimmed({key.data(), key.size() - 1});
  if (const WholeJournal* whole = find_entry(WHOLE_JOURNALS, key)) {
    return written(whole->form);
  }
  Gathered out{written_journal, sizeof written_journal - 1};
  put_iso4(out, key);
  if (out.cut) {
    unknown_word_count = 0;
    return journal;
  }
  written_journal[out.length] = '\0';
  return written_journal;
}

const char (&journal_form(const char (&journal)[SOURCE_WIDTH],
                          JournalStyle style))[SOURCE_WIDTH] {
  unknown_word_count = 0;
  if (user_entry_count == 0 && style == JournalStyle::exported) return journal;
  // The hash reads a word at a time, the bytes from the zero on masked off.
  static_assert(SOURCE_WIDTH % 8 == 0);
  std::uint64_t hash = 0;
  for (std::size_t i = 0; i < SOURCE_WIDTH; i += 8) {
    std::uint64_t word = load_word(journal + i);
    std::uint64_t zeros =
        (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
    if (zeros != 0) word &= ((zeros & -zeros) >> 7) - 1;
    hash = mix_into(hash, word);
    if (zeros != 0) break;
  }
  std::size_t slot = hash % CACHE_SLOTS;
  while (cached_journals[slot].used &&
         (cached_journals[slot].style != style ||
          std::strcmp(cached_journals[slot].journal, journal) != 0)) {
    slot = (slot + 1) % CACHE_SLOTS;
  }
  CachedJournal& cached = cached_journals[slot];
  if (cached.used && cached.unchanged) return journal;
  if (cached.used) {
    // A whole slot, zero and all: a copy of fixed size.
    std::memcpy(written_journal, cached.form, sizeof cached.form);
    return written_journal;
  }
  const char(&form)[SOURCE_WIDTH] = make_journal_form(journal, style);
  bool unchanged = &form == &journal;
  if (cached_journal_count < CACHE_SLOTS / 4 * 3 &&
      copy_text(cached.journal, journal) &&
      (unchanged || copy_text(cached.form, form))) {
    cached.used = true;
    cached.unchanged = unchanged;
    cached.style = style;
    ++cached_journal_count;
  }
  return form;
}

// The hashes of the journals named, open-addressed; 0 marks a free slot.
static constinit std::uint64_t named_journals[2 * NAMED_JOURNAL_MAX]{};
static constinit std::size_t named_journal_count = 0;

JournalNote note_named_journal(std::string_view journal) {
  if (named_journal_count > NAMED_JOURNAL_MAX) return JournalNote::silent;
  std::uint64_t hash = hash_text(journal) | 1;
  std::size_t slot = hash % (2 * NAMED_JOURNAL_MAX);
  while (named_journals[slot] != 0) {
    if (named_journals[slot] == hash) return JournalNote::again;
    slot = (slot + 1) % (2 * NAMED_JOURNAL_MAX);
  }
  if (named_journal_count++ == NAMED_JOURNAL_MAX) return JournalNote::set_full;
  named_journals[slot] = hash;
  return JournalNote::first;
}

void reset_journal_names() {
  for (std::size_t i = 0; i < user_entry_count; ++i) {
    std::free(const_cast<char*>(user_entries[i].key.data()));
  }
  std::free(user_entries);
  user_entries = nullptr;
  user_entry_count = user_entry_capacity = 0;
  std::fill(std::begin(named_journals), std::end(named_journals), 0);
  named_journal_count = 0;
  unknown_word_count = 0;
  forget_cached_journals();
}

}  // namespace refmill
