#include "writer/modern_writer.h"

#include <cstring>
#include <string_view>

#include "cli/settings.h"
#include "reader/text.h"
#include "writer/field_writer.h"
#include "writer/journal_names.h"
#include "writer/modern_names.h"
#include "writer/page_range.h"
#include "writer/physrev_writer.h"
#include "writer/title_protection.h"

namespace refmill {

// The author and title lines in their modern form, made anew for each
// record: the writers only read the record. Static, as the slots must stay
// until -e has written them.
static constinit char modern_authors[FIELD_SLOTS][SLOT_WIDTH]{};
static constinit char modern_title[FIELD_SLOTS][SLOT_WIDTH]{};

// Copies the field's lines and the empty slot that ends them.
static void copy_field(char (&to)[FIELD_SLOTS][SLOT_WIDTH],
                       const char (&from)[FIELD_SLOTS][SLOT_WIDTH]) {
  for (std::size_t i = 0; i < FIELD_SLOTS; ++i) {
    copy_text(to[i], from[i]);
    if (i != 0 && from[i][0] == '\0') return;
  }
}

static void make_modern_lines(const ArticleRecord& record) {
  bool list_cut = (record.losses & loss_bit(Loss::author_lines)) != 0;
  NameForm form{settings.commas_to_and, settings.dot_initials};
  if (rewrite_modern_authors(record.authors, modern_authors, list_cut, form)) {
    writer_losses |= loss_bit(Loss::author_names);
  }
  copy_field(modern_title, record.title);
  protect_title(modern_title);
}

// The DOI of the record as a DOI field takes it: white space around it,
// and a "doi:" or resolver prefix, dropped. An empty view when there is
// none, or when it holds a character that a verbatim field cannot take or
// no DOI holds (a brace, a backslash, "%", "#", white space, a byte beyond
// ASCII), which is noted as lost.
static std::string_view doi_text(const char (&doi)[SLOT_WIDTH]) {
  std::string_view text(doi);
  while (!text.empty() && is_white(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_white(text.back())) text.remove_suffix(1);
  for (std::string_view prefix :
       {"https://doi.org/", "http://doi.org/", "https://dx.doi.org/",
        "http://dx.doi.org/", "doi:", "DOI:", "DOI "}) {
    if (text.starts_with(prefix)) {
      text.remove_prefix(prefix.size());
      break;
    }
  }
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte >= 0x7F || c == '{' || c == '}' || c == '\\' ||
        c == '%' || c == '#') {
      writer_losses |= loss_bit(Loss::doi_left_out);
      return {};
    }
  }
  return text;
}

// The start of a continuation line whose text begins in column INDENT.
template <std::size_t INDENT>
static consteval DosLiteral<INDENT + 1> line_start() {
  char text[INDENT + 1] = {'\n'};
  for (std::size_t i = 1; i < INDENT; ++i) text[i] = ' ';
  return DosLiteral<INDENT + 1>(text);
}

// Writes a multi-line field as write_text_lines() does, and notes loss when
// -e mended braces in it. Nearly every line of an export is plain text,
// which goes into the entry as it is looked at; from the first line that is
// not, the rest of the field is scanned and written as -e wants it. With
// unbraced, the lines of slots are those of unbraced with pairs of braces
// put around runs that hold no brace (as protect_title() puts them): a
// line of slots whose unbraced line is plain holds no special but braces
// that pair within it, and goes in as it stands too.
template <std::size_t INDENT, std::size_t N>
static void write_modern_lines(const char (&slots)[N][SLOT_WIDTH], Loss loss,
                               const char (*unbraced)[SLOT_WIDTH] = nullptr) {
  if (text_is_verbatim()) {
    write_text_lines(slots, INDENT);
    return;
  }
  TextForm form = text_form();
  for (std::size_t i = 0; i < N; ++i) {
    if (i != 0) {
      if (slots[i][0] == '\0') return;
      gather_literal<line_start<INDENT>()>();
    }
    const char* looked_at = unbraced != nullptr ? unbraced[i] : slots[i];
    char* out = entry_room(SLOT_WIDTH);
    std::size_t length = copy_plain_line(looked_at, SLOT_WIDTH, form, out);
    if (length == NOT_PLAIN) {
      scan_latex_field(slots + i, N - i, form);
      write_field_lines(slots + i, N - i, INDENT, gather_latex_slot);
      note_mended_braces(loss);
      return;
    }
    if (length < SLOT_WIDTH && slots[i][length] != '\0') {
      // Braces were put into the line: the line is longer.
      length = std::strlen(slots[i]);
      std::memcpy(out, slots[i], length);
    }
    entry_buffer.length += length;
  }
}

// Writes a single buffer as gather_text_buffer() does, and notes loss when
// -e mended braces in it; a plain text goes in as it is looked at.
template <std::size_t N>
static void write_modern_text(const char (&text)[N], Loss loss) {
  static_assert(N <= ENTRY_BUFFER_SIZE, "an empty entry buffer takes it");
  if (!text_is_verbatim()) {
    char* out = entry_room(N);
    std::size_t length = copy_plain_line(text, N, text_form(), out);
    if (length != NOT_PLAIN) {
      entry_buffer.length += length;
      return;
    }
  }
  gather_text_buffer(text);
  note_mended_braces(loss);
}

// Writes ",\n  " and opening before each field: the comma ends the line
// before, the key's line first.
template <DosLiteral OPENING, std::size_t INDENT, std::size_t N>
static void write_lines_field(const char (&slots)[N][SLOT_WIDTH], Loss mended,
                              const char (*unbraced)[SLOT_WIDTH] = nullptr) {
  if (!has_lines(slots)) return;
  gather_literal<OPENING>();
  write_modern_lines<INDENT>(slots, mended, unbraced);
  gather_literal<"}">();
}

template <DosLiteral OPENING, std::size_t N>
static void write_text_field(const char (&text)[N], Loss mended) {
  if (text[0] == '\0') return;
  gather_literal<OPENING>();
  write_modern_text(text, mended);
  gather_literal<"}">();
}

template <DosLiteral OPENING, std::size_t N>
static void write_number_if_any(const char (&value)[N]) {
  if (value[0] != '\0') write_number_field<OPENING>(value);
}

void write_modern_bibtex_entry(const ArticleRecord& record) {
  make_modern_lines(record);
  // An article without a journal is what styles know as misc: apsrev4-2
  // stops with errors at an article that lacks one.
  if (record.journal[0] != '\0') {
    gather_literal<"\n@article{">();
  } else {
    gather_literal<"\n@misc{">();
  }
  gather_key(record);
  // Continuation lines start under the first character after "={".
  write_lines_field<",\n  author={", 11>(modern_authors, Loss::author_braces);
  write_lines_field<",\n  title={", 10>(modern_title, Loss::title_braces,
                                        record.title);
  write_text_field<",\n  journal={">(
      journal_form(record.journal, JournalStyle::iso4), Loss::journal_braces);
  write_number_if_any<",\n  year=">(record.year);
  if (record.month[0] != '\0') {
    gather_literal<",\n  month=">();
    gather_text(record.month, std::strlen(record.month));
  }
  write_number_if_any<",\n  volume=">(record.volume);
  char range[PAGE_RANGE_WIDTH];
  make_page_range(record.pages, range);
  write_number_if_any<",\n  pages=">(range);
  std::string_view doi = doi_text(record.doi);
  if (!doi.empty()) {
    gather_literal<",\n  doi={">();
    gather_text(doi.data(), doi.size());
    gather_literal<"}">();
  }
  write_text_field<",\n  issn={">(record.issn, Loss::issn_braces);
  write_lines_field<",\n  affiliation={", 16>(record.address,
                                              Loss::address_braces);
  write_lines_field<",\n  keywords={", 13>(record.keywords,
                                           Loss::keyword_braces);
  write_lines_field<",\n  abstract={", 13>(record.abstract,
                                           Loss::abstract_braces);
  gather_literal<"\n}">();
  put_gathered_text();
}

// Writes the parts of the citation that the record has, each with the
// punctuation that joins it to the part before.
static void write_citation(const ArticleRecord& record,
                           const char (&range)[PAGE_RANGE_WIDTH]) {
  bool any = false;
  if (record.journal[0] != '\0') {
    gather_literal<"{\\sl ">();
    write_modern_text(journal_form(record.journal, JournalStyle::iso4),
                      Loss::journal_braces);
    gather_literal<"}">();
    any = true;
  }
  if (record.volume[0] != '\0') {
    if (any) gather_literal<" ">();
    gather_literal<"{\\bf ">();
    gather_number_text(record.volume);
    gather_literal<"}">();
    any = true;
  }
  if (range[0] != '\0') {
    if (any) gather_literal<", ">();
    gather_number_text(range);
    any = true;
  }
  if (record.year[0] != '\0') {
    if (any) gather_literal<" ">();
    gather_literal<"(">();
    gather_number_text(record.year);
    gather_literal<")">();
  }
}

// The indentation matches the BibTeX entry's for the same field.
void write_modern_physrev_item(const ArticleRecord& record) {
  make_modern_lines(record);
  gather_literal<"\\bibitem{">();
  gather_key(record);
  gather_literal<"} ">();
  // Each part after the first stands on a line of its own, after ",".
  bool any = false;
  if (has_lines(modern_authors)) {
    gather_literal<"{">();
    write_modern_lines<11>(modern_authors, Loss::author_braces);
    gather_literal<"}">();
    any = true;
  }
  if (settings.physrev_title && has_lines(modern_title)) {
    if (any) gather_literal<",\n  ">();
    gather_literal<"{\\it ">();
    write_modern_lines<10>(modern_title, Loss::title_braces, record.title);
    gather_literal<"}">();
    any = true;
  }
  // The pages as the range they give: pages of hyphens alone give none,
  // and no separator may stand before a citation left empty.
  char range[PAGE_RANGE_WIDTH];
  make_page_range(record.pages, range);
  bool citation = record.journal[0] != '\0' || record.volume[0] != '\0' ||
                  range[0] != '\0' || record.year[0] != '\0';
  if (any && citation) gather_literal<",\n  ">();
  write_citation(record, range);
  gather_literal<".\n\n">();
  end_physrev_item(record);
}

}  // namespace refmill
