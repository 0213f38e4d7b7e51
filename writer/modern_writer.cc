#include "writer/modern_writer.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "platform/byte_scan.h"
#include "reader/text.h"
#include "writer/field_writer.h"
#include "writer/journal_names.h"
#include "writer/modern_names.h"
#include "writer/page_range.h"
#include "writer/physrev_writer.h"
#include "writer/title_protection.h"

namespace refmill {

// Copies the field's lines and the empty slot that ends them.
static void copy_field(char (&to)[FIELD_SLOTS][SLOT_WIDTH],
                       const char (&from)[FIELD_SLOTS][SLOT_WIDTH]) {
  for (std::size_t i = 0; i < FIELD_SLOTS; ++i) {
    copy_text(to[i], from[i]);
    if (i != 0 && from[i][0] == '\0') return;
  }
}

static void make_modern_lines(Entry& entry, const ArticleRecord& record) {
  bool list_cut = (record.losses & loss_bit(Loss::author_lines)) != 0;
  if (rewrite_modern_authors(record.authors, entry.modern_authors, list_cut,
                             entry.options->names)) {
    entry.losses |= loss_bit(Loss::author_names);
  }
  copy_field(entry.modern_title, record.title);
  protect_title(entry.modern_title);
}

// What the bytes of a DOI hold: one that no DOI holds (white space, a
// control character, a byte beyond ASCII), one that is_tex_special() takes.
struct DoiBytes {
  bool foreign = false;
  bool special = false;
};

// Looks at the bytes of text, a view into doi, a block at a time: the
// blocks are those of the slot, so that every byte read lies in it, and
// the marks of bytes outside text are dropped.
static DoiBytes look_at_doi(const char (&doi)[SLOT_WIDTH],
                            std::string_view text) {
  static_assert(SLOT_WIDTH % SCAN_BLOCK == 0);
  auto begin = static_cast<std::size_t>(text.data() - doi);
  std::size_t end = begin + text.size();
  DoiBytes bytes;
  for (std::size_t at = begin - begin % SCAN_BLOCK; at < end;
       at += SCAN_BLOCK) {
    const char* block = doi + at;
    std::size_t low = begin > at ? begin - at : 0;
    std::size_t high = end - at < SCAN_BLOCK ? end - at : SCAN_BLOCK;
    unsigned in_text = (1u << high) - (1u << low);
    // Below "!" as signed bytes: the control characters, the space and all
    // beyond ASCII.
    unsigned foreign = marks_of((ByteFlags(load_block(block)) < '!') |
                                flag_bytes_equal(block, '\x7F'));
    unsigned special = marks_of(flag_bytes_equal(block, '_', '&', '^', '$', '%',
                                                 '#', '~', '{', '}', '\\'));
    bytes.foreign = bytes.foreign || (foreign & in_text) != 0;
    bytes.special = bytes.special || (special & in_text) != 0;
  }
  return bytes;
}

// The DOI of the record: white space around it, and a "doi:" or resolver
// prefix, dropped. An empty view when there is none, or when it holds a
// byte that no DOI holds, which is noted as lost; special tells whether it
// holds a byte that is_tex_special() takes.
static std::string_view doi_text(Entry& entry, const char (&doi)[SLOT_WIDTH],
                                 bool& special) {
  std::string_view text = trimmed(doi);
  // Nearly every DOI starts "10.", with no prefix.
  if (!text.starts_with("10.")) {
    for (std::string_view prefix :
         {"https://doi.org/", "http://doi.org/", "https://dx.doi.org/",
          "http://dx.doi.org/", "doi:", "DOI:", "DOI "}) {
      if (text.starts_with(prefix)) {
        text.remove_prefix(prefix.size());
        break;
      }
    }
  }
  DoiBytes bytes = look_at_doi(doi, text);
  if (bytes.foreign) {
    entry.losses |= loss_bit(Loss::doi_left_out);
    return {};
  }
  special = bytes.special;
  return text;
}

// Bytes of a DOI that some style cannot take: apsrev4-2 sets the DOI as
// text when there are no pages, where TeX takes these as commands, while
// biblatex writes its doi field as it stands.
static bool is_tex_special(char c) {
  switch (c) {
    case '_':
    case '&':
    case '^':
    case '$':
    case '%':
    case '#':
    case '~':
    case '{':
    case '}':
    case '\\':
      return true;
    default:
      return false;
  }
}

// Writes the DOI as "doi={...}", or, when it holds a byte that TeX takes
// as a command (special), as the link "url={https://doi.org/...}" with those
// bytes percent-encoded: every style reads a link whole, and the resolver takes
// the encoded form.
static void write_doi(Entry& entry, std::string_view doi, bool special) {
  if (!special) {
    gather_literal<",\n  doi={">(entry);
    gather_bytes(entry, doi.data(), doi.size());
    gather_literal<"}">(entry);
    return;
  }
  gather_literal<",\n  url={https://doi.org/">(entry);
  for (char c : doi) {
    if (!is_tex_special(c)) {
      gather_bytes(entry, &c, 1);
      continue;
    }
    static constexpr char HEX[] = "0123456789ABCDEF";
    auto byte = static_cast<unsigned char>(c);
    const char code[] = {'%', HEX[byte >> 4], HEX[byte & 15]};
    gather_bytes(entry, code, sizeof code);
  }
  gather_literal<"}">(entry);
}

// Writes ",\n  " and opening before each field: the comma ends the line
// before, the key's line first.
template <Literal OPENING>
static void open_field(Entry& entry) {
  gather_literal<OPENING>(entry);
  ++entry.field_count;
}

// A field of lines, written on one line, joint between them.
template <Literal OPENING, std::size_t N>
static void write_one_line_field(Entry& entry,
                                 const char (&slots)[N][SLOT_WIDTH],
                                 Loss mended, std::string_view joint = " ",
                                 const char (*unbraced)[SLOT_WIDTH] = nullptr) {
  if (!has_lines(slots)) return;
  ++entry.field_count;
  write_lines_field<OPENING>(entry, slots, 1, mended, unbraced, joint);
}

template <Literal OPENING, std::size_t N>
static void write_text_field(Entry& entry, const char (&text)[N], Loss mended) {
  if (text[0] == '\0') return;
  open_field<OPENING>(entry);
  write_text(entry, text, loss_bit(mended));
  gather_literal<"}">(entry);
}

template <Literal OPENING, std::size_t N>
static void write_number_if_any(Entry& entry, const char (&value)[N]) {
  if (value[0] == '\0') return;
  ++entry.field_count;
  write_number_field<OPENING>(entry, value);
}

// The ISSN "0022-3514" in out when the export's holds 8 characters of one
// (7 digits, then a digit or an X), with a hyphen after the fourth or none.
static bool make_standard_issn(const char (&issn)[NUMBER_WIDTH],
                               char (&out)[10]) {
  std::string_view text = trimmed(issn);
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '-' && i == 4 && text.size() == 9) continue;
    bool check = count == 7 && (c == 'X' || c == 'x');
    if (count == 8 || (!is_digit(c) && !check)) return false;
    out[count < 4 ? count : count + 1] = check ? 'X' : c;
    ++count;
  }
  if (count != 8) return false;
  out[4] = '-';
  out[9] = '\0';
  return true;
}

// Writes the ISSN in its standard form; one that has none is written as the
// export has it, and noted.
static void write_issn(Entry& entry, const char (&issn)[NUMBER_WIDTH]) {
  if (issn[0] == '\0') return;
  char standard[10];
  if (!make_standard_issn(issn, standard)) {
    entry.losses |= loss_bit(Loss::issn_form);
    write_text_field<",\n  issn={">(entry, issn, Loss::issn_braces);
    return;
  }
  open_field<",\n  issn={">(entry);
  gather_bytes(entry, standard, 9);
  gather_literal<"}">(entry);
}

// The keyword lines as they are built. Lines break at a space, which the
// one-line field gives back.
struct KeywordLines {
  char (*lines)[SLOT_WIDTH];
  std::size_t line = 0;
  std::size_t length = 0;
  bool cut = false;
};

// A line keeps room for the comma that may end it, and its zero.
constexpr std::size_t KEYWORD_ROOM = SLOT_WIDTH - 2;

static void put_keyword_bytes(KeywordLines& out, std::string_view bytes) {
  if (bytes.empty()) return;  // An empty view may hold no pointer.
  std::memcpy(out.lines[out.line] + out.length, bytes.data(), bytes.size());
  out.length += bytes.size();
}

// Puts a word of a keyword after glue (", ", " " or nothing), between open
// and close (the keyword's braces, or nothing). Returns false when it finds
// no room on the lines left.
static bool put_keyword_word(KeywordLines& out, std::string_view glue,
                             std::string_view word, std::string_view open,
                             std::string_view close) {
  std::size_t size = open.size() + word.size() + close.size();
  if (out.length + glue.size() + size > KEYWORD_ROOM) {
    if (out.line + 2 >= LONG_FIELD_SLOTS || size > KEYWORD_ROOM) return false;
    // The glue's space is the line end.
    if (!glue.empty()) glue.remove_suffix(1);
    put_keyword_bytes(out, glue);
    out.lines[out.line][out.length] = '\0';
    ++out.line;
    out.length = 0;
    glue = {};
  }
  put_keyword_bytes(out, glue);
  put_keyword_bytes(out, open);
  put_keyword_bytes(out, word);
  put_keyword_bytes(out, close);
  return true;
}

// Puts one keyword (single spaces between its words, none around them),
// braced when it holds a comma; one that does not fit whole is cut with all
// after it: what it put is taken back, the lines it began left past the end.
static void put_keyword(KeywordLines& out, std::string_view keyword,
                        bool first) {
  if (out.cut) return;
  bool comma = keyword.find(',') != std::string_view::npos;
  std::string_view glue = first ? "" : ", ";
  if (out.length + glue.size() + keyword.size() + (comma ? 2u : 0u) <=
      KEYWORD_ROOM) {
    // It fits the line whole, as nearly every keyword does.
    put_keyword_word(out, glue, keyword, comma ? "{" : "", comma ? "}" : "");
    return;
  }
  KeywordLines before = out;
  while (!keyword.empty()) {
    std::size_t space = keyword.find(' ');
    bool last = space == std::string_view::npos;
    if (!put_keyword_word(out, glue, keyword.substr(0, space),
                          comma && glue != " " ? "{" : "",
                          comma && last ? "}" : "")) {
      out = before;
      out.cut = true;
      return;
    }
    glue = " ";
    keyword.remove_prefix(last ? keyword.size() : space + 1);
  }
}

// Writes the keyword lines of the export ("ADULT; ATTENTION;", "MENTAL
// RECALL") into entry.modern_keywords, separated by ", " ("ADULT, ATTENTION,
// MENTAL RECALL"): white space runs become one space, empty keywords are
// dropped, one that holds a comma is braced. Returns false when keywords
// found no room and were cut.
static bool make_modern_keywords(
    Entry& entry, const char (&raw)[LONG_FIELD_SLOTS][SLOT_WIDTH]) {
  char* keyword = entry.keyword;
  std::size_t length = 0;
  KeywordLines out{entry.modern_keywords};
  bool first = true;
  auto end_keyword = [&] {
    if (length != 0 && keyword[length - 1] == ' ') --length;
    if (length != 0) put_keyword(out, {keyword, length}, first);
    first = first && length == 0;
    length = 0;
  };
  for (std::size_t slot = 0; slot < LONG_FIELD_SLOTS; ++slot) {
    if (slot != 0 && raw[slot][0] == '\0') break;
    const char* line = raw[slot];
    for (const char* c = line;; ++c) {
      // Runs of bytes that are neither white nor ";" go a block at a time.
      for (auto at = static_cast<std::size_t>(c - line);
           at + SCAN_BLOCK <= SLOT_WIDTH; at += SCAN_BLOCK) {
        unsigned stops =
            marks_of(flag_bytes_below(c, ' ' + 1) | flag_bytes_equal(c, ';'));
        auto run = static_cast<std::size_t>(std::countr_zero(stops | 1u << 16));
        std::memcpy(keyword + length, c, SCAN_BLOCK);
        length += run;
        c += run;
        if (run != SCAN_BLOCK) break;
      }
      if (*c == ';') {
        end_keyword();
      } else if (*c == '\0' || is_white(*c)) {
        if (length != 0 && keyword[length - 1] != ' ') keyword[length++] = ' ';
      } else {
        keyword[length++] = *c;
      }
      if (*c == '\0') break;
    }
  }
  end_keyword();
  entry.modern_keywords[out.line][out.length] = '\0';
  entry.modern_keywords[out.line + 1][0] = '\0';
  return !out.cut;
}

void write_modern_bibtex_entry(Entry& entry, const ArticleRecord& record) {
  make_modern_lines(entry, record);
  entry.field_count = 0;
  // An article without a journal is what styles know as misc: apsrev4-2
  // stops with errors at an article that lacks one.
  if (record.journal[0] != '\0') {
    gather_literal<"\n@article{">(entry);
  } else {
    gather_literal<"\n@misc{">(entry);
  }
  gather_buffer(entry, record.key);
  write_one_line_field<",\n  author={">(entry, entry.modern_authors,
                                        Loss::author_braces);
  write_one_line_field<",\n  title={">(entry, entry.modern_title,
                                       Loss::title_braces, " ", record.title);
  write_text_field<",\n  journal={">(
      entry, journal_form(record.journal, JournalStyle::iso4),
      Loss::journal_braces);
  write_number_if_any<",\n  year=">(entry, record.year);
  if (record.month[0] != '\0') {
    open_field<",\n  month=">(entry);
    gather_bytes(entry, record.month, std::strlen(record.month));
  }
  write_number_if_any<",\n  volume=">(entry, record.volume);
  char range[PAGE_RANGE_WIDTH];
  make_page_range(record.pages, range);
  write_number_if_any<",\n  pages=">(entry, range);
  bool special = false;
  std::string_view doi = doi_text(entry, record.doi, special);
  if (!doi.empty()) {
    ++entry.field_count;
    write_doi(entry, doi, special);
  }
  write_issn(entry, record.issn);
  write_one_line_field<",\n  affiliation={">(entry, record.address,
                                             Loss::address_braces, "; ");
  if (has_lines(record.keywords)) {
    if (!make_modern_keywords(entry, record.keywords)) {
      entry.losses |= loss_bit(Loss::keyword_lines);
    }
    write_one_line_field<",\n  keywords={">(entry, entry.modern_keywords,
                                            Loss::keyword_braces);
  }
  write_one_line_field<",\n  abstract={">(entry, record.abstract,
                                          Loss::abstract_braces);
  if (entry.field_count == 0) {
    // bibtex takes an entry of the key alone, biber stops at it.
    gather_literal<",\n  note={no data}">(entry);
    entry.losses |= loss_bit(Loss::no_data);
  }
  gather_literal<"\n}">(entry);
  put_gathered_text(entry);
}

// The first page of the range ("11234" of "11234--11240"), in place: APS
// cites the first page only.
static void keep_first_page(char (&range)[PAGE_RANGE_WIDTH]) {
  char* hyphen = std::strchr(range, '-');
  if (hyphen != nullptr) *hyphen = '\0';
}

// Writes the parts of the citation that the record has, in APS style
// ("JOURNAL \textbf{76}, 013009 (2007)"), each with the punctuation that
// joins it to the part before.
static void write_citation(Entry& entry, const ArticleRecord& record,
                           const char (&page)[PAGE_RANGE_WIDTH]) {
  bool any = false;
  if (record.journal[0] != '\0') {
    write_text(entry, journal_form(record.journal, JournalStyle::iso4),
               loss_bit(Loss::journal_braces));
    any = true;
  }
  if (record.volume[0] != '\0') {
    if (any) gather_literal<" ">(entry);
    gather_literal<"\\textbf{">(entry);
    gather_number_text(entry, record.volume);
    gather_literal<"}">(entry);
    any = true;
  }
  if (page[0] != '\0') {
    if (any) gather_literal<", ">(entry);
    gather_number_text(entry, page);
    any = true;
  }
  if (record.year[0] != '\0') {
    if (any) gather_literal<" ">(entry);
    gather_literal<"(">(entry);
    gather_number_text(entry, record.year);
    gather_literal<")">(entry);
  }
}

void write_modern_physrev_item(Entry& entry, const ArticleRecord& record) {
  make_modern_lines(entry, record);
  gather_literal<"\\bibitem{">(entry);
  gather_buffer(entry, record.key);
  gather_literal<"} ">(entry);
  // Each part after the first stands on a line of its own, after ",".
  bool any = false;
  if (has_lines(entry.modern_authors)) {
    write_text_lines(entry, entry.modern_authors, 3, Loss::author_braces);
    any = true;
  }
  if (entry.options->physrev_title && has_lines(entry.modern_title)) {
    if (any) gather_literal<",\n  ">(entry);
    gather_literal<"\\textit{">(entry);
    write_text_lines(entry, entry.modern_title, 11, Loss::title_braces,
                     record.title);
    gather_literal<"}">(entry);
    any = true;
  }
  // Pages of hyphens alone give no page, and no separator may stand before
  // a citation left empty.
  char page[PAGE_RANGE_WIDTH];
  make_page_range(record.pages, page);
  keep_first_page(page);
  bool citation = record.journal[0] != '\0' || record.volume[0] != '\0' ||
                  page[0] != '\0' || record.year[0] != '\0';
  if (any && citation) gather_literal<",\n  ">(entry);
  write_citation(entry, record, page);
  gather_literal<".\n\n">(entry);
  end_physrev_item(entry, record);
}

}  // namespace refmill
