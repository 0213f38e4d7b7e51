#include "writer/modern_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/article_record.h"
#include "reader/text.h"
#include "tests/escaped.h"
#include "tests/writer/example_record.h"
#include "writer/field_writer.h"

namespace refmill {
namespace {

ArticleRecord record;

// The example record as the reader leaves it under -M -k -a -d: the author
// lines as the export writes them, the whole page range, the month, DOI
// and ISSN; the key as the record loop gives it.
void fill_modern_record() {
  fill_example_record(record);
  copy_text(record.authors[0], "KL Moran, P Ostrova,");
  copy_text(record.authors[1], "D Falk");
  copy_text(record.title[0], "Diffuse X-ray scattering from rough");
  copy_text(record.title[1], "multilayer surfaces of GaAs");
  copy_text(record.pages, "11234-11240");
  copy_text(record.month, "jul");
  copy_text(record.doi, "doi:10.1103/PhysRevB.52.11234");
  copy_text(record.issn, "0163-1829");
  copy_text(record.address[0], "Moran KL, Example Univ.");
  copy_text(record.key, "moran1995diffuse");
}

// The writer options of -M for format, as the record loop gives them.
void set_modern_options(char format) {
  reset_entry();
  options.modern_fields = true;
  options.write_keys = true;
  options.text.latex_safe = true;
  options.names.and_separator = format == 'B';
  options.names.surname_first = format == 'B';
}

// The entry of the example record under -M -k -a -d, its abstract field
// (and line end) as given.
std::string example_entry(const std::string& abstract) {
  return "\r\n@article{moran1995diffuse,\r\n"
         "  author={Moran, K. L. and Ostrova, P. and Falk, D.},\r\n"
         "  title={Diffuse {X}-ray scattering from rough multilayer surfaces "
         "of {GaAs}},\r\n"
         "  journal={Journal of Surface Studies},\r\n"
         "  year=1995,\r\n"
         "  month=jul,\r\n"
         "  volume=52,\r\n"
         "  pages={11234--11240},\r\n"
         "  doi={10.1103/PhysRevB.52.11234},\r\n"
         "  issn={0163-1829},\r\n"
         "  affiliation={Moran KL, Example Univ.},\r\n"
         "  keywords={REFLECTIVITY, INTERFACES, ROUGHNESS},\r\n" +
         abstract + "}";
}

TEST(WriteModernBibtexEntry, WritesTheExampleForTodaysStyles) {
  set_modern_options('B');
  fill_modern_record();
  std::string written =
      captured_output([] { write_modern_bibtex_entry(entry, record); });
  EXPECT_EQ(escaped(example_entry(
                "  abstract={We report measurements of the specular and "
                "diffuse signal.}\r\n")),
            escaped(written));
  EXPECT_EQ(0u, entry.losses);
}

// Fields without a value are left out, an article without a journal is a
// misc, a DOI no field takes is left out and noted.
TEST(WriteModernBibtexEntry, LeavesOutFieldsWithoutValue) {
  set_modern_options('B');
  clear_record(record);
  copy_text(record.authors[0], "The BABAR Collaboration, B Aubert");
  copy_text(record.title[0], "Dalitz plot");
  copy_text(record.doi, "10.1000/broken off");
  copy_text(record.key, "babar");
  std::string written =
      captured_output([] { write_modern_bibtex_entry(entry, record); });
  EXPECT_EQ(escaped("\r\n@misc{babar,\r\n"
                    "  author={{The BABAR Collaboration} and Aubert, B.},\r\n"
                    "  title={{Dalitz} plot}\r\n"
                    "}"),
            escaped(written));
  EXPECT_EQ(loss_bit(Loss::doi_left_out), entry.losses);
}

// The entry of a record that holds only what set gives it.
template <typename Set>
std::string entry_of(Set set) {
  set_modern_options('B');
  clear_record(record);
  copy_text(record.key, "k");
  set();
  return captured_output([] { write_modern_bibtex_entry(entry, record); });
}

// The standard ISSN form from 8 characters of one; anything else as the
// export has it, noted.
TEST(WriteModernBibtexEntry, IssnInItsStandardForm) {
  static const struct {
    const char* issn;
    const char* written;
    bool noted;
  } cases[] = {
      {"00223514", "0022-3514", false},   {"0022-3514", "0022-3514", false},
      {" 1234567x ", "1234-567X", false}, {"1234-567X", "1234-567X", false},
      {"0022351", "0022351", true},      // 7 characters.
      {"002235140", "002235140", true},  // 9.
      {"002-23514", "002-23514", true},  // The hyphen misplaced.
      {"12345X78", "12345X78", true},    // X only last.
      {"0022--3514", "0022--3514", true},
  };
  for (const auto& c : cases) {
    entry.losses = 0;
    std::string written = entry_of([&] { copy_text(record.issn, c.issn); });
    EXPECT_EQ(
        escaped(std::string("\r\n@misc{k,\r\n  issn={") + c.written + "}\r\n}"),
        escaped(written))
        << c.issn;
    EXPECT_EQ(c.noted ? loss_bit(Loss::issn_form) : 0u, entry.losses) << c.issn;
  }
}

// Keywords separated by ", ", a comma inside one braced, empty ones and
// white space runs dropped, across the lines of the export.
TEST(WriteModernBibtexEntry, KeywordsAsBiblatexSplitsThem) {
  static const struct {
    std::vector<const char*> lines;
    const char* written;  // nullptr: no field.
  } cases[] = {
      {{"ADULT; ATTENTION;", "MENTAL RECALL"},
       "ADULT, ATTENTION, MENTAL RECALL"},
      {{"MENTAL", "RECALL; ADULT"}, "MENTAL RECALL, ADULT"},
      {{"PAIN, CHRONIC; ADULT"}, "{PAIN, CHRONIC}, ADULT"},
      {{"A, B, C"}, "{A, B, C}"},
      {{"  ;; A  ;B;  ", "; ;"}, "A, B"},
      {{" ; ;", ";"}, nullptr},
  };
  for (const auto& c : cases) {
    std::string written = entry_of([&] {
      for (std::size_t i = 0; i < c.lines.size(); ++i) {
        copy_text(record.keywords[i], c.lines[i]);
      }
      record.keywords[c.lines.size()][0] = '\0';
    });
    std::string expected = c.written == nullptr
                               ? "\r\n@misc{k,\r\n  note={no data}\r\n}"
                               : std::string("\r\n@misc{k,\r\n  keywords={") +
                                     c.written + "}\r\n}";
    EXPECT_EQ(escaped(expected), escaped(written)) << c.lines[0];
  }
}

// Keywords of 400 full lines, each a word and a comma: the braces make
// them grow past the field, and what finds no room is cut and noted.
TEST(WriteModernBibtexEntry, KeywordsPastTheFieldAreCut) {
  entry.losses = 0;
  std::string written = entry_of([] {
    for (std::size_t i = 0; i + 1 < LONG_FIELD_SLOTS; ++i) {
      std::string line;
      while (line.size() + 8 < SLOT_WIDTH - 1) line += "AB, C; ";
      copy_text(record.keywords[i], line.c_str());
    }
  });
  EXPECT_EQ(0u, written.find("\r\n@misc{k,\r\n  keywords={{AB, C}, {AB, C}"));
  EXPECT_TRUE(written.ends_with(", {AB, C}}\r\n}"))
      << written.substr(written.size() - 100);
  // Every keyword written is whole.
  std::size_t words = 0;
  std::size_t keywords = 0;
  for (std::size_t at = 0; (at = written.find("AB", at)) != std::string::npos;
       ++at) {
    ++words;
    keywords += written.compare(at - 1, 7, "{AB, C}") == 0;
  }
  EXPECT_EQ(words, keywords);
  EXPECT_EQ(loss_bit(Loss::keyword_lines), entry.losses);
}

// One keyword longer than a line, with a word that fills a line of the
// export, no room left for the comma after it: none of it is written,
// though its first word fits.
TEST(WriteModernBibtexEntry, KeywordLongerThanTheFieldIsLeftOut) {
  entry.losses = 0;
  std::string written = entry_of([] {
    copy_text(record.keywords[0], "A");
    copy_text(record.keywords[1], std::string(SLOT_WIDTH - 1, 'W').c_str());
    record.keywords[2][0] = '\0';
  });
  EXPECT_EQ(escaped("\r\n@misc{k,\r\n  note={no data}\r\n}"),
            escaped(written.substr(0, 100)));
  EXPECT_NE(0u, entry.losses & loss_bit(Loss::keyword_lines));
  // A keyword after the one cut is cut with it, though it would fit.
  written = entry_of([] {
    copy_text(record.keywords[0], "A");
    copy_text(record.keywords[1], std::string(SLOT_WIDTH - 1, 'W').c_str());
    copy_text(record.keywords[2], "; B");
    record.keywords[3][0] = '\0';
  });
  EXPECT_EQ(escaped("\r\n@misc{k,\r\n  note={no data}\r\n}"),
            escaped(written.substr(0, 100)));
}

// Every field on one line: one space where a line ended, whatever white
// space stood around it; addresses joined by "; "; a tagged line without
// a value starts no space.
TEST(WriteModernBibtexEntry, EachFieldOnOneLine) {
  std::string written = entry_of([] {
    copy_text(record.abstract[0], "");
    copy_text(record.abstract[1], "Lines end  ");
    copy_text(record.abstract[2], "   and start in spaces;");
    copy_text(record.abstract[3], "\t");
    copy_text(record.abstract[4], "a tab line between.");
    record.abstract[5][0] = '\0';
    copy_text(record.address[0], "Moran KL, Example Univ.");
    copy_text(record.address[1], " Ostrova P, Other Inst. ");
    record.address[2][0] = '\0';
  });
  EXPECT_EQ(escaped("\r\n@misc{k,\r\n"
                    "  affiliation={Moran KL, Example Univ.; Ostrova P, "
                    "Other Inst.},\r\n"
                    "  abstract={Lines end and start in spaces; a tab line "
                    "between.}\r\n}"),
            escaped(written));
}

// A record with no field still makes an entry biber reads, noted.
TEST(WriteModernBibtexEntry, RecordWithoutFieldsIsANote) {
  entry.losses = 0;
  std::string written = entry_of([] { copy_text(record.key, "anon"); });
  EXPECT_EQ(escaped("\r\n@misc{anon,\r\n  note={no data}\r\n}"),
            escaped(written));
  EXPECT_EQ(loss_bit(Loss::no_data), entry.losses);
}

TEST(WriteModernPhysrevItem, WritesTheExampleAndLeavesOutMissingParts) {
  set_modern_options('P');
  fill_modern_record();
  std::string item =
      captured_output([] { write_modern_physrev_item(entry, record); });
  EXPECT_EQ(
      escaped("\\bibitem{moran1995diffuse} K. L. Moran, P. Ostrova, and\r\n"
              "  D. Falk,\r\n"
              "  \\textit{Diffuse {X}-ray scattering from rough\r\n"
              "          multilayer surfaces of {GaAs}},\r\n"
              "  Journal of Surface Studies \\textbf{52}, "
              "11234 (1995).\r\n"
              "\r\n"
              "{\\small Abstract: We report measurements of the "
              "specular\r\n"
              "            and diffuse signal.}\r\n"
              "\r\n"),
      escaped(item));
  // No journal, no volume, no year: only the first page is left of the
  // citation.
  record.journal[0] = '\0';
  record.volume[0] = '\0';
  record.year[0] = '\0';
  record.abstract[0][0] = '\0';
  record.abstract[1][0] = '\0';
  options.physrev_title = false;
  item = captured_output([] { write_modern_physrev_item(entry, record); });
  EXPECT_EQ(
      escaped("\\bibitem{moran1995diffuse} K. L. Moran, P. Ostrova, and\r\n"
              "  D. Falk,\r\n"
              "  11234.\r\n"
              "\r\n"),
      escaped(item));
  // Pages of a hyphen alone give no range: nothing is left of the citation,
  // and no separator stands before it.
  copy_text(record.pages, "-");
  item = captured_output([] { write_modern_physrev_item(entry, record); });
  EXPECT_EQ(
      escaped("\\bibitem{moran1995diffuse} K. L. Moran, P. Ostrova, and\r\n"
              "  D. Falk.\r\n"
              "\r\n"),
      escaped(item));
}

// Braces that -e mends are noted by field; an author list that the reader
// cut ends in "and others".
TEST(WriteModernBibtexEntry, NotesMendedBracesAndEndsACutList) {
  set_modern_options('B');
  fill_modern_record();
  copy_text(record.title[0], "A {broken title");
  record.title[1][0] = '\0';
  record.losses = loss_bit(Loss::author_lines);
  std::string written =
      captured_output([] { write_modern_bibtex_entry(entry, record); });
  EXPECT_NE(std::string::npos, written.find("Falk, D. and others},"));
  EXPECT_EQ(loss_bit(Loss::title_braces), entry.losses);
}

// A DOI that holds a byte no DOI holds is left out and noted, wherever
// the byte stands; one with a byte that TeX takes as a command is a link
// with that byte percent-encoded; any other is written as it stands.
TEST(WriteModernBibtexEntry, WritesEachDoiInAFormEveryStyleTakes) {
  set_modern_options('B');
  fill_modern_record();
  static const struct {
    char byte;
    const char* encoded;
  } specials[] = {{'_', "%5F"}, {'&', "%26"}, {'^', "%5E"}, {'$', "%24"},
                  {'%', "%25"}, {'#', "%23"}, {'~', "%7E"}, {'{', "%7B"},
                  {'}', "%7D"}, {'\\', "%5C"}};
  for (std::size_t before = 0; before < 40; ++before) {
    std::string doi = "10.1000/" + std::string(before, 'a');
    for (char bad : {' ', '\t', '\x7F', '\x80'}) {
      copy_text(record.doi, (doi + bad + "z").c_str());
      entry.losses = 0;
      std::string written =
          captured_output([] { write_modern_bibtex_entry(entry, record); });
      EXPECT_EQ(std::string::npos, written.find("doi=")) << escaped(record.doi);
      EXPECT_EQ(std::string::npos, written.find("url=")) << escaped(record.doi);
      EXPECT_EQ(loss_bit(Loss::doi_left_out), entry.losses);
    }
    for (const auto& special : specials) {
      copy_text(record.doi, (doi + special.byte + "z").c_str());
      entry.losses = 0;
      std::string written =
          captured_output([] { write_modern_bibtex_entry(entry, record); });
      EXPECT_NE(std::string::npos,
                written.find("  url={https://doi.org/" + doi + special.encoded +
                             "z},\r\n"))
          << escaped(written);
      EXPECT_EQ(std::string::npos, written.find("doi=")) << escaped(written);
      EXPECT_EQ(0u, entry.losses);
    }
    copy_text(record.doi, (doi + "z").c_str());
    entry.losses = 0;
    std::string written =
        captured_output([] { write_modern_bibtex_entry(entry, record); });
    EXPECT_NE(std::string::npos, written.find("  doi={" + doi + "z},\r\n"));
    EXPECT_EQ(0u, entry.losses);
  }
}

// Only the DOI's own bytes count: not the prefix and white space dropped
// around it, nor what is left in its slot past the zero, at any place in
// the slot, up to its last byte.
TEST(WriteModernBibtexEntry, LooksAtTheDoiAloneForItsForm) {
  set_modern_options('B');
  fill_modern_record();
  const std::size_t starts[] = {0, 5, 15, 16, 17, 400, SLOT_WIDTH - 40};
  for (std::size_t start : starts) {
    std::memset(record.doi, '_', SLOT_WIDTH);
    std::string doi = "10.1000/" + std::string(20, 'a');
    std::string text = " \t doi:" + doi + " \t";
    std::memset(record.doi, ' ', start);
    std::memcpy(record.doi + start, text.c_str(), text.size() + 1);
    entry.losses = 0;
    std::string written =
        captured_output([] { write_modern_bibtex_entry(entry, record); });
    EXPECT_NE(std::string::npos, written.find("  doi={" + doi + "},\r\n"))
        << start << escaped(written);
    EXPECT_EQ(0u, entry.losses);
  }
  std::memset(record.doi, 'a', SLOT_WIDTH);
  std::memcpy(record.doi, "10.1000/", 8);
  record.doi[SLOT_WIDTH - 2] = '_';
  record.doi[SLOT_WIDTH - 1] = '\0';
  entry.losses = 0;
  std::string written =
      captured_output([] { write_modern_bibtex_entry(entry, record); });
  EXPECT_NE(std::string::npos, written.find("%5F},\r\n")) << escaped(written);
}

// Plain lines go out as they stand; a formula that starts on a later line
// still pairs across the line end, and a brace without a partner after it
// is mended and noted.
TEST(WriteModernBibtexEntry, PairsMathThatStartsAfterPlainLines) {
  set_modern_options('B');
  fill_modern_record();
  copy_text(record.abstract[0], "We fit the plain line");
  copy_text(record.abstract[1], "with $x^2");
  copy_text(record.abstract[2], "+ y$ and a { alone.");
  record.abstract[3][0] = '\0';
  std::string written =
      captured_output([] { write_modern_bibtex_entry(entry, record); });
  EXPECT_EQ(escaped(example_entry(
                "  abstract={We fit the plain line with {$x^2 + y$} and a "
                "\\textbraceleft{} alone.}\r\n")),
            escaped(written));
  EXPECT_EQ(loss_bit(Loss::abstract_braces), entry.losses);
}

}  // namespace
}  // namespace refmill
