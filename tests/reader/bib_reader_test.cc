/*
 * Feeds small bibliography texts to the reader and compares the entries it hands to a callback
 * with expected ones. A text is written to a file, read back through read(), and copied entry by
 * entry into the shared list seen, which the assertions then inspect. read() empties that list
 * first, so the entries of one call must be checked before the next.
 */
#include "reader/bib_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace refmill {
namespace {

struct Seen {
  std::string key;
  std::uint64_t line;
  bool counted;
  // The defaults let an expected entry that is not counted be written with its first three members
  // alone.
  std::string doi = "", year = "", volume = "", pages = "", first_author = "",
              title = "";

  bool operator==(const Seen&) const = default;
};

std::vector<Seen> seen;

// The callback: it copies into strings, so the list does not depend on how long the reader keeps
// its buffers. The article is read only for a counted entry.
void keep_entry(const BibEntry& entry, const ArticleRecord& article) {
  Seen s{std::string(entry.key, entry.key_length), entry.line, entry.counted};
  if (entry.counted) {
    s.doi = article.doi;
    s.year = article.year;
    s.volume = article.volume;
    s.pages = article.pages;
    s.first_author = article.first_author;
    s.title = article.title[0];
  }
  seen.push_back(s);
}

// Must stay in the namespace of Seen, where GoogleTest finds it by argument lookup to print a
// mismatch.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << s.key << "@" << s.line << (s.counted ? "" : " (not counted)")
             << " doi=" << s.doi << " year=" << s.year << " volume=" << s.volume
             << " pages=" << s.pages << " author=" << s.first_author
             << " title=" << s.title;
}

std::string write_file(const std::string& text) {
  // One file for each test: CTest runs them at once.
  std::string path =
      testing::TempDir() +
      testing::UnitTest::GetInstance()->current_test_info()->name() + ".bib";
  // Binary mode keeps CR LF and lone LF as the test spells them; a second call in the same test
  // overwrites the file.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return path;
}

BibResult read(const std::string& text) {
  seen.clear();
  return read_bibliography(write_file(text).c_str(), keep_entry);
}

TEST(ReadBibliography, ReadsEveryFormOfEntry) {
  BibResult result = read(
      "% @article{percent, doi={10.1/p}}\r\n"
      "@String{ prl = \"Phys. Rev. Lett.\" }\r\n"
      "@STRING(yr = \"19\" # \"95\")\r\n"
      "@preamble{ \"\\newcommand{\\x}{y}\" }\r\n"
      "Text between entries, @ signs of mail aside.\r\n"
      "@Article{Moran1995,\r\n"
      "  Author = \"Moran, K. L. and Ostrova, P.\",\r\n"
      "  TITLE   =   {{D}iffuse\r\n     scattering},\r\n"
      "  journal = prl, year = yr,\r\n"
      "  volume = 52, pages = \"1234--1240\",\r\n"
      "  DOI = {https://doi.org/10.1103/PhysRevB.52.1234}\r\n"
      "}\r\n"
      "@comment{ @article{commented, author={A. Nobody}} }\r\n"
      "@misc(,\n"
      "  author = {{The BABAR Collaboration}},\n"
      "  title = \"A {\\\"o}dd\" # { title },\n"
      "  url = {http://dx.doi.org/10.5555/xyz}, date = {2011-07-01}\n"
      ")\n"
      "@book{vonname, author = {Ludwig van Beethoven}, title={Symphonies},}\n"
      // A DOI that -M writes as a link, percent-encoded.
      "@article{link, url={https://doi.org/10.1007/978-3%5F9%2}}\n");
  EXPECT_EQ(BibStatus::ok, result.status);
  // Entries behind a percent sign or inside @comment still arrive, but not counted. The line is
  // the one where the entry starts: the title broken over two lines moves the later numbers on. yr
  // joins "19" and "95" to 1995. A link in the doi field stays whole, while one in url loses its
  // resolver prefix; there %5F becomes an underscore and the incomplete %2 stays.
  const std::vector<Seen> expected = {
      {"percent", 1, false},
      {"Moran1995", 6, true, "https://doi.org/10.1103/PhysRevB.52.1234", "1995",
       "52", "1234--1240", "A Moran", "Diffuse scattering"},
      {"commented", 14, false},
      {"", 15, true, "10.5555/xyz", "2011", "", "", "The BABAR Collaboration",
       "A odd title"},
      {"vonname", 20, true, "", "", "", "", "A van Beethoven", "Symphonies"},
      {"link", 21, true, "10.1007/978-3_9%2", "", "", "", "A ", ""},
  };
  // Stops the test here on a mismatch, since the loop indexes both lists.
  ASSERT_EQ(expected.size(), seen.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i], seen[i]);
  }
}

TEST(ReadBibliography, TakesTheFirstAuthorsSurnameFromEveryNameForm) {
  static const struct {
    const char* author;
    const char* first_author;
  } cases[] = {
      {"Moran, K. L.", "A Moran"},
      {"K. L. Moran and P. Ostrova", "A Moran"},
      {"K. L. Moran AND P. Ostrova", "A Moran"},
      {"G.F. Bishop, R.L. Calvert", "A Bishop"},  // refmill without -,
      {"GF Bishop", "A Bishop"},
      {"F. van Harreveld", "A van Harreveld"},
      {"van Harreveld, F.", "A van Harreveld"},
      // The suffix after the surname, where the export writes it.
      {"de la Cruz, Jr, Juan", "A de la Cruz Jr"},
      {"Bullock, III, C. S.", "A Bullock III"},
      {"J. F{\\\"o}rster", "A Forster"},
      {"{\\O}stergaard, K.", "A Ostergaard"},
      {"M. Garc{\\'\\i}a M{\\'a}rquez", "A Garcia Marquez"},
      {"K. {\\v S}tefan", "A Stefan"},
      {"John Smith", "A Smith"},
      {"Ludwig van Beethoven", "A van Beethoven"},
      {"{The BABAR Collaboration} and A. Other", "The BABAR Collaboration"},
      {"J. M\xC3\xBCller", "A M\xC3\xBCller"},
  };
  for (const auto& c : cases) {
    // These braces delimit the field, so a braced name in the table arrives with a second pair,
    // which keeps it whole and without the leading "A ".
    read(std::string("@article{k, author = {") + c.author + "}}");
    ASSERT_EQ(1u, seen.size()) << c.author;
    EXPECT_EQ(c.first_author, seen[0].first_author) << c.author;
  }
}

TEST(ReadBibliography, RefusesBracesLeftOpenAtTheEnd) {
  // The stray brace in "a}b" costs only its own entry. In the third, three braces are open after
  // "{closed", one closes, and the late entry opens and closes another, so the text ends two deep
  // and late is never handed on.
  BibResult result = read(
      "@article{ok, title={x}}\n"
      "@article{quoted, title = \"a}b\"}\n"
      "@article{broken,\n title = {never {closed,\n}\n@article{late, }\n");
  EXPECT_EQ(BibStatus::unbalanced, result.status);
  // The line where the broken entry starts, not where the text ends.
  EXPECT_EQ(3u, result.line);
  EXPECT_STREQ("broken", result.key);
  ASSERT_EQ(2u, seen.size()) << "the entries before are handed on";
  // The parentheses keep the macro from splitting the initializer at its commas.
  EXPECT_EQ((Seen{"quoted", 2, false}), seen[1]) << "a syntax error";

  // The quote after x stands inside a brace and so does not end the value, which runs to the end
  // of the text.
  result = read("@article{open, title = \"{x\"}\n");
  EXPECT_EQ(BibStatus::unbalanced, result.status);
  EXPECT_STREQ("open", result.key);

  result = read_bibliography("/nonexistent/refs.bib", keep_entry);
  EXPECT_EQ(BibStatus::cannot_open, result.status);
}

TEST(ReadBibliography, TakesTheLettersOutOfTeX) {
  static const struct {
    const char* tex;
    const char* text;
  } cases[] = {
      {"{\\\"o}", "o"},        {"\\ss{}tr", "sstr"}, {"\\v s", "s"},
      {"\\c{c}", "c"},         {"\\aa", "a"},        {"\\&\\%\\_", "&%_"},
      {"{$\\alpha$}-x", "-x"}, {"a~b", "a b"},       {"\\emph{Word}", "Word"},
  };
  for (const auto& c : cases) {
    // keep_entry copies a title only from a counted entry, so a match also shows that a title
    // alone is enough to be counted.
    read(std::string("@article{k, title = {") + c.tex + "}}");
    ASSERT_EQ(1u, seen.size()) << c.tex;
    EXPECT_EQ(c.text, seen[0].title) << c.tex;
  }
}

}  // namespace
}  // namespace refmill
