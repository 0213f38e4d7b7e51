#include "writer/modern_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "platform/byte_scan.h"
#include "reader/text.h"
#include "writer/author_rewrite.h"
#include "writer/field_writer.h"
#include "writer/journal_names.h"
#include "writer/modern_words.h"
#include "writer/page_range.h"
#include "writer/physrev_writer.h"
#include "writer/title_protection.h"

namespace refmill {

static void make_modern_lines(Entry& entry, const ArticleRecord& record) {
  bool list_cut = (record.losses & loss_bit(Loss::author_lines)) != 0;
  if (rewrite_modern_authors(record.authors, entry.modern_authors, list_cut,
                             entry.options->names)) {
    entry.losses |= loss_bit(Loss::author_names);
  }
  for (std::size_t i = 0; i < FIELD_SLOTS; ++i) {
    copy_text(entry.modern_title[i], record.title[i]);
    if (i != 0 && record.title[i][0] == '\0') break;
  }
  protect_title(entry.modern_title);
}

// Writes the DOI, less white space and a resolver prefix, as doi={...}; one
// that holds DOI_SPECIALS as the link url={https://doi.org/...}, those
// percent-encoded, which every style reads whole (apsrev4-2 sets the DOI as
// text where there are no pages). One that holds a byte no DOI holds is
// left out and noted.
static void write_doi(Entry& entry, const char (&doi)[SLOT_WIDTH]) {
  std::string_view text = trimmed(doi);
  // Nearly every DOI starts "10.", with no prefix.
  if (!text.starts_with("10.")) {
    for (std::string_view prefix : DOI_PREFIXES) {
      if (text.starts_with(prefix)) {
        text.remove_prefix(prefix.size());
        break;
      }
    }
  }
  // The slot's blocks, so that every byte read lies in it.
  static_assert(SLOT_WIDTH % SCAN_BLOCK == 0);
  auto begin = static_cast<std::size_t>(text.data() - doi);
  std::size_t end = begin + text.size();
  unsigned foreign = 0;
  unsigned special = 0;
  for (std::size_t at = begin - begin % SCAN_BLOCK; at < end;
       at += SCAN_BLOCK) {
    const char* block = doi + at;
    std::size_t low = begin > at ? begin - at : 0;
    unsigned in_text = (1u << std::min(end - at, SCAN_BLOCK)) - (1u << low);
    // Below "!" as signed bytes: the controls, the space and all beyond ASCII.
    foreign |= in_text & marks_of((ByteFlags(load_block(block)) < '!') |
                                  flag_bytes_equal(block, '\x7F'));
    special |=
        in_text & marks_of(flag_bytes_equal(block, '_', '&', '^', '$', '%', '#',
                                            '~', '{', '}', '\\'));
  }
  if (foreign != 0) {
    entry.losses |= loss_bit(Loss::doi_left_out);
    return;
  }
  if (text.empty()) return;
  ++entry.field_count;
  if (special == 0) {
    gather_literal<",\n  doi={">(entry);
    gather_bytes(entry, text.data(), text.size());
  } else {
    gather_literal<",\n  url={https://doi.org/">(entry);
    for (char c : text) {
      if (DOI_SPECIALS.find(c) == std::string_view::npos) {
        gather_bytes(entry, &c, 1);
      } else {
        static constexpr char HEX[] = "0123456789ABCDEF";
        auto byte = static_cast<unsigned char>(c);
        const char code[] = {'%', HEX[byte >> 4], HEX[byte & 15]};
        gather_bytes(entry, code, sizeof code);
      }
    }
  }
  gather_literal<"}">(entry);
}

template <Literal OPENING>
static void open_field(Entry& entry) {
  gather_literal<OPENING>(entry);
  ++entry.field_count;
}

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

// The ISSN "0022-3514" in out, which holds "____-____" and a zero, when text
// is 8 characters of one (7 digits, then a digit or an X), a hyphen after
// the fourth or none.
static bool make_standard_issn(std::string_view text, char (&out)[10]) {
  std::size_t hyphen = text.size() == 9 && text[4] == '-';
  if (text.size() != 8 + hyphen) return false;
  for (std::size_t i = 0; i < 8; ++i) {
    char c = text[i < 4 ? i : i + hyphen];
    bool check = i == 7 && (c == 'X' || c == 'x');
    if (!is_digit(c) && !check) return false;
    out[i < 4 ? i : i + 1] = check ? 'X' : c;
  }
  return true;
}

static void write_issn(Entry& entry, const char (&issn)[NUMBER_WIDTH]) {
  if (issn[0] == '\0') return;
  char standard[10] = "____-____";
  if (!make_standard_issn(trimmed(issn), standard)) {
    entry.losses |= loss_bit(Loss::issn_form);
    write_text_field<",\n  issn={">(entry, issn, Loss::issn_braces);
    return;
  }
  open_field<",\n  issn={">(entry);
  gather_bytes(entry, standard, 9);
  gather_literal<"}">(entry);
}

// The keyword lines as they are built. A line breaks at a space, which the
// one-line field gives back, and keeps room for a comma and its zero.
struct KeywordLines {
  char (*lines)[SLOT_WIDTH];
  std::size_t line = 0;
  std::size_t length = 0;
  bool cut = false;
};

constexpr std::size_t KEYWORD_ROOM = SLOT_WIDTH - 2;

// Puts a keyword and the glue before it (", {A B}") after the lines: whole
// where it fits, else a word at a time, breaking the line before a word
// that no longer fits it. Where a word fits no line or no line is left, it
// puts nothing and notes the cut.
static void put_keyword(KeywordLines& out, std::string_view text) {
  KeywordLines next = out;
  while (next.length + text.size() > KEYWORD_ROOM) {
    // The next piece: the glue's comma, which always fits (the line kept
    // room for it), or a word and the space before it, dropped at a break.
    std::size_t end = std::min(text.find(' ', 1), text.size());
    if (next.length + end > KEYWORD_ROOM + (text[0] == ',')) {
      if (text[0] != ' ' || next.line + 2 >= LONG_FIELD_SLOTS ||
          end - 1 > KEYWORD_ROOM) {
        out.cut = true;
        return;
      }
      next.lines[next.line++][next.length] = '\0';
      next.length = 0;
      text.remove_prefix(1);
      --end;
    }
    std::memcpy(next.lines[next.line] + next.length, text.data(), end);
    next.length += end;
    text.remove_prefix(end);
  }
  std::memcpy(next.lines[next.line] + next.length, text.data(), text.size());
  next.length += text.size();
  out = next;
}

// Writes the keywords ("ADULT; ATTENTION;", "MENTAL RECALL") into
// entry.modern_keywords as biblatex splits them ("ADULT, ATTENTION, MENTAL
// RECALL"), white space runs as one space, a keyword that holds a comma
// braced. One that does not fit whole is cut with all after it. False when
// keywords were cut.
static bool make_modern_keywords(
    Entry& entry, const char (&raw)[LONG_FIELD_SLOTS][SLOT_WIDTH]) {
  // Gathered after room for its glue, with a block to spare after it.
  static_assert(3 + MODERN_FIELD_LINES * SLOT_WIDTH + 1 + SCAN_BLOCK <=
                sizeof entry.keyword);
  char* keyword = entry.keyword + 3;
  std::size_t length = 0;
  KeywordLines out{entry.modern_keywords};
  auto end_keyword = [&] {
    if (length != 0 && keyword[length - 1] == ' ') --length;
    if (length != 0 && !out.cut) {
      char* start = keyword;
      std::size_t end = length;
      if (std::string_view(keyword, length).find(',') !=
          std::string_view::npos) {
        *--start = '{';
        keyword[end++] = '}';
      }
      if (out.line != 0 || out.length != 0) {
        *--start = ' ';
        *--start = ',';
      }
      put_keyword(out,
                  {start, static_cast<std::size_t>(keyword + end - start)});
    }
    length = 0;
  };
  for (std::size_t slot = 0; slot < MODERN_FIELD_LINES; ++slot) {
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
  // Styles know an article without a journal as misc: apsrev4-2 stops with
  // errors at an article that lacks one.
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
  write_doi(entry, record.doi);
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

// What stands before the next part of an item.
enum class Before { nothing, names, citation };

// Starts a part of the item: after ",\n  " when the names or the title
// stand before it, after GLUE when a part of the citation does.
template <Literal GLUE = ",\n  ">
static void start_part(Entry& entry, Before& before, Before part) {
  if (before == Before::names) gather_literal<",\n  ">(entry);
  if (before == Before::citation) gather_literal<GLUE>(entry);
  before = part;
}

// Writes a number of the citation between OPEN and CLOSE when there is one.
template <Literal GLUE, Literal OPEN, Literal CLOSE, std::size_t N>
static void cite_number(Entry& entry, Before& before, const char (&number)[N]) {
  if (number[0] == '\0') return;
  start_part<GLUE>(entry, before, Before::citation);
  gather_literal<OPEN>(entry);
  gather_number_text(entry, number);
  gather_literal<CLOSE>(entry);
}

void write_modern_physrev_item(Entry& entry, const ArticleRecord& record) {
  make_modern_lines(entry, record);
  gather_literal<"\\bibitem{">(entry);
  gather_buffer(entry, record.key);
  gather_literal<"} ">(entry);
  Before before = Before::nothing;
  if (has_lines(entry.modern_authors)) {
    write_text_lines(entry, entry.modern_authors, 3, Loss::author_braces);
    before = Before::names;
  }
  if (entry.options->physrev_title && has_lines(entry.modern_title)) {
    start_part(entry, before, Before::names);
    gather_literal<"\\textit{">(entry);
    write_text_lines(entry, entry.modern_title, 11, Loss::title_braces,
                     record.title);
    gather_literal<"}">(entry);
  }
  // The citation in APS style, "JOURNAL \textbf{76}, 013009 (2007)": the
  // parts the record has, the first page alone.
  if (record.journal[0] != '\0') {
    start_part(entry, before, Before::citation);
    write_text(entry, journal_form(record.journal, JournalStyle::iso4),
               loss_bit(Loss::journal_braces));
  }
  cite_number<" ", "\\textbf{", "}">(entry, before, record.volume);
  char page[PAGE_RANGE_WIDTH];
  make_page_range(record.pages, page);
  if (char* hyphen = std::strchr(page, '-')) *hyphen = '\0';
  cite_number<", ", "", "">(entry, before, page);
  cite_number<" ", "(", ")">(entry, before, record.year);
  gather_literal<".\n\n">(entry);
  end_physrev_item(entry, record);
}

}  // namespace refmill
