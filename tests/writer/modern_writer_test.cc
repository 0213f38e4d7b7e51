#include "writer/modern_writer.h"

#include <gtest/gtest.h>

#include <string>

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
}

// The entry of the example record under -M -k -a -d, its abstract field
// (and line end) as given.
std::string example_entry(const std::string& abstract) {
  return "\r\n@article{moran1995diffuse,\r\n"
         "  author={K. L. Moran and P. Ostrova and\r\n"
         "          D. Falk},\r\n"
         "  title={Diffuse {X}-ray scattering from rough\r\n"
         "         multilayer surfaces of {GaAs}},\r\n"
         "  journal={Journal of Surface Studies},\r\n"
         "  year=1995,\r\n"
         "  month=jul,\r\n"
         "  volume=52,\r\n"
         "  pages={11234--11240},\r\n"
         "  doi={10.1103/PhysRevB.52.11234},\r\n"
         "  issn={0163-1829},\r\n"
         "  affiliation={Moran KL, Example Univ.},\r\n"
         "  keywords={REFLECTIVITY; INTERFACES; ROUGHNESS},\r\n" +
         abstract + "}";
}

TEST(WriteModernBibtexEntry, WritesTheExampleForTodaysStyles) {
  set_modern_options('B');
  fill_modern_record();
  std::string written =
      captured_output([] { write_modern_bibtex_entry(entry, record); });
  EXPECT_EQ(escaped(example_entry(
                "  abstract={We report measurements of the specular\r\n"
                "            and diffuse signal.}\r\n")),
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
  copy_text(record.doi, "10.1000/{broken}");
  copy_text(record.key, "babar");
  std::string written =
      captured_output([] { write_modern_bibtex_entry(entry, record); });
  EXPECT_EQ(escaped("\r\n@misc{babar,\r\n"
                    "  author={{The BABAR Collaboration} and B. Aubert},\r\n"
                    "  title={Dalitz plot}\r\n"
                    "}"),
            escaped(written));
  EXPECT_EQ(loss_bit(Loss::doi_left_out), entry.losses);
}

TEST(WriteModernPhysrevItem, WritesTheExampleAndLeavesOutMissingParts) {
  set_modern_options('P');
  fill_modern_record();
  std::string item =
      captured_output([] { write_modern_physrev_item(entry, record); });
  EXPECT_EQ(escaped("\\bibitem{moran1995diffuse} {K. L. Moran, P. Ostrova,\r\n"
                    "          D. Falk},\r\n"
                    "  {\\it Diffuse {X}-ray scattering from rough\r\n"
                    "         multilayer surfaces of {GaAs}},\r\n"
                    "  {\\sl Journal of Surface Studies} {\\bf 52}, "
                    "11234--11240 (1995).\r\n"
                    "\r\n"
                    "{\\small Abstract: We report measurements of the "
                    "specular\r\n"
                    "            and diffuse signal.}\r\n"
                    "\r\n"),
            escaped(item));
  // No journal, no volume, no year: only the pages are left of the citation.
  record.journal[0] = '\0';
  record.volume[0] = '\0';
  record.year[0] = '\0';
  record.abstract[0][0] = '\0';
  record.abstract[1][0] = '\0';
  options.physrev_title = false;
  item = captured_output([] { write_modern_physrev_item(entry, record); });
  EXPECT_EQ(escaped("\\bibitem{moran1995diffuse} {K. L. Moran, P. Ostrova,\r\n"
                    "          D. Falk},\r\n"
                    "  11234--11240.\r\n"
                    "\r\n"),
            escaped(item));
  // Pages of a hyphen alone give no range: nothing is left of the citation,
  // and no separator stands before it.
  copy_text(record.pages, "-");
  item = captured_output([] { write_modern_physrev_item(entry, record); });
  EXPECT_EQ(escaped("\\bibitem{moran1995diffuse} {K. L. Moran, P. Ostrova,\r\n"
                    "          D. Falk}.\r\n"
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
  EXPECT_NE(std::string::npos, written.find("D. Falk and others},"));
  EXPECT_EQ(loss_bit(Loss::title_braces), entry.losses);
}

// A DOI that holds a byte no DOI field takes is left out and noted,
// wherever the byte stands; one without is written as it stands.
TEST(WriteModernBibtexEntry, LeavesOutADoiWithAByteNoDoiHolds) {
  set_modern_options('B');
  fill_modern_record();
  for (std::size_t before = 0; before < 40; ++before) {
    std::string doi = "10.1000/" + std::string(before, 'a');
    for (char bad : {' ', '\t', '\x7F', '\x80', '{', '}', '\\', '%', '#'}) {
      copy_text(record.doi, (doi + bad + "z").c_str());
      entry.losses = 0;
      std::string written =
          captured_output([] { write_modern_bibtex_entry(entry, record); });
      EXPECT_EQ(std::string::npos, written.find("doi=")) << escaped(record.doi);
      EXPECT_EQ(loss_bit(Loss::doi_left_out), entry.losses);
    }
    copy_text(record.doi, (doi + "z").c_str());
    entry.losses = 0;
    std::string written =
        captured_output([] { write_modern_bibtex_entry(entry, record); });
    EXPECT_NE(std::string::npos, written.find("  doi={" + doi + "z},\r\n"));
    EXPECT_EQ(0u, entry.losses);
  }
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
                "  abstract={We fit the plain line\r\n"
                "            with {$x^2\r\n"
                "            + y$} and a \\textbraceleft{} alone.}\r\n")),
            escaped(written));
  EXPECT_EQ(loss_bit(Loss::abstract_braces), entry.losses);
}

}  // namespace
}  // namespace refmill
