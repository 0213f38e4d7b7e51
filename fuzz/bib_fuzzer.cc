// Runs the .bib reader of -A, in process, over arbitrary bytes, and hands
// every entry to the set of articles as the program does. The sanitizers
// watch every buffer; the checks below watch what the reader promises: the
// entries come in the order of their lines, within the file, each counted
// one is found again in the set, and a second reading hands on the same.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/bib_reader.h"
#include "writer/article_set.h"
#include "writer/citation_key.h"

namespace {

std::vector<std::string> seen;
std::uint64_t last_line = 0;
std::uint64_t line_limit = 0;

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "bib_fuzzer: %s\n", what);
  std::abort();
}

void take_entry(const refmill::BibEntry& entry,
                const refmill::ArticleRecord& article) {
  check(entry.line >= last_line && entry.line <= line_limit,
        "entry lines out of order or beyond the file");
  last_line = entry.line;
  std::string text(entry.key, entry.key_length);
  if (entry.counted) {
    static refmill::ArticleIdentity identity;
    char key[refmill::CITATION_KEY_WIDTH];
    refmill::identify_article(
        article, {key, refmill::make_base_key(article, key)}, identity);
    refmill::ArticleMatch match;
    std::size_t bytes = refmill::article_set_bytes();
    refmill::find_or_add_article(identity, {1, entry.line}, match);
    // An article that takes room can be matched: it must be found again.
    check(refmill::find_or_add_article(identity, {1, 0}, match) ==
                  refmill::ArticleLookup::found ||
              refmill::article_set_bytes() == bytes,
          "an article added is not found again");
    text += '|';
    text += article.doi;
    text += '|';
    text += article.first_author;
    text += '|';
    text += article.title[0];
  }
  seen.push_back(text);
}

std::vector<std::string> read_all(const char* path) {
  seen.clear();
  last_line = 0;
  refmill::reset_article_set();
  refmill::read_bibliography(path, take_entry);
  return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static int fd = memfd_create("bib", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) return 0;
  line_limit = 1;
  for (std::size_t i = 0; i < size; ++i) line_limit += data[i] == '\n';
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  std::vector<std::string> first = read_all(path.c_str());
  check(read_all(path.c_str()) == first, "a second reading differs");
  return 0;
}
