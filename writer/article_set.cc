#include "writer/article_set.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "reader/text.h"
#include "writer/citation_key.h"

namespace refmill {

bool article_hashes_collide = false;

// Copies length bytes at text to out, white space trimmed at both ends and
// capitals made small.
template <std::size_t N>
static void copy_lowered(char (&out)[N], const char* text, std::size_t length) {
  while (length > 0 && is_white(*text)) ++text, --length;
  while (length > 0 && is_white(text[length - 1])) --length;
  copy_text(out, text, length);
  for (char* c = out; *c != '\0'; ++c) *c = ascii_lower(*c);
}

static void identify_doi(const char* doi, char (&out)[SLOT_WIDTH]) {
  copy_lowered(out, doi, std::strlen(doi));
  std::string_view text(out);
  for (std::string_view prefix :
       {"https://doi.org/", "http://doi.org/", "https://dx.doi.org/",
        "http://dx.doi.org/", "doi:"}) {
    if (text.starts_with(prefix)) {
      text.remove_prefix(prefix.size());
      break;
    }
  }
  while (!text.empty() && is_white(text[0])) text.remove_prefix(1);
  // A false match costs a record: what is no DOI matches nothing.
  if (!text.starts_with("10.") || text.find('/') == text.npos) text = {};
  std::memmove(out, text.data(), text.size());
  out[text.size()] = '\0';
}

// The key's surname and title word: the surname is letters only, so its
// end is the first digit, that of the year.
static void identify_name(const ArticleRecord& record,
                          char (&name)[CITATION_KEY_WIDTH + 1]) {
  name[0] = '\0';
  if (std::strlen(record.year) != 4 || !is_all_digits(record.year)) return;
  char key[CITATION_KEY_WIDTH];
  std::size_t length = make_base_key(record, key);
  std::size_t surname = 0;
  while (surname < length && !is_digit(key[surname])) ++surname;
  if (surname == 0 || surname + 4 >= length) return;
  std::memcpy(name, key, surname);
  name[surname] = '/';
  std::memcpy(name + surname + 1, key + surname + 4, length - surname - 4);
  name[length - 3] = '\0';
}

void identify_article(const ArticleRecord& record, ArticleIdentity& identity) {
  identify_doi(record.doi, identity.doi);
  copy_lowered(identity.year, record.year, std::strlen(record.year));
  copy_lowered(identity.volume, record.volume, std::strlen(record.volume));
  copy_lowered(identity.first_page, record.pages,
               std::strcspn(record.pages, "-"));
  identify_name(record, identity.name);
}

// An article packed: its DOI without "10.", year, volume, first page and
// name, then where it was seen. Each value is a number for the plain
// decimal ones (2 * value + 1, in 7-bit groups), else its length (2 *
// length) and its bytes; one form for each value, so that equal values are
// equal bytes.
constexpr std::size_t PACKED_SIZE = 1024;
static_assert(SLOT_WIDTH + 4 * NUMBER_WIDTH + CITATION_KEY_WIDTH + 40 <=
              PACKED_SIZE);

static unsigned char* put_varint(std::uint64_t value, unsigned char* out) {
  for (; value >= 0x80; value >>= 7) {
    *out++ = static_cast<unsigned char>(value | 0x80);
  }
  *out++ = static_cast<unsigned char>(value);
  return out;
}

static const unsigned char* get_varint(const unsigned char* in,
                                       std::uint64_t& value) {
  value = 0;
  for (unsigned shift = 0;; shift += 7) {
    value |= std::uint64_t{*in & 0x7Fu} << shift;
    if ((*in++ & 0x80) == 0) return in;
  }
}

static unsigned char* put_value(const char* text, unsigned char* out,
                                bool as_number) {
  std::size_t length = std::strlen(text);
  if (as_number && length > 0 && length <= 18 && text[0] != '0' &&
      is_all_digits(text)) {
    return put_varint(2 * std::strtoull(text, nullptr, 10) + 1, out);
  }
  out = put_varint(2 * length, out);
  std::memcpy(out, text, length);
  return out + length;
}

enum { DOI, YEAR, VOLUME, PAGE, NAME, VALUES };

// The packed values of an article, each with its length or number.
struct PackedArticle {
  std::string_view values[VALUES];
  const unsigned char* end;  // Past the values: where it was seen.
};

static PackedArticle unpack(const unsigned char* at) {
  PackedArticle article;
  for (auto& value : article.values) {
    std::uint64_t number;
    const unsigned char* start = at;
    at = get_varint(at, number);
    if ((number & 1) == 0) at += number / 2;
    value = {reinterpret_cast<const char*>(start),
             static_cast<std::size_t>(at - start)};
  }
  article.end = at;
  return article;
}

static std::size_t pack(const ArticleIdentity& identity, unsigned char* out) {
  unsigned char* at = put_value(identity.doi + (identity.doi[0] ? 3 : 0),
                                out, false);
  at = put_value(identity.year, at, true);
  at = put_value(identity.volume, at, true);
  at = put_value(identity.first_page, at, true);
  at = put_value(identity.name, at, false);
  return static_cast<std::size_t>(at - out);
}

static bool is_empty(std::string_view value) {
  return value.size() == 1 && value[0] == '\0';
}

// Equal, or one of them not known.
static bool agree(std::string_view a, std::string_view b) {
  return a == b || is_empty(a) || is_empty(b);
}

static bool is_same_packed(const PackedArticle& a, const PackedArticle& b) {
  if (!is_empty(a.values[DOI]) && !is_empty(b.values[DOI])) {
    return a.values[DOI] == b.values[DOI] && agree(a.values[YEAR], b.values[YEAR]) &&
           agree(a.values[VOLUME], b.values[VOLUME]) &&
           agree(a.values[PAGE], b.values[PAGE]);
  }
  for (int i = YEAR; i <= NAME; ++i) {
    if (is_empty(a.values[i]) || a.values[i] != b.values[i]) return false;
  }
  return true;
}

// Whether the article can be matched by its name: all four values known.
static bool has_whole_name(const PackedArticle& article) {
  for (int i = YEAR; i <= NAME; ++i) {
    if (is_empty(article.values[i])) return false;
  }
  return true;
}

bool is_same_article(const ArticleIdentity& a, const ArticleIdentity& b) {
  unsigned char packed_a[PACKED_SIZE];
  unsigned char packed_b[PACKED_SIZE];
  pack(a, packed_a);
  pack(b, packed_b);
  return is_same_packed(unpack(packed_a), unpack(packed_b));
}

// The two ways an article is looked up: by its DOI, and by its name with
// year, volume and page, which stand together in the packed form.
static std::uint64_t hash_bytes(std::string_view bytes, std::uint64_t seed) {
  if (article_hashes_collide) return 0;
  std::uint64_t state = seed ^ (bytes.size() * 0x9E3779B97F4A7C15u);
  for (unsigned char byte : bytes) {
    state = (state ^ byte) * 0x100000001B3u;
  }
  state ^= state >> 33;
  state *= 0xFF51AFD7ED558CCDu;
  return state ^ state >> 33;
}

static int lookup_hashes(const PackedArticle& article,
                         std::uint64_t (&hashes)[2]) {
  int count = 0;
  if (!is_empty(article.values[DOI])) {
    hashes[count++] = hash_bytes(article.values[DOI], 1);
  }
  if (has_whole_name(article)) {
    const char* start = article.values[YEAR].data();
    const char* end = article.values[NAME].data() + article.values[NAME].size();
    hashes[count++] =
        hash_bytes({start, static_cast<std::size_t>(end - start)}, 2);
  }
  return count;
}

// The articles packed one after the other on the heap, and a table of
// slots, open addressing with quadratic probes, each holding 1 + the offset
// of an article, one slot for each way it is looked up.
static constinit unsigned char* packed_bytes = nullptr;
static constinit std::size_t packed_size = 0;
static constinit std::size_t packed_capacity = 0;
static constinit std::uint32_t* slots = nullptr;
static constinit std::size_t slot_count = 0;
static constinit std::size_t slots_used = 0;

constexpr std::size_t FIRST_SLOT_COUNT = 1024;

// Calls visit(slot) for the slots on the path of hash, up to the first
// empty one, which it returns.
template <typename Visit>
static std::uint32_t* probe(std::uint64_t hash, Visit visit) {
  std::size_t mask = slot_count - 1;
  for (std::size_t index = hash & mask, step = 1;; index = (index + step++) & mask) {
    if (slots[index] == 0) return &slots[index];
    if (visit(slots[index])) return nullptr;
  }
}

static void insert_slots(std::uint32_t offset) {
  std::uint64_t hashes[2];
  int count = lookup_hashes(unpack(packed_bytes + offset), hashes);
  for (int i = 0; i < count; ++i) {
    *probe(hashes[i], [](std::uint32_t) { return false; }) = offset + 1;
    ++slots_used;
  }
}

// At most 70 % of the slots are taken, so a look-up probes a few slots.
static bool make_slot_room() {
  if ((slots_used + 2) * 10 <= slot_count * 7) return true;
  std::size_t count = slot_count == 0 ? FIRST_SLOT_COUNT : 2 * slot_count;
  auto* grown =
      static_cast<std::uint32_t*>(std::calloc(count, sizeof(std::uint32_t)));
  if (grown == nullptr) return false;
  std::free(slots);
  slots = grown;
  slot_count = count;
  slots_used = 0;
  for (std::size_t at = 0; at < packed_size;) {
    insert_slots(static_cast<std::uint32_t>(at));
    const unsigned char* end = unpack(packed_bytes + at).end;
    std::uint64_t ignored;
    end = get_varint(get_varint(end, ignored), ignored);
    at = static_cast<std::size_t>(end - packed_bytes);
  }
  return true;
}

bool find_article(const ArticleIdentity& identity, ArticleOrigin& origin,
                  bool& by_doi) {
  if (slot_count == 0) return false;
  unsigned char bytes[PACKED_SIZE];
  pack(identity, bytes);
  PackedArticle article = unpack(bytes);
  std::uint64_t hashes[2];
  int count = lookup_hashes(article, hashes);
  for (int i = 0; i < count; ++i) {
    const unsigned char* found = nullptr;
    probe(hashes[i], [&](std::uint32_t slot) {
      PackedArticle seen = unpack(packed_bytes + slot - 1);
      if (!is_same_packed(seen, article)) return false;
      found = seen.end;
      by_doi = !is_empty(seen.values[DOI]) && !is_empty(article.values[DOI]);
      return true;
    });
    if (found == nullptr) continue;
    std::uint64_t file;
    found = get_varint(found, file);
    get_varint(found, origin.line);
    origin.file = static_cast<std::uint32_t>(file);
    return true;
  }
  return false;
}

bool add_article(const ArticleIdentity& identity, ArticleOrigin origin) {
  unsigned char bytes[PACKED_SIZE];
  std::size_t size = pack(identity, bytes);
  std::uint64_t hashes[2];
  if (lookup_hashes(unpack(bytes), hashes) == 0) return true;
  size = static_cast<std::size_t>(
      put_varint(origin.line, put_varint(origin.file, bytes + size)) - bytes);
  // Offsets are 32-bit: 4 GiB of articles, some 80 million.
  if (packed_size + size >= UINT32_MAX) return false;
  if (packed_size + size > packed_capacity) {
    std::size_t capacity = packed_capacity == 0 ? 65536 : 2 * packed_capacity;
    void* grown = std::realloc(packed_bytes, capacity);
    if (grown == nullptr) return false;
    packed_bytes = static_cast<unsigned char*>(grown);
    packed_capacity = capacity;
  }
  if (!make_slot_room()) return false;
  std::memcpy(packed_bytes + packed_size, bytes, size);
  insert_slots(static_cast<std::uint32_t>(packed_size));
  packed_size += size;
  return true;
}

std::size_t article_set_bytes() {
  return packed_capacity + slot_count * sizeof *slots;
}

void reset_article_set() {
  std::free(packed_bytes);
  std::free(slots);
  packed_bytes = nullptr;
  slots = nullptr;
  packed_size = packed_capacity = slot_count = slots_used = 0;
}

}  // namespace refmill
