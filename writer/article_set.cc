#include "writer/article_set.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "reader/text.h"

namespace refmill {

bool article_hashes_collide = false;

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

// Packs text, white space trimmed at both ends and capitals made small: a
// plain decimal number (as_number) as 2 * number + 1 in 7-bit groups,
// anything else as 2 * length and its bytes. One form for each value, so
// that equal values are equal bytes.
static unsigned char* put_value(std::string_view text, unsigned char* out,
                                bool as_number) {
  text = trimmed(text);
  bool plain =
      as_number && !text.empty() && text.size() <= 18 && text[0] != '0';
  std::uint64_t number = 0;
  for (std::size_t i = 0; plain && i < text.size(); ++i) {
    plain = is_digit(text[i]);
    number = 10 * number + static_cast<unsigned char>(text[i] - '0');
  }
  if (plain) return put_varint(2 * number + 1, out);
  out = put_varint(2 * text.size(), out);
  for (char c : text) *out++ = ascii_lower(c);
  return out;
}

// The DOI in lower case, its prefix dropped; its length.
static std::size_t identify_doi(const char* doi, char (&out)[SLOT_WIDTH]) {
  std::size_t length = 0;
  for (; doi[length] != '\0'; ++length) out[length] = ascii_lower(doi[length]);
  std::string_view text = trimmed({out, length});
  for (std::string_view prefix :
       {"https://doi.org/", "http://doi.org/", "https://dx.doi.org/",
        "http://dx.doi.org/", "doi:"}) {
    if (text.starts_with("10.")) break;
    if (text.starts_with(prefix)) {
      text.remove_prefix(prefix.size());
      text = trimmed(text);
      break;
    }
  }
  // A false match costs a record: what is no DOI matches nothing.
  if (!text.starts_with("10.") || text.find('/') == text.npos) {
    text = {out, 0};
  }
  copy_text(out, text.data(), text.size());
  return text.size();
}

// The base key's surname and title word, joined by "/": the surname is
// letters only, so its end is the first digit, that of the year. Returns
// the length, 0 when a part is missing.
static std::size_t identify_name(const ArticleRecord& record,
                                 std::string_view key,
                                 char (&name)[CITATION_KEY_WIDTH]) {
  if (std::strlen(record.year) != 4 || !is_all_digits(record.year)) return 0;
  std::size_t surname = 0;
  while (surname < key.size() && !is_digit(key[surname])) ++surname;
  if (surname == 0 || surname + 4 >= key.size()) return 0;
  std::memcpy(name, key.data(), surname);
  name[surname] = '/';
  std::memcpy(name + surname + 1, key.data() + surname + 4,
              key.size() - surname - 4);
  return key.size() - 3;
}

void identify_article(const ArticleRecord& record, std::string_view base_key,
                      ArticleIdentity& identity) {
  std::size_t doi = identify_doi(record.doi, identity.doi);
  // Every DOI begins with "10.": it is not kept.
  std::size_t kept = doi > 0 ? doi - 3 : 0;
  unsigned char* at = put_varint(2 * kept, identity.packed);
  std::memcpy(at, identity.doi + doi - kept, kept);
  at = put_value(record.year, at + kept, true);
  at = put_value(record.volume, at, true);
  at = put_value({record.pages, std::strcspn(record.pages, "-")}, at, true);
  char name[CITATION_KEY_WIDTH];
  at = put_value({name, identify_name(record, base_key, name)}, at, false);
  identity.size = static_cast<std::size_t>(at - identity.packed);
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

static bool is_empty(std::string_view value) {
  return value.size() == 1 && value[0] == '\0';
}

// Equal, or one of them not known.
static bool agree(std::string_view a, std::string_view b) {
  return a == b || is_empty(a) || is_empty(b);
}

static bool is_same_packed(const PackedArticle& a, const PackedArticle& b) {
  if (!is_empty(a.values[DOI]) && !is_empty(b.values[DOI])) {
    return a.values[DOI] == b.values[DOI] &&
           agree(a.values[YEAR], b.values[YEAR]) &&
           agree(a.values[VOLUME], b.values[VOLUME]) &&
           agree(a.values[PAGE], b.values[PAGE]);
  }
  for (int i = YEAR; i <= NAME; ++i) {
    if (is_empty(a.values[i]) || a.values[i] != b.values[i]) return false;
  }
  return true;
}

bool is_same_article(const ArticleIdentity& a, const ArticleIdentity& b) {
  return is_same_packed(unpack(a.packed), unpack(b.packed));
}

// Which of year, volume and page an article has, a bit each.
static unsigned known_values(const PackedArticle& article) {
  unsigned known = 0;
  for (int i = YEAR; i <= PAGE; ++i) {
    if (!is_empty(article.values[i])) known |= 1u << (i - YEAR);
  }
  return known;
}

static bool is_whole(const PackedArticle& article) {
  return known_values(article) == 7;
}

static std::uint64_t hash_bytes(std::string_view bytes, std::uint64_t seed) {
  if (article_hashes_collide) return 0;
  std::uint64_t state = seed ^ (bytes.size() * 0x9E3779B97F4A7C15u);
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    state = mix_into(state, word);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  state = (state ^ tail) * 0xC2B2AE3D27D4EB4Fu;
  state ^= state >> 33;
  state *= 0xFF51AFD7ED558CCDu;
  return state ^ state >> 33;
}

// The ways an article is looked up, each a hash of its values. An article
// with a DOI has a group slot, one for all articles of that DOI; a member of
// a group of several (the same DOI given to articles that differ in year,
// volume or page) also has a slot for its DOI and the values of the three
// that it has, so that a record with all three finds its article without
// reading the others. Any article with its whole name has a name slot.
enum Way : std::uint64_t { GROUP = 1, NAMED, MEMBER };

static std::uint64_t name_hash(const PackedArticle& article) {
  const char* start = article.values[YEAR].data();
  const char* end = article.values[NAME].data() + article.values[NAME].size();
  return hash_bytes({start, static_cast<std::size_t>(end - start)}, NAMED);
}

// The hashes of the DOI, year, volume and page, each alone.
using ValueHashes = std::uint64_t[PAGE + 1];

static void hash_values(const PackedArticle& article, ValueHashes& hashes) {
  for (int i = DOI; i <= PAGE; ++i)
    hashes[i] = hash_bytes(article.values[i], i);
}

// The hash of the way, the DOI and the values that known names.
static std::uint64_t way_hash(const ValueHashes& hashes, std::uint64_t way,
                              unsigned known) {
  if (article_hashes_collide) return 0;
  std::uint64_t state = hashes[DOI] ^ way * 0x9E3779B97F4A7C15u;
  for (int i = YEAR; i <= PAGE; ++i) {
    if ((known >> (i - YEAR) & 1) == 0) continue;
    state = mix_into(state, hashes[i]);
  }
  state *= 0xFF51AFD7ED558CCDu;
  return state ^ state >> 33;
}

static std::uint64_t member_hash(const ValueHashes& hashes, unsigned known) {
  return way_hash(hashes, MEMBER + known, known);
}

// The sets of known values that members of groups have, a bit each: a
// whole record looks up its article under each.
static constinit unsigned member_patterns = 0;

// The articles packed one after the other on the heap, each followed by
// where it was seen and by how far back the article of its group before it
// stands (0: none); and a table of slots, open addressing with quadratic
// probes. A slot holds the high half of its hash, which places it (a larger
// table places a slot by what it holds) and spares reading the articles
// that only share its path, MANY on a group slot of several, and 1 + the
// offset of the article, the newest of a group.
static constinit unsigned char* packed_bytes = nullptr;
static constinit std::size_t packed_size = 0;
static constinit std::size_t packed_capacity = 0;
static constinit std::uint64_t* slots = nullptr;
static constinit std::size_t slot_count = 0;
static constinit std::size_t slots_used = 0;
static constinit std::size_t articles_added = 0;

constexpr std::uint64_t HIGH_HALF = 0xFFFFFFFF00000000u;
constexpr std::uint64_t MANY = std::uint64_t{1} << 31;
constexpr std::uint64_t OFFSET_BITS = MANY - 1;

static std::size_t offset_in(std::uint64_t slot) {
  return static_cast<std::size_t>(slot & OFFSET_BITS) - 1;
}

static std::uint64_t& first_slot(std::uint64_t hash) {
  return slots[static_cast<std::size_t>(hash >> 32) & (slot_count - 1)];
}

// Calls visit(slot) for the slots on the path of hash that hold its high
// half, up to the first empty slot, which it returns; or null when visit()
// returned true.
template <typename Visit>
static std::uint64_t* probe(std::uint64_t hash, Visit visit) {
  std::uint64_t* slot = &first_slot(hash);
  for (std::size_t step = 1; *slot != 0; ++step) {
    if (((*slot ^ hash) & HIGH_HALF) == 0 && visit(*slot)) return nullptr;
    slot = slots +
           ((static_cast<std::size_t>(slot - slots) + step) & (slot_count - 1));
  }
  return slot;
}

static void insert_slot(std::uint64_t hash, std::size_t offset) {
  *probe(hash, [](std::uint64_t) { return false; }) =
      (hash & HIGH_HALF) | (offset + 1);
  ++slots_used;
}

// At most 85 % of the slots are taken: the fingerprints in the slots keep
// the longer paths cheap, and the table takes 10 to 19 bytes a slot.
static bool make_slot_room() {
  if ((slots_used + 4) * 20 <= slot_count * 17) return true;
  std::size_t count = slot_count == 0 ? 1024 : 2 * slot_count;
  auto* grown =
      static_cast<std::uint64_t*>(std::calloc(count, sizeof(std::uint64_t)));
  if (grown == nullptr) return false;
  std::uint64_t* old = slots;
  std::size_t old_count = slot_count;
  slots = grown;
  slot_count = count;
  for (std::size_t i = 0; i < old_count; ++i) {
    if (old[i] != 0)
      *probe(old[i], [](std::uint64_t) { return false; }) = old[i];
  }
  std::free(old);
  return true;
}

// Whether the article at offset is the one looked up; sets match if so.
static bool matches(std::size_t offset, const PackedArticle& article,
                    ArticleMatch& match) {
  PackedArticle seen = unpack(packed_bytes + offset);
  if (!is_same_packed(seen, article)) return false;
  match.by_doi = !is_empty(seen.values[DOI]) && !is_empty(article.values[DOI]);
  std::uint64_t file;
  get_varint(get_varint(seen.end, file), match.origin.line);
  match.origin.file = static_cast<std::uint32_t>(file);
  return true;
}

// The article of the group before the one at offset, or SIZE_MAX.
static std::size_t member_before(std::size_t offset) {
  std::uint64_t number;
  const unsigned char* at = unpack(packed_bytes + offset).end;
  get_varint(get_varint(get_varint(at, number), number), number);
  return number == 0 ? SIZE_MAX : offset - static_cast<std::size_t>(number);
}

static bool find_in_path(std::uint64_t hash, const PackedArticle& article,
                         ArticleMatch& match) {
  return probe(hash, [&](std::uint64_t slot) {
           return matches(offset_in(slot), article, match);
         }) == nullptr;
}

// Finds the article among those of its group, whose slot is group: a
// whole one by the member slots, any other among all members.
static bool find_in_group(std::uint64_t group, const ValueHashes& hashes,
                          const PackedArticle& article, ArticleMatch& match) {
  std::size_t newest = offset_in(group);
  if ((group & MANY) == 0) return matches(newest, article, match);
  if (is_whole(article)) {
    for (unsigned known = 8; known-- > 0;) {
      if ((member_patterns >> known & 1) != 0 &&
          find_in_path(member_hash(hashes, known), article, match)) {
        return true;
      }
    }
    return false;
  }
  for (std::size_t at = newest; at != SIZE_MAX; at = member_before(at)) {
    if (matches(at, article, match)) return true;
  }
  return false;
}

static void index_member(std::size_t offset, const PackedArticle& member) {
  ValueHashes hashes;
  hash_values(member, hashes);
  unsigned known = known_values(member);
  member_patterns |= 1u << known;
  insert_slot(member_hash(hashes, known), offset);
}

// The bytes an article's place and link take at most.
constexpr std::size_t PLACE_SIZE = std::size_t{3} * 10;

static bool add_packed(const ArticleIdentity& identity, ArticleOrigin origin,
                       std::size_t link) {
  std::size_t size = identity.size + PLACE_SIZE;
  if (packed_size + size >= OFFSET_BITS) return false;
  if (packed_size + size > packed_capacity) {
    std::size_t capacity = packed_capacity == 0 ? 65536 : 2 * packed_capacity;
    void* grown = std::realloc(packed_bytes, capacity);
    if (grown == nullptr) return false;
    packed_bytes = static_cast<unsigned char*>(grown);
    packed_capacity = capacity;
  }
  unsigned char* at = packed_bytes + packed_size;
  std::memcpy(at, identity.packed, identity.size);
  at = put_varint(origin.file, at + identity.size);
  at = put_varint(link, put_varint(origin.line, at));
  packed_size = static_cast<std::size_t>(at - packed_bytes);
  ++articles_added;
  return true;
}

ArticleLookup find_or_add_article(const ArticleIdentity& identity,
                                  ArticleOrigin origin, ArticleMatch& match) {
  PackedArticle article = unpack(identity.packed);
  std::string_view doi = article.values[DOI];
  bool has_doi = !is_empty(doi);
  bool named = is_whole(article) && !is_empty(article.values[NAME]);
  // One that can never match takes no room.
  if (!has_doi && !named) return ArticleLookup::added;
  // Room first: the group slot found is then where it stays.
  if (!make_slot_room()) return ArticleLookup::out_of_memory;
  ValueHashes hashes;
  if (has_doi) hash_values(article, hashes);
  std::uint64_t group_hash = has_doi ? way_hash(hashes, GROUP, 0) : 0;
  std::uint64_t named_hash = named ? name_hash(article) : 0;
  // Both paths' first slots at once: in a large set they miss the cache.
  if (has_doi) __builtin_prefetch(&first_slot(group_hash));
  if (named) __builtin_prefetch(&first_slot(named_hash));
  std::uint64_t* group = nullptr;
  if (has_doi) {
    probe(group_hash, [&](std::uint64_t& slot) {
      if (unpack(packed_bytes + offset_in(slot)).values[DOI] != doi) {
        return false;
      }
      group = &slot;
      return true;
    });
  }
  if (group != nullptr && find_in_group(*group, hashes, article, match)) {
    return ArticleLookup::found;
  }
  if (named && find_in_path(named_hash, article, match)) {
    return ArticleLookup::found;
  }
  std::size_t offset = packed_size;
  std::size_t link = group != nullptr ? offset - offset_in(*group) : 0;
  if (!add_packed(identity, origin, link)) return ArticleLookup::out_of_memory;
  if (group == nullptr && has_doi) insert_slot(group_hash, offset);
  if (group != nullptr) {
    if ((*group & MANY) == 0) {
      std::size_t first = offset_in(*group);
      index_member(first, unpack(packed_bytes + first));
    }
    *group = (*group & HIGH_HALF) | MANY | (offset + 1);
    index_member(offset, article);
  }
  if (named) insert_slot(named_hash, offset);
  return ArticleLookup::added;
}

std::size_t article_count() { return articles_added; }

std::size_t article_set_bytes() {
  return packed_size + slot_count * sizeof *slots;
}

void reset_article_set() {
  std::free(packed_bytes);
  std::free(slots);
  packed_bytes = nullptr;
  slots = nullptr;
  packed_size = packed_capacity = slot_count = slots_used = 0;
  articles_added = 0;
  member_patterns = 0;
}

}  // namespace refmill
