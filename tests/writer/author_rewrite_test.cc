#include "writer/author_rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/article_record.h"
#include "reader/text.h"

namespace refmill {

static char authors[FIELD_SLOTS][SLOT_WIDTH];

// Fills the slots with lines, followed by one empty slot when there is room.
static void fill_authors(const std::vector<std::string>& lines) {
  for (auto& slot : authors) copy_text(slot, "unused");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    copy_text(authors[i], lines[i].c_str());
  }
  if (lines.size() < FIELD_SLOTS) authors[lines.size()][0] = '\0';
}

// The form of the rewrites that follow.
static AuthorForm form;

static void set_options(bool dot_initials, bool commas_to_and) {
  form = {dot_initials, commas_to_and};
}

TEST(RewriteAuthors, EachLineInEachOptionColumn) {
  static const struct {
    const char* line;
    const char* dots;      // Defaults.
    const char* and_only;  // -. and -,
    const char* both;      // -,
  } cases[] = {
      {"KL Moran, P Ostrova,", "K.L. Moran, P. Ostrova,",
       "KL Moran and P Ostrova and", "K.L. Moran and P. Ostrova and"},
      {"D Falk", "D. Falk", "D Falk", "D. Falk"},
      {"  KL Moran", "  K.L. Moran", "  KL Moran", "  K.L. Moran"},
      {"KL Moran, P", "K.L. Moran, P.", "KL Moran and P", "K.L. Moran and P."},
      {"Moran KL", "M.o.r.a.n. KL", "Moran KL", "M.o.r.a.n. KL"},
      {"J-P Roux", "J.-.P. Roux", "J-P Roux", "J.-.P. Roux"},
      {"KL Moran,P Ostrova", "K.L. Moran,P. Ostrova", "KL Moran andP Ostrova",
       "K.L. Moran andP. Ostrova"},
      {"K,P Ostrova", "K.,.P. Ostrova", "K andP Ostrova", "K. and.P. Ostrova"},
      {"KL  Moran", "K.L.  Moran", "KL  Moran", "K.L.  Moran"},
      {"   ", "   ", "   ", "   "},
      // Only the space ends the initials; a tab is taken like a letter.
      {"K\tL Moran", "K.\t.L. Moran", "K\tL Moran", "K.\t.L. Moran"},
      {"KL Moran ,P Ostrova", "K.L. Moran ,P. Ostrova",
       "KL Moran  andP Ostrova", "K.L. Moran  andP. Ostrova"},
      {"\x8Ein Moran", "\x8E.i.n. Moran", "\x8Ein Moran", "\x8E.i.n. Moran"},
      // A byte sequence that is valid UTF-8 is one letter; bytes that are
      // not are letters of code page 850, each dotted.
      {"\303\230B Hansen", "\303\230.B. Hansen", "\303\230B Hansen",
       "\303\230.B. Hansen"},
      {"J\xE2\x82\xAC\xF0\x9F\x98\x80 X", "J.\xE2\x82\xAC.\xF0\x9F\x98\x80. X",
       "J\xE2\x82\xAC\xF0\x9F\x98\x80 X", "J.\xE2\x82\xAC.\xF0\x9F\x98\x80. X"},
      {"\x9D\x99 Hansen", "\x9D.\x99. Hansen", "\x9D\x99 Hansen",
       "\x9D.\x99. Hansen"},
      {"\xC3(\xC3", "\xC3.(.\xC3.", "\xC3(\xC3", "\xC3.(.\xC3."},
  };
  static const struct {
    const char* name;
    bool dot_initials;
    bool commas_to_and;
  } columns[] = {
      {"defaults", true, false},
      {"-. -,", false, true},
      {"-,", true, true},
      {"-.", false, false},
  };
  for (const auto& column : columns) {
    for (const auto& c : cases) {
      const char* expected[] = {c.dots, c.and_only, c.both, c.line};
      set_options(column.dot_initials, column.commas_to_and);
      fill_authors({c.line});
      rewrite_authors(authors, form);
      EXPECT_STREQ(expected[&column - columns], authors[0])
          << "line \"" << c.line << "\", options " << column.name;
      EXPECT_STREQ("", authors[1]) << "line \"" << c.line << '"';
    }
  }
}

// With -e a name is text: a backslash is \textbackslash{}, the TeX
// specials are escaped, and a dot after the initials can never make an
// accent ("\\." would). Without -e the name is dotted as ever.
TEST(RewriteAuthors, NamesAreTextWithE) {
  static const struct {
    const char* line;
    const char* plain;
    const char* latex_safe;          // -e
    const char* latex_safe_no_dots;  // -e -. -,
  } cases[] = {
      {"$\\alpha$ X", "$.\\.a.l.p.h.a.$. X",
       "\\$.\\textbackslash{}.a.l.p.h.a.\\$. X",
       "\\$\\textbackslash{}alpha\\$ X"},
      {"K\\L Moran", "K.\\.L. Moran", "K.\\textbackslash{}.L. Moran",
       "K\\textbackslash{}L Moran"},
      {"\\ Moran", "\\. Moran", "\\textbackslash{}. Moran",
       "\\textbackslash{} Moran"},
      {"J Smith\\alpha, AB O\\\"Brien", "J. Smith\\alpha, A.B. O\\\"Brien",
       "J. Smith\\textbackslash{}alpha, A.B. O\\textbackslash{}\"Brien",
       "J Smith\\textbackslash{}alpha and AB O\\textbackslash{}\"Brien"},
      {"A_B C^D, E F&G%H#I~{J}", "A._.B. C^D, E. F&G%H#I~{J}",
       "A.\\_.B. C\\^{}D, E. "
       "F\\&G\\%H\\#I~\\textbraceleft{}J\\textbraceright{}",
       "A\\_B C\\^{}D and E "
       "F\\&G\\%H\\#I~\\textbraceleft{}J\\textbraceright{}"},
      {"KL Moran, P Ostrova", "K.L. Moran, P. Ostrova",
       "K.L. Moran, P. Ostrova", "KL Moran and P Ostrova"},
  };
  for (const auto& c : cases) {
    fill_authors({c.line});
    rewrite_authors(authors, {true, false, false});
    EXPECT_STREQ(c.plain, authors[0]) << c.line;
    fill_authors({c.line});
    rewrite_authors(authors, {true, false, true});
    EXPECT_STREQ(c.latex_safe, authors[0]) << c.line << ", -e";
    fill_authors({c.line});
    rewrite_authors(authors, {false, true, true});
    EXPECT_STREQ(c.latex_safe_no_dots, authors[0]) << c.line << ", -e -. -,";
  }
  // -e alone, no dots and no "and", still writes the name as text.
  fill_authors({"\\a, $b$"});
  rewrite_authors(authors, {false, false, true});
  EXPECT_STREQ("\\textbackslash{}a, \\$b\\$", authors[0]);
}

// Every slot starts its own initials, and the passes stop at the first empty
// slot: with an empty first slot nothing is rewritten at all.
TEST(RewriteAuthors, WorksSlotBySlotUpToTheFirstEmptyOne) {
  static const struct {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> expected;
  } cases[] = {
      {"two lines",
       {"KL Moran, P Ostrova,", "D Falk"},
       {"K.L. Moran and P. Ostrova and", "D. Falk"}},
      {"empty first slot", {"", "KL Moran, P"}, {"", "KL Moran, P"}},
      {"empty third slot",
       {"KL Moran", "P Ostrova", "", "D Falk"},
       {"K.L. Moran", "P. Ostrova", "", "D Falk"}},
      {"all slots filled", std::vector<std::string>(FIELD_SLOTS, "D Falk,"),
       std::vector<std::string>(FIELD_SLOTS, "D. Falk and")},
  };
  for (const auto& c : cases) {
    set_options(true, true);
    fill_authors(c.lines);
    rewrite_authors(authors, form);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(c.expected[i], authors[i]) << c.name << ", slot " << i;
    }
  }
}

// A rewritten line keeps its first SLOT_WIDTH - 1 characters.
TEST(RewriteAuthors, CutsALineThatOutgrowsItsSlot) {
  const std::size_t limit = SLOT_WIDTH - 1;
  std::string dotted_255;
  for (int i = 0; i < 255; ++i) dotted_255 += "X.";
  std::string and_127;
  for (int i = 0; i < 127; ++i) and_127 += " and";
  // Commas inside the initials grow the most: each becomes " and.".
  std::string and_dotted_102;
  for (int i = 0; i < 102; ++i) and_dotted_102 += " and.";
  const std::string name_505(505, 'x');
  static const struct {
    const char* name;
    bool dot_initials;
    bool commas_to_and;
    std::string line;
    std::string expected;
  } cases[] = {
      {"dots up to the limit", true, false, std::string(255, 'X') + " ",
       dotted_255 + " "},
      {"dots past the limit", true, false, std::string(256, 'X'),
       dotted_255 + "X"},
      {"and up to the limit", false, true, std::string(127, ',') + "abc",
       and_127 + "abc"},
      {"and past the limit", false, true, std::string(128, ',') + "abc",
       and_127 + " an"},
      // Both rewrites in one go, on lines of the full slot width.
      {"commas in the initials", true, true, std::string(limit, ','),
       and_dotted_102 + " "},
      {"name up to a comma at the end", true, true, "K " + name_505 + "xxx,",
       "K. " + name_505 + "xxx"},
      {"both past the limit", true, true, "K " + name_505 + ", PQ",
       "K. " + name_505 + " an"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(limit, c.expected.size()) << c.name;
    ASSERT_GE(limit, c.line.size()) << c.name;
    set_options(c.dot_initials, c.commas_to_and);
    fill_authors({c.line});
    rewrite_authors(authors, form);
    EXPECT_EQ(c.expected, authors[0]) << c.name;
    EXPECT_STREQ("", authors[1]) << c.name;
  }
}

}  // namespace refmill
