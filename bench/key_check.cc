// refmill_key_check: makes the citation keys of an export as refmill -K
// does and holds them against an exact set of the keys written before: no
// key may come twice, and a suffix that the key set added where an exact
// set would not have is counted as unneeded (two base keys that the set's
// tags mistook for one).
//
// Usage: refmill_key_check EXPORT
//        refmill_key_check --distinct N
//
// The second form makes N records of its own whose base keys all differ, as
// nearly every base key of a real export does: then every suffix is
// unneeded, and past the set's room for base keys the keys end in a line
// number.
//
// Prints the unneeded suffixes so far after every 100,000 records, then
// the number of records, of distinct base keys, of keys with a suffix, of
// unneeded suffixes and of keys that end in a line number. Exits 1 when a
// key comes twice or the export cannot be read, 2 on a usage error.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "platform/console.h"
#include "platform/dos_text.h"
#include "reader/article_record.h"
#include "reader/line_reader.h"
#include "reader/record_reader.h"
#include "writer/citation_key.h"

namespace {

using namespace refmill;

// 60 KB: static, not on the stack.
ArticleRecord record;
// The key set of refmill -K.
std::uint32_t key_slots[KEY_SET_SLOTS];
KeySet key_set{key_slots, KEY_SET_SLOTS, 0};

// The suffix of number index, in the order in which keys take them.
std::string suffix_of(std::size_t index) {
  if (index == 0) return "";
  if (index <= 26) return std::string(1, static_cast<char>('a' + index - 1));
  index -= 27;
  return std::string{static_cast<char>('a' + index / 26),
                     static_cast<char>('a' + index % 26)};
}

// The number of the suffix that key adds to base, or SUFFIX_COUNT for a key
// that ends in a line number.
std::size_t suffix_index(const std::string& base, const std::string& key) {
  if (key.find('-') != std::string::npos) return SUFFIX_COUNT;
  std::string suffix = key.substr(base.size());
  for (std::size_t i = 0; i < SUFFIX_COUNT; ++i) {
    if (suffix_of(i) == suffix) return i;
  }
  return SUFFIX_COUNT + 1;
}

}  // namespace

// Makes record number index of the --distinct form: a surname and a title
// word of random letters, which repeat with a chance far below one in a
// million over a million records, and a year.
void make_distinct_record(std::uint64_t index, std::uint64_t& random) {
  clear_record(record);
  auto next_letters = [&](char* out, int count) {
    for (int i = 0; i < count; ++i) {
      random = random * 6364136223846793005u + 1442695040888963407u;
      out[i] = static_cast<char>('a' + (random >> 33) % 26);
    }
    out[count] = '\0';
  };
  char surname[16], word[16];
  next_letters(surname, 9);
  next_letters(word, 9);
  std::snprintf(record.first_author, sizeof record.first_author, "KL %s",
                surname);
  std::snprintf(record.year, sizeof record.year, "%04llu",
                static_cast<unsigned long long>(1950 + index % 70));
  std::snprintf(record.title[0], sizeof record.title[0], "On %s", word);
  record.first_line = index + 1;
}

int main(int argc, char** argv) {
  std::uint64_t distinct = 0;
  if (argc == 3 && std::string(argv[1]) == "--distinct") {
    distinct = std::strtoull(argv[2], nullptr, 10);
  } else if (argc != 2) {
    std::fprintf(stderr,
                 "usage: refmill_key_check EXPORT\n"
                 "       refmill_key_check --distinct N\n");
    return 2;
  }
  if (distinct == 0 && !open_text_input(input_stream, argv[1])) {
    std::fprintf(stderr, "refmill_key_check: cannot open %s\n", argv[1]);
    return 1;
  }
  ReaderOptions options;
  options.write_keys = true;
  const RecordReader reader = make_record_reader(options);
  std::unordered_set<std::string> keys;
  std::unordered_set<std::string> bases;
  std::uint64_t records = 0, suffixed = 0, unneeded = 0, line_keys = 0;
  std::uint64_t duplicates = 0;
  std::uint64_t random = 1;
  while (distinct != 0 ? records < distinct : !input_stream.at_end) {
    if (distinct != 0) {
      make_distinct_record(records, random);
    } else {
      bad_line = false;
      clear_record(record);
      read_record(reader, record);
      if (bad_line) continue;
    }
    char base_key[CITATION_KEY_WIDTH] = {};
    make_base_key(record, base_key);
    std::string base = base_key;
    assign_citation_key(key_set, record);
    std::string key = record.key;
    ++records;
    bases.insert(base);
    // What an exact set would have given: the first suffix no key took.
    std::size_t needed = 0;
    while (needed < SUFFIX_COUNT && keys.count(base + suffix_of(needed)) != 0) {
      ++needed;
    }
    std::size_t given = suffix_index(base, key);
    if (given > SUFFIX_COUNT) {
      std::printf("key %s does not extend its base key %s\n", key.c_str(),
                  base.c_str());
      ++duplicates;
    }
    if (given != 0) ++suffixed;
    if (given == SUFFIX_COUNT) ++line_keys;
    if (given > needed) ++unneeded;
    if (!keys.insert(key).second) {
      std::printf("key written twice: %s (record %llu)\n", key.c_str(),
                  static_cast<unsigned long long>(records));
      ++duplicates;
    }
    if (records % 100000 == 0) {
      std::printf("after %llu records: %llu unneeded suffixes\n",
                  static_cast<unsigned long long>(records),
                  static_cast<unsigned long long>(unneeded));
    }
  }
  if (input_stream.failed) {
    std::fprintf(stderr, "refmill_key_check: cannot read %s\n", argv[1]);
    return 1;
  }
  std::printf(
      "records: %llu\ndistinct base keys: %zu\nkeys with a suffix: %llu\n"
      "unneeded suffixes: %llu\nkeys ending in a line number: %llu\n"
      "keys written twice: %llu\n",
      static_cast<unsigned long long>(records), bases.size(),
      static_cast<unsigned long long>(suffixed),
      static_cast<unsigned long long>(unneeded),
      static_cast<unsigned long long>(line_keys),
      static_cast<unsigned long long>(duplicates));
  return duplicates == 0 ? 0 : 1;
}
