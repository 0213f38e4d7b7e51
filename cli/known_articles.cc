/*
 * Remembers which articles have been seen, so that a repeated record can be left out.
 * load_bibliographies() passes take_entry() to the reader of each .bib file, and the keys and
 * articles it is handed go into the sets. is_known_article() then looks up a record and adds it in
 * one step. A duplicate's warning finds its file through settings.bibliography_names, so that list
 * must keep its order after loading.
 */
#include "cli/known_articles.h"

#include "cli/convert.h"
#include "cli/settings.h"
#include "platform/console.h"
#include "platform/system.h"
#include "reader/bib_reader.h"
#include "writer/article_set.h"
#include "writer/citation_key.h"

namespace refmill {

std::uint64_t duplicate_count = 0;

// The file number stored as an article's origin: 0 is the input, i + 1 is bibliography_names[i].
// An article from the second file carries 2 and is named from index 2 - 1.
static constinit std::uint32_t loading_file = 0;
// take_entry() returns nothing, so its failures stay in these flags until load_bibliographies()
// tests them after the file.
static constinit bool keys_full = false;
static constinit bool out_of_memory = false;
static constexpr char OUT_OF_MEMORY[] = "Out of memory for the articles seen";

static void take_entry(const BibEntry& entry, const ArticleRecord& article) {
  // A key past the key set's room could be made again: refused, not risked.
  if (settings.write_keys &&
      !reserve_citation_key(entry.key, entry.key_length)) {
    keys_full = true;
  }
  // The key is reserved even for an entry whose article is not noted.
  if (!entry.counted) return;
  static ArticleIdentity identity;
  char key[CITATION_KEY_WIDTH];
  identify_article(article, {key, make_base_key(article, key)}, identity);
  // An article repeated among the bibliographies is neither counted nor reported.
  ArticleMatch ignored;
  if (find_or_add_article(identity, {loading_file, entry.line}, ignored) ==
      ArticleLookup::out_of_memory) {
    out_of_memory = true;
  }
}

bool load_bibliographies() {
  for (int i = 0; i < settings.bibliography_count; ++i) {
    const char* name = settings.bibliography_names[i];
    loading_file = static_cast<std::uint32_t>(i + 1);
    BibResult result = read_bibliography(name, take_entry);
    if (result.status == BibStatus::cannot_open) {
      put_line({"Cannot open bibliography ", name});
      return false;
    }
    if (result.status == BibStatus::unbalanced) {
      put_place(name, result.line);
      put_line({": unbalanced braces in entry ", result.key});
      return false;
    }
    // A full key set outranks a full memory.
    if (keys_full || out_of_memory) {
      put_line({keys_full ? "Too many citation keys in the bibliographies"
                          : OUT_OF_MEMORY});
      return false;
    }
  }
  return true;
}

// Compares file identities instead of path strings, so two spellings of one path can match.
bool is_bibliography(const char* path) {
  FileIdentity file = identify_file(path);
  for (int i = 0; i < settings.bibliography_count; ++i) {
    if (is_same_file(file, identify_file(settings.bibliography_names[i]))) {
      return true;
    }
  }
  return false;
}

bool is_known_article(const ArticleRecord& record, std::string_view base_key) {
  static ArticleIdentity identity;
  identify_article(record, base_key, identity);
  ArticleMatch match;
  ArticleLookup lookup =
      find_or_add_article(identity, {0, record.first_line}, match);
  // The flag keeps this message to one per run, however many later records fail.
  if (lookup == ArticleLookup::out_of_memory && !out_of_memory) {
    // Written twice is better than stopped: the record stays.
    put_line({OUT_OF_MEMORY});
    out_of_memory = true;
  }
  if (lookup != ArticleLookup::found) return false;
  ++duplicate_count;
  if (!settings.warn) return true;
  put_place(settings.input_name, record.first_line);
  put_text(standard_output, ": duplicate of ");
  std::uint32_t file = match.origin.file;
  put_place(
      file == 0 ? settings.input_name : settings.bibliography_names[file - 1],
      match.origin.line);
  if (match.by_doi) {
    put_line({" (doi ", identity.doi, ")"});
  } else {
    put_line({" (first author, year, volume, page and title word)"});
  }
  return true;
}

// loading_file needs no reset, as load_bibliographies() sets it before each file.
void reset_known_articles() {
  reset_article_set();
  duplicate_count = 0;
  keys_full = false;
  out_of_memory = false;
}

}  // namespace refmill
