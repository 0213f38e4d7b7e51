/*
 * Checks how journal names in index form, such as PHYS REV D, become the form that is written out,
 * first from the built-in word tables and then from tables loaded from a file. Most tests pass a
 * name through written() and compare the text; write_table() makes the input files for
 * load_journal_table(). Loaded tables, kept forms and the set of named journals outlive a single
 * call, so tests that touch them start with reset_journal_names(). The last two tests check the
 * built-in tables themselves and then measure the whole conversion against a corpus of real
 * journals.
 */
#include "writer/journal_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "reader/text.h"
#include "writer/journal_table.h"

namespace refmill {
namespace {

std::string written(const char* index,
                    JournalStyle style = JournalStyle::iso4) {
  static char journal[SOURCE_WIDTH];
  // The buffer is static and shared by all calls, so it is cleared whole: no tail of a longer
  // earlier name stays behind the zero of a shorter one.
  std::fill(std::begin(journal), std::end(journal), '\0');
  copy_text(journal, index);
  return journal_form(journal, style);
}

TEST(JournalForm, WritesTheIso4Style) {
  reset_journal_names();
  static const struct {
    const char* index;
    const char* expected;
  } cases[] = {
      {"PHYS REV D", "Phys. Rev. D"},
      {"J HIGH ENERGY PHYS", "J. High Energy Phys."},
      {"PROC NATL ACAD SCI USA", "Proc. Natl. Acad. Sci. USA"},
      {"NATURE", "Nature"},
      {"PSYCHOL B", "Psychol. Bull."},
      {"IEEE T INFORM THEORY", "IEEE Trans. Inf. Theory"},
      {"HARVARD INT J PRESS-POLIT", "Harvard Int. J. Press-Polit."},
      // Section letters bare at the end after such words; elsewhere B, J,
      // Q, T, P are words.
      {"EUR PHYS J C", "Eur. Phys. J. C"},
      {"P ROY SOC B", "Proc. R. Soc. B"},
      {"PSYCHONOMIC B REV", "Psychonomic Bull. Rev."},
      {"P NATL ACAD SCI USA", "Proc. Natl. Acad. Sci. USA"},
      {"EUR PHYS J", "Eur. Phys. J."},
      {"PUBLIC OPIN Q", "Public Opin. Q."},
      {"PHYS B", "Phys. B"},
      // After SER, SECT or SERIES a letter is a section anywhere, J aside.
      {"J PHYS SER A MATH", "J. Phys. Ser. A Math."},
      {"ACTA CRYSTALLOGR SECT B STRUCT SCI",
       "Acta Crystallogr. Sect. B Struct. Sci."},
      {"SOC SERIES J", "Soc. Series J."},
      // Acronyms, a subtitle hyphen, a compound hyphen, "&", numbers.
      {"JETP LETT+", "JETP Lett."},
      {"AICHE J", "AIChE J."},
      {"J EXP PSYCHOL-GEN", "J. Exp. Psychol. Gen."},
      {"J SOCIO-ECON", "J. Socio-Econ."},
      {"JAMA-J AM MED ASSOC", "JAMA"},
      {"A&A", "A&A"},
      {"ANN PHYS-NEW YORK", "Ann. Phys. (N.Y.)"},
      {"2D MATER", "2D Mater."},
      {"J ROY STAT SOC SERIES C (APPLIED STATISTICS)",
       "J. R. Stat. Soc. Series C (Applied Statistics)"},
      // One word; a word in no table; a last word cut short.
      {"SCI", "Science"},
      {"BIOMETRIKA", "Biometrika"},
      {"THE JOURNAL OF SURFACE STUDIES", "The Journal of Surface Studies"},
      {"J ROY STAT SOC SERIES D (THE STATISTICIAN)",
       "J. R. Stat. Soc. Series D (The Statistician)"},
      {"ZOOSYST ROSS", "Zoosyst. Ross."},
      {"POLIT RESE", "Polit. Rese."},
      // Spaces as the export may leave them; a journal in small letters is
      // its own form already.
      {"  PHYS  REV   LETT ", "Phys. Rev. Lett."},
      {"Phys. Rev. D", "Phys. Rev. D"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, written(c.index)) << "index: " << c.index;
  }
  // The same index was given its ISO 4 form in the first case, so this also shows that a form kept
  // for one style does not leak into the other.
  EXPECT_EQ("PHYS REV D", written("PHYS REV D", JournalStyle::exported));
}

TEST(JournalForm, NamesTheWordsInNoTable) {
  reset_journal_names();
  written("ZOOSYST ROSS PHYS");
  // The list belongs to the latest journal_form() call. PHYS is in a table, so only two of the
  // three words are reported, in the order of the name.
  auto words = unknown_journal_words();
  ASSERT_EQ(2u, words.size());
  EXPECT_EQ("ZOOSYST", words[0].index);
  EXPECT_EQ("Zoosyst.", words[0].written);
  EXPECT_EQ("ROSS", words[1].index);
  // A name made of known words empties the list, so the words of the journal before it are not
  // reported a second time.
  written("PHYS REV D");
  EXPECT_TRUE(unknown_journal_words().empty());
  // Named the first time only: the form is kept, and so is its warning.
  EXPECT_EQ("Zoosyst. Ross. Phys.", written("ZOOSYST ROSS PHYS"));
  EXPECT_TRUE(unknown_journal_words().empty());
}

TEST(JournalForm, NamesEachJournalOnceInAFixedSet) {
  reset_journal_names();
  EXPECT_EQ(JournalNote::first, note_named_journal("ZOOSYST ROSS"));
  EXPECT_EQ(JournalNote::again, note_named_journal("ZOOSYST ROSS"));
  // Starts at 1 because ZOOSYST ROSS already holds one place: the loop fills the set exactly to
  // NAMED_JOURNAL_MAX, and the next new name is the first that finds no room.
  for (std::size_t i = 1; i < NAMED_JOURNAL_MAX; ++i) {
    EXPECT_EQ(JournalNote::first, note_named_journal("J " + std::to_string(i)));
  }
  EXPECT_EQ(JournalNote::set_full, note_named_journal("NEW ONE"));
  EXPECT_EQ(JournalNote::silent, note_named_journal("NEWER ONE"));
  // Once set_full has been returned, even a journal that the set holds gets silent, not again.
  EXPECT_EQ(JournalNote::silent, note_named_journal("ZOOSYST ROSS"));
  reset_journal_names();
}

// Writes text to a file in the test's temporary directory and returns its path. Binary mode keeps
// the mix of CR LF and LF as given. The stream is a temporary that closes at the end of its
// statement, so the file is complete before the path is used; a repeated name overwrites the
// earlier file.
std::string write_table(const char* name, const char* text) {
  std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(JournalTable, AnswersBothLineFormsAndTheLaterLineWins) {
  reset_journal_names();
  std::string first =
      write_table("journals_1.txt",
                  "\xEF\xBB\xBF# Our own forms, then a reference manager's.\r\n"
                  "PHYS REV D = Physical Review D\r\n"
                  "\r\n"
                  "Journal of Physics A;J. Phys. A\n"
                  "\"Zoologica, Systematica\",\"Zool. Syst.\",extra\n"
                  "Transactions on Information Theory;IEEE Trans. Inf. Theory\n"
                  "NATURE = Nature (London)\n"
                  "NATURE = Nature (Lond.)\n");
  std::string second =
      write_table("journals_2.txt", "PHYS REV D = Phys. Rev. D (2nd)\n");
  ASSERT_EQ(TableLoad::loaded, load_journal_table(first.c_str()).kind);
  EXPECT_EQ("Physical Review D", written("PHYS REV D"));
  // A line of full title and abbreviation names no index form, so it is found through its
  // abbreviation: "J. Phys. A" answers J PHYS A.
  EXPECT_EQ("J. Phys. A", written("J PHYS A"));
  // The quotes keep the comma inside the title from splitting the field, and the third field is
  // ignored.
  EXPECT_EQ("Zool. Syst.", written("ZOOL SYST"));
  EXPECT_EQ("IEEE Trans. Inf. Theory", written("IEEE TRANS INF THEORY"));
  EXPECT_EQ("IEEE Trans. Inf. Theory", written("IEEE T INFORM THEORY"));
  EXPECT_EQ("Nature (Lond.)", written("NATURE"));
  // Without -M the table alone changes the journal.
  EXPECT_EQ("Nature (Lond.)", written("NATURE", JournalStyle::exported));
  EXPECT_EQ("PHYS REV B", written("PHYS REV B", JournalStyle::exported));
  // Loaded on top of the first table, without a reset. PHYS REV D was already asked for above, so
  // a form kept from then must not hide the new line.
  ASSERT_EQ(TableLoad::loaded, load_journal_table(second.c_str()).kind);
  EXPECT_EQ("Phys. Rev. D (2nd)", written("PHYS  REV D"));
  reset_journal_names();
}

TEST(JournalTable, RefusesBadLinesAndMissingFiles) {
  // Lines are counted from 1, comments included. A separator inside quotes does not count, so
  // "a;b" is a single field, and an empty form is refused whether it is bare or quoted.
  static const struct {
    const char* text;
    std::uint64_t line;
  } cases[] = {
      {"PHYS REV D = Phys. Rev. D\nno separator here\n", 2},
      {"# comment\n = Phys. Rev. D\n", 2},
      {"PHYS REV D =\n", 1},
      {"\"a;b\"\n", 1},
      {"PHYS REV D;\"\"\n", 1},
  };
  for (const auto& c : cases) {
    reset_journal_names();
    std::string path = write_table("journals_bad.txt", c.text);
    TableLoad load = load_journal_table(path.c_str());
    EXPECT_EQ(TableLoad::bad_line, load.kind) << c.text;
    EXPECT_EQ(c.line, load.line) << c.text;
  }
  // A form of SOURCE_WIDTH letters is one too long for a buffer of that size, which also needs its
  // closing zero.
  std::string long_form =
      "PHYS REV D = " + std::string(SOURCE_WIDTH, 'x') + "\n";
  std::string path = write_table("journals_long.txt", long_form.c_str());
  EXPECT_EQ(TableLoad::bad_line, load_journal_table(path.c_str()).kind);
  EXPECT_EQ(TableLoad::cannot_open,
            load_journal_table("/nonexistent/journals.txt").kind);
  // A directory can be opened for reading on some systems, yet it has to be reported like a
  // missing file.
  EXPECT_EQ(TableLoad::cannot_open,
            load_journal_table(::testing::TempDir().c_str()).kind);
  reset_journal_names();
}

template <typename Entry, std::size_t N>
void expect_sorted_and_unique(const Entry (&table)[N], const char* name) {
  // Comparing neighbours with a strict "less than" proves order and uniqueness together: equal
  // entries fail just as swapped ones do.
  for (std::size_t i = 1; i < N; ++i) {
    std::string_view before, here;
    // Some tables hold bare words, others structs with an index. The branch has to be constexpr,
    // since a string_view has no index member and the other branch would not compile for it.
    if constexpr (std::is_same_v<Entry, std::string_view>) {
      before = table[i - 1];
      here = table[i];
    } else {
      before = table[i - 1].index;
      here = table[i].index;
    }
    EXPECT_LT(before, here) << name << " at " << here;
  }
}

TEST(JournalTable, BuiltInTablesAreSortedAndUnique) {
  expect_sorted_and_unique(SHORTENED_WORDS, "SHORTENED_WORDS");
  expect_sorted_and_unique(WHOLE_WORDS, "WHOLE_WORDS");
  expect_sorted_and_unique(ACRONYMS, "ACRONYMS");
  expect_sorted_and_unique(SECTION_WORDS, "SECTION_WORDS");
  expect_sorted_and_unique(SMALL_WORDS, "SMALL_WORDS");
  expect_sorted_and_unique(WHOLE_JOURNALS, "WHOLE_JOURNALS");
  // A word in two word tables would have one of its forms never used.
  for (std::string_view word : WHOLE_WORDS) {
    auto shortened = std::find_if(
        std::begin(SHORTENED_WORDS), std::end(SHORTENED_WORDS),
        [&](const TitleWord& entry) { return entry.index == word; });
    EXPECT_EQ(std::end(SHORTENED_WORDS), shortened) << word;
  }
}

// Every distinct journal of the corpus (tests/data/journals.tsv): the
// written form is the dotted index form or the ISO 4 form for at least 98 %
// of them. The misses are listed.
TEST(JournalForm, WritesTheCorpusJournals) {
  reset_journal_names();
  std::ifstream tsv(REFMILL_TEST_DATA "/journals.tsv");
  ASSERT_TRUE(tsv) << "tests/data/journals.tsv";
  std::string line, misses;
  int count = 0, right = 0;
  while (std::getline(tsv, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string field[4];
    std::size_t start = 0;
    // Splits the row at its tabs; the last field runs to the end of the line. A row needs three
    // tabs even if its last column is empty: after a closing tab start equals line.size(), which
    // substr() accepts, while one past that throws.
    for (std::string& f : field) {
      std::size_t tab = std::min(line.find('\t', start), line.size());
      f = line.substr(start, tab - start);
      start = tab + 1;
    }
    ++count;
    std::string form = written(field[0].c_str());
    // Met again, the journal takes its kept form: the same.
    EXPECT_EQ(form, written(field[0].c_str())) << field[0];
    // Column 2 is the dotted index form and column 3 the ISO 4 form, which may be empty. Without
    // the test for empty, an empty result would count as right in such rows.
    if (form == field[2] || (!field[3].empty() && form == field[3])) {
      ++right;
    } else {
      misses += field[0] + " -> " + form + " (not " + field[2] +
                (field[3].empty() ? "" : " or " + field[3]) + ")\n";
    }
  }
  // Guards the percentage below, which a file without rows would pass as 0 >= 0.
  EXPECT_GT(count, 500);
  // Whole numbers avoid rounding: of 600 journals, 588 right gives 58800 >= 58800 and passes, 587
  // fails.
  EXPECT_GE(right * 100, count * 98) << right << " of " << count << "\n"
                                     << misses;
  // Printed on success too, since the message of the check above appears only when it fails.
  std::printf("%d of %d corpus journals right; misses:\n%s", right, count,
              misses.c_str());
}

}  // namespace
}  // namespace refmill
