#include "writer/article_set.h"

#include <cstdlib>
#include <cstring>

#include "reader/text.h"
#include "writer/modern_words.h"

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

// Packs text trimmed and in lower case, equal values as equal bytes: a
// number (as_number, no leading zero) as 2 * number + 1, else 2 * length
// and the bytes.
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

static std::size_t identify_doi(const char* doi, char (&out)[SLOT_WIDTH]) {
  std::size_t length = 0;
  for (; doi[length] != '\0'; ++length) out[length] = ascii_lower(doi[length]);
  std::string_view text = trimmed({out, length});
  // The text is in lower case: only the prefixes in lower case match.
  if (!text.starts_with("10.")) {
    for (std::string_view prefix : DOI_PREFIXES) {
      if (text.starts_with(prefix)) {
        text = trimmed(text.substr(prefix.size()));
        break;
      }
    }
  }
  // A false match costs a record: what is no DOI matches nothing.
  if (!text.starts_with("10.") || text.find('/') == text.npos) {
    text.remove_suffix(text.size());
  }
  copy_text(out, text.data(), text.size());
  return text.size();
}

void identify_article(const ArticleRecord& record, std::string_view base_key,
                      ArticleIdentity& identity) {
  std::size_t doi = identify_doi(record.doi, identity.doi);
  // Every DOI begins with "10.", which is not kept.
  std::size_t kept = doi > 0 ? doi - 3 : 0;
  unsigned char* at = put_varint(2 * kept, identity.packed);
  std::memcpy(at, identity.doi + doi - kept, kept);
  at = put_value(record.year, at + kept, true);
  at = put_value(record.volume, at, true);
  at = put_value({record.pages, std::strcspn(record.pages, "-")}, at, true);
  // The key's surname (letters only, up to the year) and title word.
  std::size_t surname = 0;
  while (surname < base_key.size() && !is_digit(base_key[surname])) ++surname;
  char name[CITATION_KEY_WIDTH];
  std::size_t length = 0;
  if (std::strlen(record.year) == 4 && is_all_digits(record.year) &&
      surname > 0 && surname + 4 < base_key.size()) {
    std::memcpy(name, base_key.data(), surname);
    name[surname] = '/';
    length = base_key.size() - 3;
    std::memcpy(name + surname + 1, base_key.data() + surname + 4,
                length - surname - 1);
  }
  at = put_value({name, length}, at, false);
  identity.size = static_cast<std::size_t>(at - identity.packed);
}

enum { DOI, YEAR, VOLUME, PAGE, NAME, VALUES };

// An article's packed values, each with its length or number.
struct PackedArticle {
  std::string_view values[VALUES];
  const unsigned char* end;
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

static unsigned known_values(const PackedArticle& article) {
  unsigned known = 0;
  for (int i = YEAR; i <= PAGE; ++i) {
    if (!is_empty(article.values[i])) known |= 1u << (i - YEAR);
  }
  return known;
}

// By DOI, a value that either lacks is no difference; by name, none may lack.
static bool is_same_article(const PackedArticle& a, const PackedArticle& b) {
  bool by_name = is_empty(a.values[DOI]) || is_empty(b.values[DOI]);
  for (int i = YEAR; i <= (by_name ? NAME : PAGE); ++i) {
    if (is_empty(a.values[i]) || is_empty(b.values[i])) {
      if (by_name) return false;
    } else if (a.values[i] != b.values[i]) {
      return false;
    }
  }
  return by_name || a.values[DOI] == b.values[DOI];
}

static std::uint64_t hash_bytes(std::string_view bytes, std::uint64_t seed) {
  if (article_hashes_collide) return 0;
  std::uint64_t state = seed ^ (bytes.size() * 0x9E3779B97F4A7C15u);
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    state = mix_into(state, load_word(bytes.data() + i));
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  state = (state ^ tail) * 0xC2B2AE3D27D4EB4Fu;
  state ^= state >> 33;
  state *= 0xFF51AFD7ED558CCDu;
  return state ^ state >> 33;
}

// The ways to an article. Each DOI has a group slot, for its newest
// article. Once a DOI has several (differing in year, volume or page), each
// has a member slot too, by the DOI and the year, volume and page it has:
// a record with all three finds its article without reading the others. An
// article with all of year, volume, page and name has a name slot.
enum Way : std::uint64_t { GROUP = 1, NAMED, MEMBER };

// The member hash of article under the year, volume and page in known.
static std::uint64_t member_hash(std::uint64_t doi_hash,
                                 const PackedArticle& article, unsigned known) {
  if (article_hashes_collide) return 0;
  std::uint64_t state = doi_hash ^ MEMBER;
  for (int i = YEAR; i <= PAGE; ++i) {
    std::uint64_t number = 0;
    if ((known >> (i - YEAR) & 1) != 0) {
      const char* value = article.values[i].data();
      get_varint(reinterpret_cast<const unsigned char*>(value), number);
      if ((number & 1) == 0) number = hash_bytes(article.values[i], MEMBER);
    }
    state = mix_into(state, number);
  }
  return state;
}

// The sets of known values that members have, a bit each.
static constinit unsigned member_patterns = 0;

// The articles packed one after the other, and a table of slots (open
// addressing, quadratic probes). A slot holds the high half of its hash,
// which places it and spares reading articles that only share its path;
// MANY on a group slot of several; and 1 + its article's offset.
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

// Calls visit(slot) for the slots on hash's path that hold its high half
// up to the first empty one, which it returns; nullptr once visit() is true.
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

static void insert_slot(std::uint64_t hash, std::uint64_t slot) {
  *probe(hash, [](std::uint64_t) { return false; }) = slot;
}

// At most 85 % of the slots are taken: the high halves keep longer paths
// cheap.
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
    if (old[i] != 0) insert_slot(old[i], old[i]);
  }
  std::free(old);
  return true;
}

static void add_slot(std::uint64_t hash, std::size_t offset) {
  insert_slot(hash, (hash & HIGH_HALF) | (offset + 1));
  ++slots_used;
}

static bool matches(const PackedArticle& seen, const PackedArticle& article,
                    ArticleMatch& match) {
  if (!is_same_article(seen, article)) return false;
  match.by_doi = !is_empty(seen.values[DOI]) && !is_empty(article.values[DOI]);
  std::uint64_t back, file;
  get_varint(get_varint(get_varint(seen.end, back), file), match.origin.line);
  match.origin.file = static_cast<std::uint32_t>(file);
  return true;
}

static bool find_in_path(std::uint64_t hash, const PackedArticle& article,
                         ArticleMatch& match) {
  return probe(hash, [&](std::uint64_t slot) {
           return matches(unpack(packed_bytes + offset_in(slot)), article,
                          match);
         }) == nullptr;
}

// A whole article in a group of several by the member slots, any other
// among the group's, newest first.
static bool find_in_group(std::uint64_t group, std::uint64_t doi_hash,
                          const PackedArticle& article, ArticleMatch& match) {
  if ((group & MANY) != 0 && known_values(article) == 7) {
    for (unsigned known = 8; known-- > 0;) {
      if ((member_patterns >> known & 1) != 0 &&
          find_in_path(member_hash(doi_hash, article, known), article, match)) {
        return true;
      }
    }
    return false;
  }
  for (std::size_t at = offset_in(group);;) {
    PackedArticle seen = unpack(packed_bytes + at);
    if (matches(seen, article, match)) return true;
    std::uint64_t back;
    get_varint(seen.end, back);
    if (back == 0) return false;
    at -= static_cast<std::size_t>(back);
  }
}

static void add_member(std::size_t offset, std::uint64_t doi_hash) {
  PackedArticle member = unpack(packed_bytes + offset);
  unsigned known = known_values(member);
  member_patterns |= 1u << known;
  add_slot(member_hash(doi_hash, member, known), offset);
}

// Stores the article, then how far back the one before it of its DOI
// stands (0: none) and its origin.
static bool add_packed(const ArticleIdentity& identity, ArticleOrigin origin,
                       std::size_t back) {
  // Three varints of at most 10 bytes.
  std::size_t size = identity.size + 30;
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
  at = put_varint(back, at + identity.size);
  at = put_varint(origin.line, put_varint(origin.file, at));
  packed_size = static_cast<std::size_t>(at - packed_bytes);
  ++articles_added;
  return true;
}

ArticleLookup find_or_add_article(const ArticleIdentity& identity,
                                  ArticleOrigin origin, ArticleMatch& match) {
  PackedArticle article = unpack(identity.packed);
  std::string_view doi = article.values[DOI];
  bool has_doi = !is_empty(doi);
  bool named = known_values(article) == 7 && !is_empty(article.values[NAME]);
  if (!has_doi && !named) return ArticleLookup::added;
  // Room first, so that the group slot found stays where it is.
  if (!make_slot_room()) return ArticleLookup::out_of_memory;
  std::uint64_t group_hash = has_doi ? hash_bytes(doi, GROUP) : 0;
  const char* year = article.values[YEAR].data();
  std::string_view name = article.values[NAME];
  std::uint64_t named_hash =
      named ? hash_bytes({year, static_cast<std::size_t>(name.end() - year)},
                         NAMED)
            : 0;
  // Both paths at once: in a large set they miss the cache.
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
  if (group != nullptr && find_in_group(*group, group_hash, article, match)) {
    return ArticleLookup::found;
  }
  if (named && find_in_path(named_hash, article, match)) {
    return ArticleLookup::found;
  }
  std::size_t offset = packed_size;
  std::size_t back = group != nullptr ? offset - offset_in(*group) : 0;
  if (!add_packed(identity, origin, back)) return ArticleLookup::out_of_memory;
  if (group == nullptr && has_doi) add_slot(group_hash, offset);
  if (group != nullptr) {
    if ((*group & MANY) == 0) add_member(offset_in(*group), group_hash);
    *group = (*group & HIGH_HALF) | MANY | (offset + 1);
    add_member(offset, group_hash);
  }
  if (named) add_slot(named_hash, offset);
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
