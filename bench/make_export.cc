// refmill_make_export: writes a large, varied CCoD export for benchmarks.
//
// Usage: refmill_make_export [-s SEED] MEGABYTES OUTPUT [EXPORT...]
//
// The records come from the example exports (examples/sample.ccod and
// examples/medium.ccod unless others are named). Each record of the output
// is one of them, taken in a shuffled order, with its volume, pages and year
// renumbered (Source and Page(s) alike), its author list thinned out or
// reordered and its abstract cut short or lengthened with lines of another
// abstract. The layout stays the export's own: tags in columns 2 to 10,
// values from column 12, continuation lines after 11 spaces, lines of at
// most 70 columns, CR LF line ends, one empty line after each record, and
// the two header lines with the number of records.
//
// The output has at most MEGABYTES * 1,000,000 bytes and is the same, byte
// for byte, for the same seed and examples on every machine: the random
// numbers come from our own generator, not from <random>, whose
// distributions differ between standard libraries.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static constexpr char HEADER_TITLE[] =
    "CCoD search export (ASCII, Full, Full + Abstract)\r\n";
static constexpr char RECORDS_TAG[] = " Records   ";
static constexpr std::size_t VALUE_COLUMN = 11;
static constexpr std::size_t LINE_WIDTH = 70;
static constexpr std::size_t MAX_ABSTRACT_LINES = 100;
static constexpr std::uint64_t DEFAULT_SEED = 1;

// splitmix64: small, fast and fully determined by its seed.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number in [0, bound); bound > 0. The modulo bias is far below what
  // test data could show.
  std::uint64_t below(std::uint64_t bound) { return next() % bound; }
  // A number in [low, high].
  long between(long low, long high) {
    return low +
           static_cast<long>(below(static_cast<std::uint64_t>(high - low + 1)));
  }
  bool chance(unsigned percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

// One field: the first 11 columns of its tagged line, then the value of
// that line and of each continuation line.
struct Field {
  std::string tag;
  std::vector<std::string> values;
};

using Record = std::vector<Field>;

static bool starts_with(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

static bool is_continuation(const std::string& line) {
  return line.size() >= VALUE_COLUMN &&
         line.find_first_not_of(' ') >= VALUE_COLUMN;
}

static std::string value_of(const std::string& line) {
  return line.size() > VALUE_COLUMN ? line.substr(VALUE_COLUMN) : "";
}

// Reads the records of one export: the blocks of lines between empty lines
// that hold an "Author" line. The header block holds none and drops out.
static bool read_export(const char* path, std::vector<Record>& records) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::string text;
  char chunk[65536];
  std::size_t count;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    text.append(chunk, count);
  }
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return false;

  Record record;
  bool has_author = false;
  auto finish_block = [&] {
    if (has_author) records.push_back(record);
    record.clear();
    has_author = false;
  };
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      finish_block();
    } else if (is_continuation(line) && !record.empty()) {
      record.back().values.push_back(value_of(line));
    } else {
      Field field;
      field.tag = line.substr(0, VALUE_COLUMN);
      field.tag.resize(VALUE_COLUMN, ' ');
      field.values.push_back(value_of(line));
      if (starts_with(field.tag, " Author ")) has_author = true;
      record.push_back(field);
    }
  }
  finish_block();
  return true;
}

static Field* find_field(Record& record, const char* tag) {
  for (Field& field : record) {
    if (starts_with(field.tag, tag)) return &field;
  }
  return nullptr;
}

// Adds shift to the number of digits at text[begin, end).
static void shift_number(std::string& text, std::size_t begin, std::size_t end,
                         long shift) {
  long value =
      std::strtol(text.substr(begin, end - begin).c_str(), nullptr, 10);
  text.replace(begin, end - begin, std::to_string(value + shift));
}

// The position after the run of digits that starts at begin.
static std::size_t digits_end(const std::string& text, std::size_t begin) {
  while (begin < text.size() && is_digit(text[begin])) ++begin;
  return begin;
}

// Where the numbers of a Source line stand: "VOLUME:PAGE" and the year
// before the closing parenthesis. npos where a part is missing.
struct SourceNumbers {
  std::size_t volume = std::string::npos;
  std::size_t page = std::string::npos;
  std::size_t year = std::string::npos;
};

static SourceNumbers find_source_numbers(const std::string& line) {
  SourceNumbers at;
  // A journal name may hold a colon of its own; the volume's has digits
  // right before it.
  for (std::size_t colon = line.find(':'); colon != std::string::npos;
       colon = line.find(':', colon + 1)) {
    if (colon == 0 || !is_digit(line[colon - 1])) continue;
    std::size_t begin = colon;
    while (begin > 0 && is_digit(line[begin - 1])) --begin;
    if (begin != 0 && line[begin - 1] != ' ') continue;
    at.volume = begin;
    if (colon + 1 < line.size() && is_digit(line[colon + 1])) {
      at.page = colon + 1;
    }
    break;
  }
  std::size_t close = line.rfind(')');
  if (close != std::string::npos && close >= 4 &&
      digits_end(line, close - 4) == close &&
      (close == 4 || !is_digit(line[close - 5]))) {
    at.year = close - 4;
  }
  return at;
}

// Gives the record a new volume, new page numbers and a new year, the same
// in Source and in Page(s): every page number moves by one shift, so a
// Source page that equals the first page of Page(s) stays equal to it.
static void renumber(Record& record, Random& random) {
  Field* source = find_field(record, " Source ");
  if (source == nullptr) return;
  Field* pages = find_field(record, " Page(s) ");

  long lowest_page = -1;
  auto note_page = [&](long page) {
    if (lowest_page < 0 || page < lowest_page) lowest_page = page;
  };
  for (const std::string& line : source->values) {
    SourceNumbers at = find_source_numbers(line);
    if (at.page != std::string::npos) {
      note_page(std::strtol(line.c_str() + at.page, nullptr, 10));
    }
  }
  if (pages != nullptr) {
    for (const std::string& line : pages->values) {
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (is_digit(line[i]) && (i == 0 || !is_digit(line[i - 1]))) {
          note_page(std::strtol(line.c_str() + i, nullptr, 10));
        }
      }
    }
  }
  long page_shift =
      lowest_page > 0 ? random.between(1, 20000) - lowest_page : 0;
  long volume = random.between(1, 400);
  long year_shift = random.between(-20, 12);

  for (std::string& line : source->values) {
    SourceNumbers at = find_source_numbers(line);
    // Right to left, so that each edit leaves the earlier positions valid.
    if (at.year != std::string::npos) {
      long year = std::strtol(line.c_str() + at.year, nullptr, 10);
      long shift = year + year_shift < 1950 || year + year_shift > 2030
                       ? -year_shift
                       : year_shift;
      shift_number(line, at.year, at.year + 4, shift);
    }
    if (at.page != std::string::npos) {
      shift_number(line, at.page, digits_end(line, at.page), page_shift);
    }
    if (at.volume != std::string::npos) {
      std::size_t end = digits_end(line, at.volume);
      line.replace(at.volume, end - at.volume, std::to_string(volume));
    }
  }
  if (pages == nullptr || page_shift == 0) return;
  for (std::string& line : pages->values) {
    std::string renumbered;
    for (std::size_t i = 0; i < line.size();) {
      std::size_t end = digits_end(line, i);
      if (end == i) {
        renumbered += line[i++];
        continue;
      }
      renumbered += std::to_string(
          std::strtol(line.substr(i, end - i).c_str(), nullptr, 10) +
          page_shift);
      i = end;
    }
    line = renumbered;
  }
}

// Lays the names out as an author field does: ", " between them, a new
// line after the comma where the next name would pass column 70.
static std::vector<std::string> wrap_names(
    const std::vector<std::string>& names) {
  constexpr std::size_t WIDTH = LINE_WIDTH - VALUE_COLUMN;
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string piece = names[i] + (i + 1 < names.size() ? "," : "");
    std::string& line = lines.back();
    if (line.empty()) {
      line = piece;
    } else if (line.size() + 1 + piece.size() <= WIDTH) {
      line += " " + piece;
    } else {
      lines.push_back(piece);
    }
  }
  return lines;
}

// Drops some co-authors (never all) and now and then reorders the rest.
static void vary_authors(Record& record, Random& random) {
  Field* authors = find_field(record, " Author ");
  if (authors == nullptr || authors->values.front().empty()) return;
  std::string joined;
  for (const std::string& value : authors->values) {
    if (!joined.empty()) joined += ' ';
    joined += value.substr(0, value.find_last_not_of(' ') + 1);
  }
  std::vector<std::string> names;
  for (std::size_t start = 0; start < joined.size();) {
    std::size_t comma = joined.find(", ", start);
    if (comma == std::string::npos) comma = joined.size();
    names.push_back(joined.substr(start, comma - start));
    start = comma + 2;
  }
  if (names.size() < 2) return;
  std::vector<std::string> kept;
  for (const std::string& name : names) {
    if (!random.chance(20)) kept.push_back(name);
  }
  if (kept.empty()) kept.push_back(names[random.below(names.size())]);
  if (random.chance(35)) {
    for (std::size_t i = kept.size() - 1; i > 0; --i) {
      std::swap(kept[i], kept[random.below(i + 1)]);
    }
  }
  authors->values = wrap_names(kept);
}

// Cuts the abstract to a random number of lines or lengthens it with lines
// of a donor's abstract. A tagged line with an empty value stays as it is.
static void vary_abstract(Record& record, const Record& donor, Random& random) {
  Field* abstract = find_field(record, " Abstract ");
  if (abstract == nullptr) return;
  std::size_t first = abstract->values.front().empty() ? 1 : 0;
  std::size_t length = abstract->values.size() - first;
  if (length == 0) return;
  std::size_t wanted = static_cast<std::size_t>(
      random.between(1, static_cast<long>(length + length / 2 + 1)));
  if (wanted > MAX_ABSTRACT_LINES) wanted = MAX_ABSTRACT_LINES;
  abstract->values.resize(first + (wanted < length ? wanted : length));
  const Field* extra = nullptr;
  for (const Field& field : donor) {
    if (starts_with(field.tag, " Abstract ")) extra = &field;
  }
  if (extra == nullptr) return;
  for (std::size_t i = 0; abstract->values.size() < first + wanted; ++i) {
    const std::string& line = extra->values[i % extra->values.size()];
    if (!line.empty()) abstract->values.push_back(line);
    if (i > 4 * MAX_ABSTRACT_LINES) break;
  }
}

static void append_record(std::string& out, const Record& record) {
  for (const Field& field : record) {
    for (std::size_t i = 0; i < field.values.size(); ++i) {
      out += i == 0 ? field.tag : std::string(VALUE_COLUMN, ' ');
      out += field.values[i];
      out += "\r\n";
    }
  }
  out += "\r\n";
}

// Makes the records of the output one after another, the same sequence for
// the same seed.
class RecordMaker {
 public:
  RecordMaker(const std::vector<Record>& pool, std::uint64_t seed)
      : pool_(pool), random_(seed), order_(pool.size()) {
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    next_ = order_.size();
  }

  // The next record's text, CR LF line ends and its empty line included.
  const std::string& next() {
    if (next_ == order_.size()) {
      for (std::size_t i = order_.size() - 1; i > 0; --i) {
        std::swap(order_[i], order_[random_.below(i + 1)]);
      }
      next_ = 0;
    }
    Record record = pool_[order_[next_++]];
    renumber(record, random_);
    vary_authors(record, random_);
    vary_abstract(record, pool_[random_.below(pool_.size())], random_);
    text_.clear();
    append_record(text_, record);
    return text_;
  }

 private:
  const std::vector<Record>& pool_;
  Random random_;
  std::vector<std::size_t> order_;
  std::size_t next_;
  std::string text_;
};

static std::string header(std::uint64_t record_count) {
  return std::string(HEADER_TITLE) + RECORDS_TAG +
         std::to_string(record_count) + "\r\n\r\n";
}

[[noreturn]] static void usage() {
  std::fputs(
      "usage: refmill_make_export [-s SEED] MEGABYTES OUTPUT [EXPORT...]\n",
      stderr);
  std::exit(2);
}

int main(int argc, char** argv) {
  std::uint64_t seed = DEFAULT_SEED;
  int arg = 1;
  if (arg + 1 < argc && std::strcmp(argv[arg], "-s") == 0) {
    seed = std::strtoull(argv[arg + 1], nullptr, 10);
    arg += 2;
  }
  if (argc - arg < 2) usage();
  char* end = nullptr;
  double megabytes = std::strtod(argv[arg], &end);
  if (end == argv[arg] || *end != '\0' || !(megabytes > 0)) usage();
  const char* output_path = argv[arg + 1];
  arg += 2;

  std::vector<Record> pool;
  std::vector<std::string> inputs(argv + arg, argv + argc);
#ifdef REFMILL_EXAMPLES
  if (inputs.empty()) {
    inputs = {REFMILL_EXAMPLES "/sample.ccod", REFMILL_EXAMPLES "/medium.ccod"};
  }
#endif
  if (inputs.empty()) usage();
  for (const std::string& input : inputs) {
    if (!read_export(input.c_str(), pool)) {
      std::fprintf(stderr, "refmill_make_export: cannot read %s: %s\n",
                   input.c_str(), std::strerror(errno));
      return 1;
    }
  }
  if (pool.empty()) {
    std::fputs("refmill_make_export: no records in the exports\n", stderr);
    return 1;
  }

  // The header names the number of records, so a first pass counts the
  // records that fit; the second makes the same ones again and writes them.
  auto limit = static_cast<std::uint64_t>(megabytes * 1e6);
  std::uint64_t room =
      limit - std::min<std::uint64_t>(limit, header(0).size() + 20);
  std::uint64_t record_count = 0;
  {
    RecordMaker maker(pool, seed);
    for (std::uint64_t used = 0;;) {
      used += maker.next().size();
      if (used > room) break;
      ++record_count;
    }
  }

  std::FILE* out = std::fopen(output_path, "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "refmill_make_export: cannot create %s: %s\n",
                 output_path, std::strerror(errno));
    return 1;
  }
  static char buffer[1 << 20];
  std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
  std::string head = header(record_count);
  std::fwrite(head.data(), 1, head.size(), out);
  RecordMaker maker(pool, seed);
  for (std::uint64_t i = 0; i < record_count; ++i) {
    const std::string& text = maker.next();
    std::fwrite(text.data(), 1, text.size(), out);
  }
  bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || failed) {
    std::fprintf(stderr, "refmill_make_export: cannot write %s: %s\n",
                 output_path, std::strerror(errno));
    return 1;
  }
  return 0;
}
