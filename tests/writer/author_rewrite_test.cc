/*
 * Checks two ways of writing the author lines of a record. rewrite_authors() changes the slots in
 * place: it dots the first word of each name, turns commas into " and" and can escape TeX
 * specials. rewrite_modern_authors() reads one array of slots and writes another, taking each name
 * apart into initials, surname and suffix, bracing corporate authors and choosing the separators.
 * A test fills the slots, runs a rewrite with a set of flags and compares what the slots hold. The
 * arrays are shared between tests, so they are filled anew before each run. Several tests push a
 * line past its slot or a list past the whole field.
 */
#include "writer/author_rewrite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reader/article_record.h"
#include "reader/text.h"

namespace refmill {

// Both input and output of rewrite_authors(), so a second run without fill_authors() would start
// from text already rewritten.
static char authors[FIELD_SLOTS][SLOT_WIDTH];

// Fills the slots with lines, followed by one empty slot when there is room.
static void fill_authors(const std::vector<std::string>& lines) {
  // Every slot gets text first, so a rewrite that ran past the empty slot would meet a line there
  // and not a blank. The caller must not pass more than FIELD_SLOTS lines.
  for (auto& slot : authors) copy_text(slot, "unused");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    copy_text(authors[i], lines[i].c_str());
  }
  // When all slots are filled no empty one marks the end, and the rewrite has to stop at the end
  // of the array.
  if (lines.size() < FIELD_SLOTS) authors[lines.size()][0] = '\0';
}

// The form of the rewrites that follow.
static AuthorForm form;

static void set_options(bool dot_initials, bool commas_to_and) {
  // The third flag, which the -e test sets, is left at its default here.
  form = {dot_initials, commas_to_and};
}

TEST(RewriteAuthors, EachLineInEachOptionColumn) {
  // With dots, spaces before a name are skipped and each character up to the next space gets a
  // dot; a comma after that space starts the next name. In "K,P Ostrova" the comma comes before
  // any space, so it is dotted like a letter: "K.,.P. Ostrova". With both options that comma also
  // becomes " and", which gives "K. and.P. Ostrova". No space is added after " and", hence "andP"
  // where the line had none after its comma.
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
      // In the order of columns, which the pointer difference below relies on. The last column has
      // both options off and expects the line unchanged.
      const char* expected[] = {c.dots, c.and_only, c.both, c.line};
      set_options(column.dot_initials, column.commas_to_and);
      fill_authors({c.line});
      rewrite_authors(authors, form);
      EXPECT_STREQ(expected[&column - columns], authors[0])
          << "line \"" << c.line << "\", options " << column.name;
      // The line may grow only within its own slot; the empty slot after it must still be empty.
      EXPECT_STREQ("", authors[1]) << "line \"" << c.line << '"';
    }
  }
}

// With -e a name is text: a backslash is \textbackslash{}, the TeX
// specials are escaped, and a dot after the initials can never make an
// accent ("\\." would). Without -e the name is dotted as ever.
TEST(RewriteAuthors, NamesAreTextWithE) {
  // An escape counts as one letter, so its dot comes after the whole of it: "K\L" becomes
  // "K.\textbackslash{}.L.", with no dot inside the command. Only the backslash, $, &, %, #, _, ^
  // and the braces are escaped in these lines; the tilde and the double quote stay as they are.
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
    // The rewrite works in place, so the line is put back before each of the three forms.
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
  // The last row leaves no empty slot at all, so it checks the stop at the end of the array. In
  // the row before it, the fourth slot lies behind an empty one and must keep "D Falk" without a
  // dot.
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
  // The numbers below work out to a limit of 511 characters. 255 X's with their dots take 510, so
  // a space still fits as the last one; of a 256th X only the letter fits and its dot is lost.
  const std::size_t limit = SLOT_WIDTH - 1;
  std::string dotted_255;
  for (int i = 0; i < 255; ++i) dotted_255 += "X.";
  // 127 commas give 508 characters, which leaves room for "abc", or for " an" of a 128th " and".
  std::string and_127;
  for (int i = 0; i < 127; ++i) and_127 += " and";
  // Commas inside the initials grow the most: each becomes " and.".
  std::string and_dotted_102;
  // 102 times five characters are 510, so of the next " and." only the space is kept.
  for (int i = 0; i < 102; ++i) and_dotted_102 += " and.";
  // "K. " and 505 x's take 508 characters, leaving three for " an". With three more x's the name
  // fills the slot and the " and" of its closing comma is lost whole.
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
    // These two check the table itself: an expected line has to fill the slot exactly, and an
    // input line must fit, or fill_authors() would already have cut it.
    ASSERT_EQ(limit, c.expected.size()) << c.name;
    ASSERT_GE(limit, c.line.size()) << c.name;
    set_options(c.dot_initials, c.commas_to_and);
    fill_authors({c.line});
    rewrite_authors(authors, form);
    EXPECT_EQ(c.expected, authors[0]) << c.name;
    // Text written past the end of the first slot would show up here.
    EXPECT_STREQ("", authors[1]) << c.name;
  }
}

namespace {

using Lines = std::vector<std::string>;

// The author lines read, and the lines written.
char raw[FIELD_SLOTS][SLOT_WIDTH];
char written[FIELD_SLOTS][SLOT_WIDTH];

// Fills the slots read with lines and an empty slot after them, the slots
// past it with text that must not be read; the slots written with text
// that must not be left.
void fill_raw(const Lines& lines) {
  for (auto& slot : raw) copy_text(slot, "Not Read, X Y");
  for (auto& slot : written) copy_text(slot, "Not Left");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    copy_text(raw[i], lines[i].c_str());
  }
  if (lines.size() < FIELD_SLOTS) raw[lines.size()][0] = '\0';
}

// The lines of the field up to its first empty slot after the first, and
// whether that slot lies within the field.
Lines field_lines() {
  Lines lines;
  for (std::size_t i = 0; i < FIELD_SLOTS; ++i) {
    // The first slot is taken even when empty, so a field without names compares as one empty line
    // and not as no lines.
    if (i != 0 && written[i][0] == '\0') return lines;
    lines.emplace_back(written[i]);
  }
  // An extra line that no case expects, so a field without a closing empty slot fails the
  // comparison.
  lines.emplace_back("<no empty slot>");
  return lines;
}

// The brackets show where lines end: "[a b]" and "[a][b]" differ, though the words are the same.
std::string joined(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += "[" + line + "]";
  return text;
}

TEST(RewriteModernAuthors, CorporateWhenNotInitialsFirstOrAWordOfABody) {
  // Some names are split into two literals because a hex escape takes every hex digit after it:
  // "\x9DB" would be read as one escape and lose the B.
  static const struct {
    const char* name;
    // Two things make a name corporate: a first word that is not made of capital initials, as in
    // "Skitka" or "Kl Moran", or a word such as Team or Institute anywhere in it, even after
    // initials, as in "KL Institute". A single word of capitals such as "ATLAS" passes for
    // initials alone, and an empty name is not corporate either.
    bool corporate;
  } cases[] = {
      {"KL Moran", false},
      {"J-S Caux", false},
      {"K.L. Moran", false},  // Dotted initials are initials too.
      {"F van Harreveld", false},
      {"\x9D"
       "B Hansen",
       false},  // Code page 850 capital O-slash.
      {"\xC3\x98"
       "B Hansen",
       false},  // The same letter in UTF-8.
      {"  KL Moran  ", false},
      {"P", false},
      {"", false},
      {"Open Science Collaboration", true},
      {"The BABAR Collaboration", true},
      {"LIGO Scientific Collaboration", true},  // Capitals, but a body.
      {"CMS and LHCb Collaborations", true},
      {"for the CB-ELSA collaboration", true},
      {"LHCb Collaboration", true},
      {"CLEO Collaboration", true},
      {"Communications Board Working Group", true},
      {"HEMF Team", true},
      {"Skitka", true},  // No initials first.
      {"Moran KL", true},
      {"Kl Moran", true},
      {"\x94"
       "B Hansen",
       true},  // A small o-umlaut is no initial.
      {"-", true},
      {"KL Groupe", false},  // Only the whole word counts.
      {"ATLAS", false},
      {"CMS and LHCb COLLABORATIONS", true},
      {"WHO Expert Committee", true},
      {"KL Institute", true},  // Each word of the one list makes a body.
      {"P Survey", true},
      {"kl moran", true},
      {"- Moran", true},
  };
  // A corporate author comes out whole in braces, a person as
  // "Surname, Initials" (or as the initials alone).
  for (const auto& c : cases) {
    // Each name is tried bare and with white space around it, which must not change the verdict.
    for (std::string name :
         {std::string(c.name), "\t  " + std::string(c.name) + "  \v"}) {
      fill_raw({name});
      rewrite_modern_authors(raw, written, false, {});
      std::string out = written[0];
      // The brace alone does not decide, since a person's surname can be braced too, as in "{Van
      // de Vyver}, J."; the ", " before the initials tells the two apart.
      bool corporate =
          out.starts_with('{') && out.find(", ") == std::string::npos;
      EXPECT_EQ(c.corporate, corporate)
          << "name: \"" << name << "\" gives " << out;
    }
  }
}

// One list of names and what three forms must make of it. The test picks the expected lines
// through a pointer to member, so a further form needs a field here and a row in its columns.
struct NameCase {
  const char* what;
  Lines lines;
  // Tells the rewrite that the list was already cut when read, so it ends in " and others" or ",
  // et al." even though every name given here is written.
  bool list_cut;
  Lines bibtex;   // " and ", dots.
  Lines physrev;  // ", ", dots.
  Lines no_dots;  // " and ", no dots.
};

// The first word gives the initials and the rest the surname, less a suffix. In "CS Bullock Iii"
// the last word is lifted off and written as III, which makes "Bullock, III, C. S."; in "AB Jr" no
// other word is left, so Jr is the surname. A surname with a small-letter word after a capital one
// is braced, as in "{Sanchez de la Sierra}", or BibTeX would split it. "van Harreveld" starts
// small and needs no braces.
TEST(RewriteModernAuthors, NamesInEachForm) {
  // A name stays on the line where it began: "P" at the end of one line and "Ostrova" on the next
  // give "Ostrova, P. and" on the first. In the form with commas, two names are joined by " and"
  // alone, while three or more take commas and ", and" before the last. The separator that closes
  // a line loses its trailing space.
  static const NameCase cases[] = {
      {"initials dotted and spaced, the line ends kept",
       {"KL Moran, P Ostrova,", "D Falk"},
       false,
       {"Moran, K. L. and Ostrova, P. and", "Falk, D."},
       {"K. L. Moran, P. Ostrova, and", "D. Falk"},
       {"Moran, K L and Ostrova, P and", "Falk, D"}},
      {"two names on two lines",
       {"KL Moran,", "D Falk"},
       false,
       {"Moran, K. L. and", "Falk, D."},
       {"K. L. Moran and", "D. Falk"},
       {"Moran, K L and", "Falk, D"}},
      {"hyphenated initials keep the hyphen",
       {"J-S Caux, Y-Y Zhou, K-VH Tran"},
       false,
       {"Caux, J.-S. and Zhou, Y.-Y. and Tran, K.-V. H."},
       {"J.-S. Caux, Y.-Y. Zhou, and K.-V. H. Tran"},
       {"Caux, J-S and Zhou, Y-Y and Tran, K-V H"}},
      {"dots of the export made anew, stray hyphens dropped",
       {"K.L. Moran, -J- Roux, J--P Roux"},
       false,
       {"Moran, K. L. and Roux, J. and Roux, J.-P."},
       {"K. L. Moran, J. Roux, and J.-P. Roux"},
       {"Moran, K L and Roux, J and Roux, J-P"}},
      {"every word after the initials is the surname",
       {"MX Delli Carpini, CH De Vreese, F van Harreveld, JA de la Torre"},
       false,
       {"Delli Carpini, M. X. and De Vreese, C. H. and van Harreveld, F. and "
        "de la Torre, J. A."},
       {"M. X. Delli Carpini, C. H. De Vreese, F. van Harreveld, and "
        "J. A. de la Torre"},
       {"Delli Carpini, M X and De Vreese, C H and van Harreveld, F and "
        "de la Torre, J A"}},
      {"a surname BibTeX would split is braced whole",
       {"R Sanchez de la Sierra, J Van de Vyver, A Smith and Jones"},
       false,
       {"{Sanchez de la Sierra}, R. and {Van de Vyver}, J. and "
        "{Smith and Jones}, A."},
       {"R. Sanchez de la Sierra, J. Van de Vyver, and A. Smith and Jones"},
       {"{Sanchez de la Sierra}, R and {Van de Vyver}, J and "
        "{Smith and Jones}, A"}},
      {"suffixes in any case, with a dot or not",
       {"AA Alves Jr, CS Bullock Iii, JJ Theis III., K Kelley jr."},
       false,
       {"Alves, Jr., A. A. and Bullock, III, C. S. and Theis, III, J. J. and "
        "Kelley, Jr., K."},
       {"A. A. Alves Jr., C. S. Bullock III, J. J. Theis III, and "
        "K. Kelley Jr."},
       {"Alves, Jr., A A and Bullock, III, C S and Theis, III, J J and "
        "Kelley, Jr., K"}},
      {"the other suffixes, and a suffix after a prefix",
       {"A Roe Sr., B Roe Ii, C Roe IV, D Roe v, E van Roe Jr"},
       false,
       {"Roe, Sr., A. and Roe, II, B. and Roe, IV, C. and Roe, V, D. and "
        "van Roe, Jr., E."},
       {"A. Roe Sr., B. Roe II, C. Roe IV, D. Roe V, and E. van Roe Jr."},
       {"Roe, Sr., A and Roe, II, B and Roe, IV, C and Roe, V, D and "
        "van Roe, Jr., E"}},
      {"a suffix alone is the surname; initials alone stand as they are",
       {"AB Jr, KL, J-S., CD III"},
       false,
       {"Jr, A. B. and KL and J-S. and III, C. D."},
       {"A. B. Jr, KL, J-S., and C. D. III"},
       {"Jr, A B and KL and J-S. and III, C D"}},
      {"collaborations whole in braces",
       {"The BABAR Collaboration, B Aubert,", "CMS and LHCb Collaborations"},
       false,
       {"{The BABAR Collaboration} and Aubert, B. and",
        "{CMS and LHCb Collaborations}"},
       {"{The BABAR Collaboration}, B. Aubert, and",
        "{CMS and LHCb Collaborations}"},
       {"{The BABAR Collaboration} and Aubert, B and",
        "{CMS and LHCb Collaborations}"}},
      {"a name without initials is corporate, a suffix after it too",
       {"Skitka, Alves Jr"},
       false,
       {"{Skitka} and {Alves Jr}"},
       {"{Skitka} and {Alves Jr}"},
       {"{Skitka} and {Alves Jr}"}},
      {"code page 850 and UTF-8 letters are one letter each, and have a case",
       {"\x9D"
        "B Hansen, \xC3\x98"
        "B Hansen, J F\x94rster, E Gonz\xA0lez \x82vy, L Ab \x90vy"},
       false,
       {"Hansen, \x9D. B. and Hansen, \xC3\x98. B. and F\x94rster, J. and "
        "{Gonz\xA0lez \x82vy}, E. and Ab \x90vy, L."},
       {"\x9D. B. Hansen, \xC3\x98. B. Hansen, J. F\x94rster, "
        "E. Gonz\xA0lez \x82vy, and L. Ab \x90vy"},
       {"Hansen, \x9D B and Hansen, \xC3\x98 B and F\x94rster, J and "
        "{Gonz\xA0lez \x82vy}, E and Ab \x90vy, L"}},
      {"white space folded, empty names dropped",
       {"  KL   Moran ,, P\tOstrova ,", ""},
       false,
       {"Moran, K. L. and Ostrova, P."},
       {"K. L. Moran and P. Ostrova"},
       {"Moran, K L and Ostrova, P"}},
      {"a line without a closing comma runs on",
       {"KL Moran, P", "Ostrova, D Falk"},
       false,
       {"Moran, K. L. and Ostrova, P. and", "Falk, D."},
       {"K. L. Moran, P. Ostrova, and", "D. Falk"},
       {"Moran, K L and Ostrova, P and", "Falk, D"}},
      {"a list the reader cut has no last and",
       {"KL Moran, P Ostrova,", "BS Chang,"},
       true,
       {"Moran, K. L. and Ostrova, P. and", "Chang, B. S. and others"},
       {"K. L. Moran, P. Ostrova,", "B. S. Chang, et al."},
       {"Moran, K L and Ostrova, P and", "Chang, B S and others"}},
      {"an empty first slot",
       {"", "KL Moran"},
       false,
       {"Moran, K. L."},
       {"K. L. Moran"},
       {"Moran, K L"}},
      {"no names at all", {",  ,"}, false, {""}, {""}, {""}},
      {"a name is text: a backslash, a brace or a TeX special makes no command",
       {"J Smith\\alpha, AB O\\\"Brien, CD $\\alpha$, E van de\\Berg"},
       false,
       {"Smith\\textbackslash{}alpha, J. and O\\textbackslash{}\"Brien, A. B. "
        "and \\$\\textbackslash{}alpha\\$, C. D. and van "
        "de\\textbackslash{}Berg, E."},
       {"J. Smith\\textbackslash{}alpha, A. B. O\\textbackslash{}\"Brien, C. "
        "D. \\$\\textbackslash{}alpha\\$, and E. van de\\textbackslash{}Berg"},
       {"Smith\\textbackslash{}alpha, J and O\\textbackslash{}\"Brien, A B and "
        "\\$\\textbackslash{}alpha\\$, C D and van de\\textbackslash{}Berg, "
        "E"}},
      {"hostile names; an escape starts a word in small letters, as BibTeX "
       "reads it",
       {"$\\alpha$, G {Brace} Smith, I Ab}cd, F 50% & Co#1_x^2~y, E Van "
        "\\Berg, H \\Berg Smith"},
       false,
       {"{\\$\\textbackslash{}alpha\\$} and "
        "{\\textbraceleft{}Brace\\textbraceright{} Smith}, G. and "
        "{Ab\\textbraceright{}cd}, I. and 50\\% \\& Co\\#1\\_x\\^{}2~y, F. and "
        "{Van \\textbackslash{}Berg}, E. and \\textbackslash{}Berg Smith, H."},
       {"{\\$\\textbackslash{}alpha\\$}, G. "
        "\\textbraceleft{}Brace\\textbraceright{} Smith, I. "
        "Ab\\textbraceright{}cd, F. 50\\% \\& Co\\#1\\_x\\^{}2~y, E. Van "
        "\\textbackslash{}Berg, and H. \\textbackslash{}Berg Smith"},
       {"{\\$\\textbackslash{}alpha\\$} and "
        "{\\textbraceleft{}Brace\\textbraceright{} Smith}, G and "
        "{Ab\\textbraceright{}cd}, I and 50\\% \\& Co\\#1\\_x\\^{}2~y, F and "
        "{Van \\textbackslash{}Berg}, E and \\textbackslash{}Berg Smith, H"}},
  };
  static const struct {
    const char* name;
    // The flags in order: " and " instead of commas between names, dots after the initials, and
    // the surname first.
    NameForm form;
    Lines NameCase::*expected;
  } columns[] = {
      {"BibTeX", {true, true, true}, &NameCase::bibtex},
      {"Phys. Rev.", {false, true, false}, &NameCase::physrev},
      {"no dots", {true, false, true}, &NameCase::no_dots},
  };
  for (const auto& column : columns) {
    for (const auto& c : cases) {
      fill_raw(c.lines);
      // The slots are filled for each form, so nothing written for the form before can pass for
      // this result.
      bool cut = rewrite_modern_authors(raw, written, c.list_cut, column.form);
      EXPECT_EQ(joined(c.*column.expected), joined(field_lines()))
          << c.what << ", " << column.name;
      // The return value reports names left out by this call. It stays false for the list the
      // reader had cut, since all the names that were passed in fit.
      EXPECT_FALSE(cut) << c.what << ", " << column.name;
    }
  }
  // fill_raw() put "Not Left" into every written slot, so an empty second slot shows that the
  // rewrite itself cleared it.
  fill_raw({"", ""});
  rewrite_modern_authors(raw, written, false, {});
  EXPECT_STREQ("", written[1]) << "an empty list leaves two empty slots";
}

// Initials beyond ASCII as commands where bibtex abbreviates them; the
// surname keeps its letters.
TEST(RewriteModernAuthors, InitialsAsCommandsForBibtex) {
  fill_raw(
      {"\x9D"
       "B F\x94rster, \xC3\x89M Roe, J-\x90 Roe"});
  NameForm form;
  // The braces hold the letter and its command but not the dot, as in "{\O}. B.", and a hyphen
  // still joins two initials: "J.-{\'E}.".
  form.command_initials = true;
  rewrite_modern_authors(raw, written, false, form);
  EXPECT_EQ("[F\x94rster, {\\O}. B. and Roe, {\\'E}. M. and Roe, J.-{\\'E}.]",
            joined(field_lines()));
}

// White space inside and around names is found wherever it stands against
// the blocks the line is read in.
TEST(RewriteModernAuthors, WhiteSpaceAtEveryPlaceOfALine) {
  // Forty offsets push the same list along its line one place at a time. The three lists differ
  // only in their white space, so all of them must give the same two names.
  for (std::size_t before = 0; before < 40; ++before) {
    for (const char* list : {"KL  Moran ,\t P\vOstrova  ", "KL Moran,P Ostrova",
                             "KL\tMoran, P Ostrova \r"}) {
      fill_raw({std::string(before, ' ') + list});
      rewrite_modern_authors(raw, written, false, {});
      EXPECT_EQ("[Moran, K. L. and Ostrova, P.]", joined(field_lines()))
          << before << " spaces before " << list;
    }
  }
}

// Nine full lines of short names grow past their slots: names move to later
// lines, and those that fit on no line are left out for " and others".
TEST(RewriteModernAuthors, ListPastTheFieldIsCutWithItsEnding) {
  // A name such as "AB Cd0, " takes 8 characters, and the loop stops at 504, which is 63 names a
  // line. Written as "A. B. Cd0, " it takes 11, so 63 of them need 693 characters where a slot
  // holds 511. Nine lines hold 567 names, or 6237 characters for 4599 places, so even a full field
  // cannot take them all.
  Lines lines;
  int count = 0;
  for (std::size_t i = 0; i + 1 < FIELD_SLOTS; ++i) {
    std::string line;
    while (line.size() + 10 < SLOT_WIDTH - 1) {
      // The running digit makes neighbouring names differ: the list starts with Cd0 and Cd1 and
      // repeats after Cd9.
      line += "AB Cd" + std::to_string(count++ % 10) + ", ";
    }
    lines.push_back(line);
  }
  for (bool and_separator : {true, false}) {
    fill_raw(lines);
    EXPECT_TRUE(rewrite_modern_authors(raw, written, false,
                                       {and_separator, true, false}));
    Lines out = field_lines();
    // All slots but the last are used; the last has to stay empty to end the field.
    ASSERT_EQ(FIELD_SLOTS - 1, out.size());
    std::string ending = and_separator ? " and others" : ", et al.";
    const std::string& last = out.back();
    // The ending must fit whole on the last line, so room for it has to be kept when the names are
    // placed.
    EXPECT_EQ(ending, last.substr(last.size() - ending.size()));
    std::string text;
    for (const auto& line : out) {
      EXPECT_LE(line.size(), SLOT_WIDTH - 1);
      // The added space closes each line, so a surname cut after its C at a line's end would read
      // "A. B. C ", which the last check looks for.
      text += line + ' ';
    }
    // Every name written is whole, in its order.
    EXPECT_EQ(0u, text.find("A. B. Cd0"));
    EXPECT_NE(std::string::npos, text.find("A. B. Cd9"));
    EXPECT_EQ(std::string::npos, text.find("A. B. C "));
  }
}

TEST(RewriteModernAuthors, NameLongerThanALineIsLeftOut) {
  // 300 initials fit in a slot as they are read, but with a dot and a space each they take about
  // 900 characters, more than any slot holds.
  std::string initials(300, 'K');
  fill_raw({initials + " Moran"});
  EXPECT_TRUE(rewrite_modern_authors(raw, written, false, {}));
  // With no name before it, the ending stands alone, without its " and ".
  EXPECT_EQ("[others]", joined(field_lines()));
  fill_raw({"P Ostrova, " + initials + " Moran, D Falk"});
  EXPECT_TRUE(
      rewrite_modern_authors(raw, written, false, {false, true, false}));
  // D Falk would still fit, but comes after the name that did not: the list stops at the first
  // name left out, so "et al." stands for all the names from there on.
  EXPECT_EQ("[P. Ostrova, et al.]", joined(field_lines()));
}

}  // namespace
}  // namespace refmill
