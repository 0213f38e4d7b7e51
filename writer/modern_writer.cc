#include "writer/modern_writer.h"

#include <cstring>
#include <string_view>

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

// The DOI of the record as a DOI field takes it: white space around it,
// and a "doi:" or resolver prefix, dropped. An empty view when there is
// none, or when it holds a character that a verbatim field cannot take or
// no DOI holds (a brace, a backslash, "%", "#", white space, a byte beyond
// ASCII), which is noted as lost.
static std::string_view doi_text(Entry& entry, const char (&doi)[SLOT_WIDTH]) {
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
      entry.losses |= loss_bit(Loss::doi_left_out);
      return {};
    }
  }
  return text;
}

template <DosLiteral OPENING, std::size_t N>
static void write_text_field(Entry& entry, const char (&text)[N], Loss mended) {
  if (text[0] == '\0') return;
  gather_literal<OPENING>(entry);
  write_text(entry, text, loss_bit(mended));
  gather_literal<"}">(entry);
}

template <DosLiteral OPENING, std::size_t N>
static void write_number_if_any(Entry& entry, const char (&value)[N]) {
  if (value[0] != '\0') write_number_field<OPENING>(entry, value);
}

void write_modern_bibtex_entry(Entry& entry, const ArticleRecord& record) {
  make_modern_lines(entry, record);
  // An article without a journal is what styles know as misc: apsrev4-2
  // stops with errors at an article that lacks one.
  if (record.journal[0] != '\0') {
    gather_literal<"\n@article{">(entry);
  } else {
    gather_literal<"\n@misc{">(entry);
  }
  gather_key(entry, record);
  // Continuation lines start under the first character after "={".
  write_lines_field<",\n  author={">(entry, entry.modern_authors, 11,
                                     Loss::author_braces);
  write_lines_field<",\n  title={">(entry, entry.modern_title, 10,
                                    Loss::title_braces, record.title);
  write_text_field<",\n  journal={">(
      entry, journal_form(record.journal, JournalStyle::iso4),
      Loss::journal_braces);
  write_number_if_any<",\n  year=">(entry, record.year);
  if (record.month[0] != '\0') {
    gather_literal<",\n  month=">(entry);
    gather_text(entry, record.month, std::strlen(record.month));
  }
  write_number_if_any<",\n  volume=">(entry, record.volume);
  char range[PAGE_RANGE_WIDTH];
  make_page_range(record.pages, range);
  write_number_if_any<",\n  pages=">(entry, range);
  std::string_view doi = doi_text(entry, record.doi);
  if (!doi.empty()) {
    gather_literal<",\n  doi={">(entry);
    gather_text(entry, doi.data(), doi.size());
    gather_literal<"}">(entry);
  }
  write_text_field<",\n  issn={">(entry, record.issn, Loss::issn_braces);
  write_lines_field<",\n  affiliation={">(entry, record.address, 16,
                                          Loss::address_braces);
  write_lines_field<",\n  keywords={">(entry, record.keywords, 13,
                                       Loss::keyword_braces);
  write_lines_field<",\n  abstract={">(entry, record.abstract, 13,
                                       Loss::abstract_braces);
  gather_literal<"\n}">(entry);
  put_gathered_text(entry);
}

// Writes the parts of the citation that the record has, each with the
// punctuation that joins it to the part before.
static void write_citation(Entry& entry, const ArticleRecord& record,
                           const char (&range)[PAGE_RANGE_WIDTH]) {
  bool any = false;
  if (record.journal[0] != '\0') {
    gather_literal<"{\\sl ">(entry);
    write_text(entry, journal_form(record.journal, JournalStyle::iso4),
               loss_bit(Loss::journal_braces));
    gather_literal<"}">(entry);
    any = true;
  }
  if (record.volume[0] != '\0') {
    if (any) gather_literal<" ">(entry);
    gather_literal<"{\\bf ">(entry);
    gather_number_text(entry, record.volume);
    gather_literal<"}">(entry);
    any = true;
  }
  if (range[0] != '\0') {
    if (any) gather_literal<", ">(entry);
    gather_number_text(entry, range);
    any = true;
  }
  if (record.year[0] != '\0') {
    if (any) gather_literal<" ">(entry);
    gather_literal<"(">(entry);
    gather_number_text(entry, record.year);
    gather_literal<")">(entry);
  }
}

// The indentation matches the BibTeX entry's for the same field.
void write_modern_physrev_item(Entry& entry, const ArticleRecord& record) {
  make_modern_lines(entry, record);
  gather_literal<"\\bibitem{">(entry);
  gather_key(entry, record);
  gather_literal<"} ">(entry);
  // Each part after the first stands on a line of its own, after ",".
  bool any = false;
  if (has_lines(entry.modern_authors)) {
    gather_literal<"{">(entry);
    write_text_lines(entry, entry.modern_authors, 11, Loss::author_braces);
    gather_literal<"}">(entry);
    any = true;
  }
  if (entry.options->physrev_title && has_lines(entry.modern_title)) {
    if (any) gather_literal<",\n  ">(entry);
    gather_literal<"{\\it ">(entry);
    write_text_lines(entry, entry.modern_title, 10, Loss::title_braces,
                     record.title);
    gather_literal<"}">(entry);
    any = true;
  }
  // The pages as the range they give: pages of hyphens alone give none,
  // and no separator may stand before a citation left empty.
  char range[PAGE_RANGE_WIDTH];
  make_page_range(record.pages, range);
  bool citation = record.journal[0] != '\0' || record.volume[0] != '\0' ||
                  range[0] != '\0' || record.year[0] != '\0';
  if (any && citation) gather_literal<",\n  ">(entry);
  write_citation(entry, record, range);
  gather_literal<".\n\n">(entry);
  end_physrev_item(entry, record);
}

}  // namespace refmill
