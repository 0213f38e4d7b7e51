#include "writer/title_protection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/article_record.h"
#include "reader/text.h"

namespace refmill {
namespace {

using Lines = std::vector<std::string>;

char title[FIELD_SLOTS][SLOT_WIDTH];

// The title's lines after protection, up to its first empty slot after the
// first.
Lines protected_lines(const Lines& lines) {
  for (auto& slot : title) copy_text(slot, "Not Read GeV");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    copy_text(title[i], lines[i].c_str());
  }
  title[lines.size()][0] = '\0';
  protect_title(title);
  Lines out;
  for (std::size_t i = 0; i < FIELD_SLOTS; ++i) {
    if (i != 0 && title[i][0] == '\0') break;
    out.emplace_back(title[i]);
  }
  return out;
}

std::string joined(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += "[" + line + "]";
  return text;
}

TEST(ProtectTitle, WordsWhoseCapitalsMustStay) {
  static const struct {
    Lines title;
    Lines expected;
  } cases[] = {
      // Acronyms, capitals after the first letter, formulas.
      {{"PYTHIA 6.4 Physics and Manual"}, {"{PYTHIA} 6.4 Physics and Manual"}},
      {{"Jets at 7 TeV in the LHCb and LHC detectors"},
       {"Jets at 7 {TeV} in the {LHCb} and {LHC} detectors"}},
      {{"Formation of H2CO and CO2 in 3D ice"},
       {"Formation of {H2CO} and {CO2} in {3D} ice"}},
      {{"QCD-based models of McDonald"}, {"{QCD}-based models of {McDonald}"}},
      // Single capitals, but not the article.
      {{"Type I errors in B meson decays: A review"},
       {"Type {I} errors in {B} meson decays: A review"}},
      {{"Voter Turnout in U. S. Elections"},
       {"Voter Turnout in {U}. {S}. Elections"}},
      // Title case and sentence case alone need nothing.
      {{"Experiments in Filtering Political Opinions"},
       {"Experiments in Filtering Political Opinions"}},
      {{"Large-Scale Municipal Reform, 1990s"},
       {"Large-Scale Municipal Reform, 1990s"}},
      // Across lines, each word on its own line.
      {{"The interactions of the", "Tevatron and LHC"},
       {"The interactions of the", "Tevatron and {LHC}"}},
      // Letters of code page 850 and of UTF-8.
      {{"\x99NORM and \xC3\x96NORM in \x9A"
        "ber"},
       {"{\x99NORM} and {\xC3\x96NORM} in \x9A"
        "ber"}},
      // A UTF-8 symbol whose bytes look like capitals of code page 850.
      {{"a \xE2\x80\x99 b"}, {"a \xE2\x80\x99 b"}},
      // A title all in capitals is left to the style.
      {{"DIFFUSE SCATTERING FROM", "ROUGH SURFACES"},
       {"DIFFUSE SCATTERING FROM", "ROUGH SURFACES"}},
      {{"DECAY OF $\\alpha$ PARTICLES"}, {"DECAY OF $\\alpha$ PARTICLES"}},
      // One word alone in capitals is an acronym, not such a title.
      {{"PYTHIA 6.4"}, {"{PYTHIA} 6.4"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(joined(c.expected), joined(protected_lines(c.title)))
        << "title: " << joined(c.title);
  }
}

TEST(ProtectTitle, TexAlreadyInTheTitle) {
  static const struct {
    Lines title;
    Lines expected;
  } cases[] = {
      // Math is left to -e, which puts braces around it.
      {{"Dalitz plot of the $D^+\\to K^-K^+K^+$ decay"},
       {"{Dalitz} plot of the $D^+\\to K^-K^+K^+$ decay"}},
      {{"Mass of $10^GeV$ states"}, {"Mass of $10^GeV$ states"}},
      // Math pairs run across lines.
      {{"Decay of $B", "\\to X$ at LHC"}, {"Decay of $B", "\\to X$ at {LHC}"}},
      // A last dollar sign without a partner is text; an escaped one is no
      // dollar sign at all.
      {{"Costs of $5 for A and $X$ in GeV"},
       {"Costs of $5 for A and ${X}$ in {GeV}"}},
      {{"Prices in \\$ and \\$ for GeV"}, {"Prices in \\$ and \\$ for {GeV}"}},
      // Capital commands without arguments; others left.
      {{"The $\\Delta$ resonance in \\LaTeX and \\Delta"},
       {"The $\\Delta$ resonance in {\\LaTeX} and {\\Delta}"}},
      {{"\\Big( x \\Big) and \\Vec x and \\Gamma{x}"},
       {"\\Big( x \\Big) and \\Vec x and \\Gamma{x}"}},
      {{"Spin of the \\alpha state"}, {"Spin of the \\alpha state"}},
      // Braces: their contents stay as they are, escaped ones count too.
      {{"The {LHC} and {\\\"U}ber and \\{PUS\\} in GeV"},
       {"The {LHC} and {\\\"U}ber and \\{PUS\\} in {GeV}"}},
      {{"Sch\\\"Onberg and \\'E"}, {"Sch\\\"Onberg and \\'E"}},
      // A backslash before a letter beyond ASCII stands alone, as -e reads
      // it: no brace goes into the letter's bytes, and none after the
      // backslash, which would make a "\{".
      {{"The \\\xC3\x96NORM and \\\x99NORM of GeV"},
       {"The \\\xC3\x96NORM and \\\x99NORM of {GeV}"}},
      // The letter after it counts: a small one makes the title no title
      // of capitals.
      {{"\\\x81", "DIFFUSE SCATTERING"}, {"\\\x81", "{DIFFUSE} {SCATTERING}"}},
      // A closing brace without a partner changes nothing; after an opening
      // one without a partner nothing more is protected.
      {{"GeV} and LHC"}, {"{GeV}} and {LHC}"}},
      {{"GeV { and LHC"}, {"{GeV} { and LHC"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(joined(c.expected), joined(protected_lines(c.title)))
        << "title: " << joined(c.title);
  }
}

// Braces that do not fit are left out from the end of the line; the text is
// never cut.
TEST(ProtectTitle, LineKeepsWithinItsSlot) {
  std::string line;
  for (int i = 0; i < 100; ++i) line += "GeV ";
  Lines out = protected_lines({line, "LHC"});
  ASSERT_EQ(2u, out.size());
  // 400 bytes and the 55 pairs that fit in a slot of 511.
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += i < 55 ? "{GeV} " : "GeV ";
  EXPECT_EQ(expected, out[0]);
  EXPECT_EQ("{LHC}", out[1]);
}

// Proper nouns of the built-in table keep their capitals, by the same rules
// of math, braces and titles in capitals.
TEST(ProtectProperNouns, ListedWordsBracedWhereTheStylesWouldLowerThem) {
  static const struct {
    Lines title;
    Lines expected;
  } cases[] = {
      {{"Bose-Einstein condensate and Raman spectroscopy"},
       {"{Bose}-{Einstein} condensate and {Raman} spectroscopy"}},
      {{"Voting in Britain: the British and European", "Elections"},
       {"Voting in {Britain}: the {British} and {European}", "Elections"}},
      // A possessive, code page 850 and UTF-8 letters.
      {{"Einstein's and Schr\x94"
        "dinger's cats, Poincar\xC3\xA9 maps"},
       {"{Einstein}'s and {Schr\x94"
        "dinger}'s cats, {Poincar\xC3\xA9} maps"}},
      // Only the word whole, as listed: not in small letters, not glued to
      // other letters or digits, not a command's name.
      {{"einstein Einsteinium Ramanx \\sc Raman"},
       {"einstein Einsteinium Ramanx \\sc {Raman}"}},
      // Common words stay as they are.
      {{"May elections in March: Turkey and Mercury"},
       {"May elections in March: Turkey and Mercury"}},
      // Inside braces and math nothing changes; an escaped dollar is text.
      {{"{Raman} lines, $Raman$ and \\$ Raman"},
       {"{Raman} lines, $Raman$ and \\$ {Raman}"}},
      {{"The \\{Raman\\} Monte Carlo"}, {"The \\{Raman\\} {Monte} {Carlo}"}},
      // A title in capitals is left whole.
      {{"RAMAN SPECTRA OF", "EINSTEIN SOLIDS IN EUROPE"},
       {"RAMAN SPECTRA OF", "EINSTEIN SOLIDS IN EUROPE"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(joined(c.expected), joined(protected_lines(c.title)))
        << joined(c.title);
  }
}

TEST(ProtectProperNouns, BracesThatDoNotFitAreLeftOut) {
  // The longest line a slot holds, and one that has room for two bytes.
  std::string line = std::string(SLOT_WIDTH - 7, 'x') + " Raman";
  EXPECT_EQ("[" + line + "]", joined(protected_lines({line})));
  line = std::string(SLOT_WIDTH - 9, 'x') + " Raman";
  EXPECT_EQ("[" + std::string(SLOT_WIDTH - 9, 'x') + " {Raman}]",
            joined(protected_lines({line})));
  // Where the room runs out, the proper nouns take it before the other
  // words, wherever they stand.
  // Room for four pairs of braces is left.
  const std::string words = " I Raman J Fermi K Higgs L Bose M Raman";
  const std::string start(SLOT_WIDTH - 1 - 9 - words.size(), 'x');
  const std::string expected =
      " I {Raman} J {Fermi} K {Higgs} L {Bose} M Raman";
  EXPECT_EQ("[" + start + expected + "]",
            joined(protected_lines({start + words})));
}

}  // namespace
}  // namespace refmill
