/*
 * Checks, byte for byte, the LaTeX list item that write_physrev_item() makes of a record: authors,
 * title, citation line and abstract. The tests share one record and keep one order: reset_entry(),
 * then options, then filling the record and changing single fields, and last written_item(), whose
 * bytes are compared with expected lines. Most expectations are put together from the constants
 * below; the last two tests use a record full of special characters and compare plain with
 * LaTeX-safe output.
 */
#include "writer/physrev_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_text.h"
#include "reader/article_record.h"
#include "reader/text.h"
#include "tests/escaped.h"
#include "tests/writer/example_record.h"

namespace refmill {
namespace {

// Shared by the tests and not restored after one, so each test fills it anew before writing.
ArticleRecord record;

// Writes record as an item and returns the bytes that reached the stream.
std::string written_item() {
  return captured_output([] { write_physrev_item(entry, record); });
}

// The qualified name reaches the shared helper that takes a record, not this wrapper.
void fill_example_record() { refmill::fill_example_record(record); }

// The list wraps inside its braces, the second line indented by ten spaces; the comma follows the
// closing brace.
const char AUTHOR_LINES[] =
    "\\item {K.L. Moran, P. Ostrova,\r\n"
    "          D. Falk},\r\n";
const char TITLE_LINES[] =
    "  {\\it Diffuse scattering from rough\r\n"
    "         multilayer surfaces},\r\n";
const char CITATION_LINE[] =
    "  {\\sl JOURNAL OF SURFACE STUDIES} {\\bf 52}, 11234 (1995).\r\n";
// Begins with the empty line that sets the abstract off. The empty line that ends the item is not
// included, so tests append "\r\n" themselves.
const char ABSTRACT_LINES[] =
    "\r\n"
    "{\\small Abstract: We report measurements of the specular\r\n"
    "            and diffuse signal.}\r\n";

TEST(WritePhysrevItem, WritesWorkedExample) {
  // Comes before any option is set: tests change options and do not put them back.
  reset_entry();
  fill_example_record();
  EXPECT_EQ(escaped(std::string(AUTHOR_LINES) + TITLE_LINES + CITATION_LINE +
                    ABSTRACT_LINES + "\r\n"),
            escaped(written_item()));
}

// With -K the item opens with \bibitem and its key, so that it can stand in
// a thebibliography and be cited.
TEST(WritePhysrevItem, OpensWithBibitemAndTheKeyWhenAsked) {
  reset_entry();
  options.write_keys = true;
  fill_example_record();
  copy_text(record.key, "moran1995diffuse");
  std::string authors = AUTHOR_LINES;
  // Only the six characters of "\item " are replaced; the author group and the ten-space indent of
  // its second line stay the same.
  authors.replace(0, std::string("\\item ").size(),
                  "\\bibitem{moran1995diffuse} ");
  EXPECT_EQ(
      escaped(authors + TITLE_LINES + CITATION_LINE + ABSTRACT_LINES + "\r\n"),
      escaped(written_item()));
}

// The BibTeX label setting and the fields only BibTeX writes change nothing.
TEST(WritePhysrevItem, IgnoresBibtexOnlyFields) {
  reset_entry();
  options.abstract_label = true;
  fill_example_record();
  copy_text(record.document, "PROCEEDINGS PAPER");
  // Page 1234 differs from the citation's 11234, so text taken from here would show.
  copy_text(record.source, "J EXAMPLE PHYS 52:1234 (1995)");
  copy_text(record.address[0], "UNIV EXAMPLE");
  copy_text(record.keywords[0], "REFLECTIVITY");
  EXPECT_EQ(escaped(std::string(AUTHOR_LINES) + TITLE_LINES + CITATION_LINE +
                    ABSTRACT_LINES + "\r\n"),
            escaped(written_item()));
}

TEST(WritePhysrevItem, LeavesOutTitleWhenAsked) {
  reset_entry();
  options.physrev_title = false;
  fill_example_record();
  EXPECT_EQ(escaped(std::string(AUTHOR_LINES) + CITATION_LINE + ABSTRACT_LINES +
                    "\r\n"),
            escaped(written_item()));
}

TEST(WritePhysrevItem, EndsWithEmptyLineWithoutAbstract) {
  reset_entry();
  fill_example_record();
  // Both slots must be emptied: with text left in the second, the abstract is still written.
  record.abstract[0][0] = '\0';
  record.abstract[1][0] = '\0';
  EXPECT_EQ(
      escaped(std::string(AUTHOR_LINES) + TITLE_LINES + CITATION_LINE + "\r\n"),
      escaped(written_item()));
}

// An abstract that starts on the line after its tag is still written.
TEST(WritePhysrevItem, WritesAbstractWhoseTaggedLineIsEmpty) {
  reset_entry();
  fill_example_record();
  record.abstract[0][0] = '\0';
  // The empty first line still gets its line end, so the label keeps its trailing space and the
  // text follows on the indented second line.
  EXPECT_EQ(escaped(std::string(AUTHOR_LINES) + TITLE_LINES + CITATION_LINE +
                    "\r\n{\\small Abstract: \r\n"
                    "            and diffuse signal.}\r\n\r\n"),
            escaped(written_item()));
}

// Every value is bare and unchanged: no digit test, no piece left out.
TEST(WritePhysrevItem, WritesCitationValuesBare) {
  static const struct {
    const char* name;
    const char* volume;
    const char* pages;
    const char* year;
    // The whole line with its line end. Empty values leave the punctuation standing: "{\bf },",
    // two spaces, then "().".
    const char* citation;
  } cases[] = {
      {"page range", "52", "11234-11240", "1995",
       "  {\\sl JOURNAL OF SURFACE STUDIES} {\\bf 52}, 11234-11240 "
       "(1995).\r\n"},
      {"empty values", "", "", "",
       "  {\\sl JOURNAL OF SURFACE STUDIES} {\\bf },  ().\r\n"},
      {"letters", "B52", "L123", "19xx",
       "  {\\sl JOURNAL OF SURFACE STUDIES} {\\bf B52}, L123 (19xx).\r\n"},
  };
  for (const auto& c : cases) {
    // Reset and refilled for each row, so that no value carries over from the row before.
    reset_entry();
    fill_example_record();
    record.abstract[0][0] = '\0';
    record.abstract[1][0] = '\0';
    copy_text(record.volume, c.volume);
    copy_text(record.pages, c.pages);
    copy_text(record.year, c.year);
    EXPECT_EQ(
        escaped(std::string(AUTHOR_LINES) + TITLE_LINES + c.citation + "\r\n"),
        escaped(written_item()))
        << "case: " << c.name;
  }
}

TEST(WritePhysrevItem, WritesEmptyTitleLine) {
  reset_entry();
  fill_example_record();
  // Unlike an empty abstract, an empty title keeps its line, with nothing in the group.
  record.title[0][0] = '\0';
  record.title[1][0] = '\0';
  record.abstract[0][0] = '\0';
  record.abstract[1][0] = '\0';
  EXPECT_EQ(escaped(std::string(AUTHOR_LINES) + "  {\\it },\r\n" +
                    CITATION_LINE + "\r\n"),
            escaped(written_item()));
}

// A record whose authors, title and journal hold TeX's special characters,
// accents of code page 850 and unpaired braces.
static void set_special_record(const char* pages, const char* abstract) {
  // Clears what an earlier test left, since only the first slot of authors, title and abstract is
  // set below.
  clear_record(record);
  copy_text(record.authors[0], "M. M\x81ller, {\\\"O}. \x99zt\x81rk");
  copy_text(record.title[0], "100% {\\it in situ} $\\alpha$-phase  ");
  copy_text(record.journal, "Z PHYS } {");
  copy_text(record.volume, "52");
  copy_text(record.pages, pages);
  copy_text(record.year, "1995");
  copy_text(record.abstract[0], abstract);
}

TEST(WritePhysrevItem, WritesFieldTextVerbatim) {
  reset_entry();
  // The literal is split because C is a hex digit and would otherwise be read as part of the \xF8
  // escape.
  set_special_record("1",
                     "\\% 5 \xF8"
                     "C");
  // The journal's "} {" closes the \sl group early and opens an empty one, and the title's two
  // trailing spaces stay.
  EXPECT_EQ(escaped("\\item {M. M\x81ller, {\\\"O}. \x99zt\x81rk},\r\n"
                    "  {\\it 100% {\\it in situ} $\\alpha$-phase  },\r\n"
                    "  {\\sl Z PHYS } {} {\\bf 52}, 1 (1995).\r\n"
                    "\r\n"
                    "{\\small Abstract: \\% 5 \xF8"
                    "C}\r\n"
                    "\r\n"),
            escaped(written_item()));
}

// With -e every text of the item is written LaTeX-safe, the numbers too
// where they are not bare digits.
TEST(WritePhysrevItem, WritesEveryTextLatexSafeWithE) {
  reset_entry();
  options.text.latex_safe = true;
  // The underscore makes the pages more than bare digits, so they come out as "1\_2", while volume
  // 52 stays as it is.
  set_special_record("1_2",
                     "5 \xF8"
                     "C & <1");
  // TeX already in the fields, such as {\"O} and {\it in situ}, is not escaped again; raw letters,
  // a bare % and unpaired braces are.
  EXPECT_EQ(escaped("\\item {M. M{\\\"u}ller, {\\\"O}. {\\\"O}zt{\\\"u}rk},\r\n"
                    "  {\\it 100\\% {\\it in situ} {$\\alpha$}-phase  },\r\n"
                    "  {\\sl Z PHYS \\textbraceright{} \\textbraceleft{}} "
                    "{\\bf 52}, 1\\_2 (1995).\r\n"
                    "\r\n"
                    "{\\small Abstract: 5 {$^\\circ$}C \\& \\textless{}1}\r\n"
                    "\r\n"),
            escaped(written_item()));
}

}  // namespace
}  // namespace refmill
