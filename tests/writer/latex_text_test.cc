#include "writer/latex_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "reader/article_record.h"
#include "reader/text.h"
#include "tests/escaped.h"
#include "writer/tex_commands.h"
#include "writer/tex_commands_table.h"

namespace refmill {
namespace {

// The scratch space of the writing, as the record loop owns it.
LatexField field;

// The first member turns the LaTeX conversion on, the second asks for letters in UTF-8. With both
// off, as in TextForm{}, bytes pass through as they stand.
constexpr TextForm LATEX{true, false};
constexpr TextForm LATEX_UTF8{true, true};
constexpr TextForm UTF8{false, true};

// One line at a time is written here. It has the room for a text of SOURCE_WIDTH bytes, so a
// longer text given to converted() could outgrow it.
static char out[latex_text_room(SOURCE_WIDTH)];

// The lines of the field last scanned, as put_latex_line(field) writes them.
std::vector<std::string> written_lines() {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < field.line_count; ++i) {
    char* end = put_latex_line(field, i, out);
    lines.emplace_back(out, end);
  }
  return lines;
}

std::string converted(const char* text, TextForm form) {
  scan_latex_text(field, text, std::strlen(text) + 1, form);
  return written_lines().at(0);
}

TEST(LatexText, OneLine) {
  static const struct {
    const char* input;
    const char* latex;
    const char* latex_utf8;  // nullptr: as with -e alone.
  } cases[] = {
      // The specials alone and escaped already, outside math and in it.
      {"90% & #1", "90\\% \\& \\#1", nullptr},
      {"\\& \\% \\# \\$ \\_", "\\& \\% \\# \\$ \\_", nullptr},
      {"$a\\&b%c#$", "{$a\\&b\\%c\\#$}", nullptr},
      {"a_b^c", "a\\_b\\^{}c", nullptr},
      {"$a_b^c$", "{$a_b^c$}", nullptr},
      {"<x> |y|", "\\textless{}x\\textgreater{} \\textbar{}y\\textbar{}",
       nullptr},
      {"$x<y|z$", "{$x<y|z$}", nullptr},
      {"~ ' ` \" - @ * [ ] ( )", "~ ' ` \" - @ * [ ] ( )", nullptr},
      // "$" pairs: a lone one, empty pairs, pairs that are no good math.
      {"$50 or more", "\\$50 or more", nullptr},
      {"$a$$b$", "{$a$}{$b$}", nullptr},
      {"$$", "\\$\\$", nullptr},
      {"$ $", "\\$ \\$", nullptr},
      {"$x^$", "\\$x\\^{}\\$", nullptr},
      {"$x_ $", "\\$x\\_ \\$", nullptr},
      {"$x^2^3$", "\\$x\\^{}2\\^{}3\\$", nullptr},
      {"$x^{a}_b^c$", "\\$x\\^{}{a}\\_b\\^{}c\\$", nullptr},
      {"$x'^2$ $x^2'$", "{$x'^2$} \\$x\\^{}2'\\$", nullptr},
      {"$x^'$", "\\$x\\^{}'\\$", nullptr},
      {"$x''^2_3$ $x'_1'$ $x' '$", "{$x''^2_3$} \\$x'\\_1'\\$ \\$x' '\\$",
       nullptr},
      {"$\\frac{a}$", "\\$\\textbackslash{}frac{a}\\$", nullptr},
      {"$\\left(x\\right)$",
       "\\$\\textbackslash{}left(x\\textbackslash{}right)\\$", nullptr},
      {"$\\text{GeV}$", "\\$\\textbackslash{}text{GeV}\\$", nullptr},
      {"$\\rm d\\it x$ $\\em x$", "{$\\rm d\\it x$} \\$\\em x\\$", nullptr},
      {"$\\'e$", "\\$\\'e\\$", nullptr},
      {"$\\sqrt{s_{_{NN}}}$=200", "{$\\sqrt{s_{_{NN}}}$}=200", nullptr},
      {"$D^0\\to K^{*\\pm}K^\\mp$", "{$D^0\\to K^{*\\pm}K^\\mp$}", nullptr},
      {"$\\frac12 + \\bar x$", "{$\\frac12 + \\bar x$}", nullptr},
      {"$x^\\int$", "\\$x\\^{}{$\\int$}\\$", nullptr},
      {"$\\Delta\\sigma_\\mathrm{ee}$ $x^\\frac12$ $x'^\\frac12$",
       "{$\\Delta\\sigma_\\mathrm{ee}$} {$x^\\frac12$} "
       "\\$x'\\^{}\\textbackslash{}frac12\\$",
       nullptr},
      {"$x_\\sqrt{2}$", "\\$x\\_{$\\sqrt{2}$}\\$", nullptr},
      {"\\sigma_\\mathrm{ee}", "{$\\sigma_\\mathrm{ee}$}", nullptr},
      {"$\\rm d\\,x$", "{$\\rm d\\,x$}", nullptr},
      // Commands outside math.
      {"Z^0 \\to 2\\gamma", "Z\\^{}0 {$\\to$} 2{$\\gamma$}", nullptr},
      {"\\alpha-decay", "{$\\alpha$}-decay", nullptr},
      {"\\Phi_ij \\Delta l", "{$\\Phi_i$}j {$\\Delta$} l", nullptr},
      {"1/f^\\alpha", "1/f\\^{}{$\\alpha$}", nullptr},
      {"\\frac{1}{|x|}dx", "{$\\frac{1}{|x|}$}dx", nullptr},
      {"\\frac {a} {b}^2", "{$\\frac {a} {b}^2$}", nullptr},
      {"\\frac{1}", "\\textbackslash{}frac{1}", nullptr},
      {"\\sqrt 2", "\\textbackslash{}sqrt 2", nullptr},
      {"\\sqrt{$x$}", "\\textbackslash{}sqrt{{$x$}}", nullptr},
      {"\\alpha^", "{$\\alpha$}\\^{}", nullptr},
      {"\\'e \\\"{o} \\^\\i \\c c", "\\'e \\\"{o} \\^\\i \\c c", nullptr},
      {"\\' e", "\\textbackslash{}' e", nullptr},
      {"\\emph{x} \\it y \\O", "\\emph{x} \\it y \\O", nullptr},
      {"\\emph", "\\textbackslash{}emph", nullptr},
      {"\\emph{x", "\\textbackslash{}emph\\textbraceleft{}x", nullptr},
      {"\\emphtogether", "\\textbackslash{}emphtogether", nullptr},
      {"\\unknown{x}", "\\textbackslash{}unknown{x}", nullptr},
      {"\\cal C \\TeX", "\\textbackslash{}cal C \\textbackslash{}TeX", nullptr},
      {"a\\\\b \\(x\\)",
       "a\\textbackslash{}\\textbackslash{}b "
       "\\textbackslash{}(x\\textbackslash{})",
       nullptr},
      {"M.V.\\ Zhukov\\,Z. x\\ ", "M.V.{\\ }Zhukov{\\,}Z. x{\\ }", nullptr},
      {"C:\\", "C:\\textbackslash{}", nullptr},
      // Braces, balanced and not.
      {"{a}", "{a}", nullptr},
      {"{a", "\\textbraceleft{}a", nullptr},
      {"a}", "a\\textbraceright{}", nullptr},
      {"}{", "\\textbraceright{}\\textbraceleft{}", nullptr},
      {"{{a}", "\\textbraceleft{}{a}", nullptr},
      {"\\{PUS\\}", "\\{PUS\\}", nullptr},
      {"\\{PUS}", "\\textbraceleft{}PUS\\textbraceright{}", nullptr},
      {"{ \\} }", "{ \\textbraceright{} }", nullptr},
      {"{a $x$ b}", "{a {$x$} b}", nullptr},
      {"{a $b} c$", "{a \\$b} c\\$", nullptr},
      {"$x\\{$ \\}", "{$x\\lbrace $} \\textbraceright{}", nullptr},
      {"$^{12}m C}", "\\$\\^{}{12}m C\\textbraceright{}", nullptr},
      // Code page 850 letters and symbols.
      {"Sundstr\x94m, Fr\x81hwirth", "Sundstr{\\\"o}m, Fr{\\\"u}hwirth",
       "Sundstr\xC3\xB6m, Fr\xC3\xBChwirth"},
      {"\x9B \xE1 \x92 \x86", "{\\o} {\\ss} {\\AE} {\\aa}",
       "\xC3\xB8 \xC3\x9F \xC3\x86 \xC3\xA5"},
      // Accents on the letter i itself: biber makes a dotless i and a
      // combining accent of {\\'\\i}, which LaTeX refuses.
      {"\xA1\x8D \xD5", "{\\'i}{\\`i} {\\i}", "\xC3\xAD\xC3\xAC \xC4\xB1"},
      {"\xD0\xE7", "{d}{th}", nullptr},
      // Beyond Latin Extended-A: the accent command, in UTF-8 only where
      // LaTeX's utf8 input with T1 defines the letter; "?" for a letter
      // without a form.
      {"\xC8\xA7 \xC7\x8E \xE1\xB8\xA5", "{\\.a} {\\v a} {\\d h}",
       "{\\.a} \xC7\x8E \xE1\xB8\xA5"},
      {"\xF0\x9F\x98\x80", "?", nullptr},
      {"5\xE6m \xF1 2 20\xF8"
       "C \xFD",
       "5{$\\mu$}m {$\\pm$} 2 20{$^\\circ$}C {$^{2}$}", nullptr},
      {"$5\xE6m \xFD x^\xFD$", "{$5\\mu m {^{2}} x^{^{2}}$}", nullptr},
      {"$x\x94$", "\\$x{\\\"o}\\$", "\\$x\xC3\xB6\\$"},
      {"\xFF\xF0", "~\\-", "\xC2\xA0\xC2\xAD"},
      {"\xB3\xBA\xDB", "???", nullptr},
      // UTF-8 letters give what the same letters of code page 850 give.
      {"Sundstr\xC3\xB6m", "Sundstr{\\\"o}m", "Sundstr\xC3\xB6m"},
      {"\303\230B \xC5\x81\303\263d\xC5\xBA", "{\\O}B {\\L}{\\'o}d{\\'z}",
       "\303\230B \xC5\x81\303\263d\xC5\xBA"},
      {"\xCE\xB1-decay \xE2\x86\x92 \xE2\x80\x9Cq\xE2\x80\x9D",
       "{$\\alpha$}-decay {$\\rightarrow$} ``q''",
       "{$\\alpha$}-decay {$\\rightarrow$} \xE2\x80\x9Cq\xE2\x80\x9D"},
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80", "??", nullptr},
      // Bytes that are not UTF-8 are letters of code page 850, each alone.
      {"\xC3(", "?(", nullptr},
      {"\xE2\x82", "{\\^O}{\\'e}", "\xC3\x94\xC3\xA9"},
      {"\xC0\x80", "?{\\c C}", "?\xC3\x87"},
      // Control characters.
      {"a\x01"
       "b\x7F\tc\fd",
       "a?b?\tc d", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.latex, converted(c.input, LATEX))
        << "input: " << escaped(c.input);
    const char* latex_utf8 = c.latex_utf8 != nullptr ? c.latex_utf8 : c.latex;
    EXPECT_EQ(latex_utf8, converted(c.input, LATEX_UTF8))
        << "input with -u: " << escaped(c.input);
  }
}

// The last row shows how bytes are told apart: 0xC3 would open a UTF-8 letter of two bytes, but
// "(" cannot continue one, so 0xC3 is taken as the box character of code page 850 and becomes
// three bytes. The control byte 0x01 stays, where the LaTeX form would write "?".
TEST(LatexText, Utf8AloneConvertsCodePage850AndKeepsEverythingElse) {
  static const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"90% $x_1$ {a \\alpha", "90% $x_1$ {a \\alpha"},
      {"Sundstr\x94m \xE6 \xB3", "Sundstr\xC3\xB6m \xC2\xB5 \xE2\x94\x82"},
      {"Sundstr\xC3\xB6m \xE4\xB8\xAD", "Sundstr\xC3\xB6m \xE4\xB8\xAD"},
      {"\xC3(\x01", "\xE2\x94\x9C(\x01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, converted(c.input, UTF8))
        << "input: " << escaped(c.input);
  }
  // With neither conversion asked for, even the code page 850 byte 0x94 and the lone brace come
  // out unchanged.
  EXPECT_EQ("90% {a \x94", converted("90% {a \x94", TextForm{}));
}

// A special byte is found wherever it stands in a line, at either end and
// on either side of each block of 16 bytes the scans look at, and a plain
// byte that resembles one ("=", "?", "]", "~", a tab) is copied.
TEST(LatexText, FindsASpecialAtEveryPlaceOfALine) {
  // Rows whose two texts are equal are the plain look-alikes. The second loop below relies on this
  // to decide which lines copy_plain_line() must accept. Braces and "$" stand alone in these
  // lines, so they take the forms for characters without a partner.
  static const struct {
    const char* special;
    const char* written;
  } cases[] = {
      {"&", "\\&"},
      {"#", "\\#"},
      {"%", "\\%"},
      {"_", "\\_"},
      {"^", "\\^{}"},
      {"<", "\\textless{}"},
      {">", "\\textgreater{}"},
      {"|", "\\textbar{}"},
      {"$", "\\$"},
      {"{", "\\textbraceleft{}"},
      {"}", "\\textbraceright{}"},
      {"\\", "\\textbackslash{}"},
      {"\x7F", "?"},
      {"\x01", "?"},
      {"\x94", "{\\\"o}"},
      {"=", "="},
      {"?", "?"},
      {"]", "]"},
      {"~", "~"},
      {"\t", "\t"},
      {"!", "!"},
  };
  for (const auto& c : cases) {
    // Lengths 0 to 39 before the special put it at every offset of the first two blocks of 16 and
    // in the first half of the third. The lengths after it make the text end just before, on and
    // just after a block's edge.
    for (std::size_t before = 0; before < 40; ++before) {
      for (std::size_t after : {0, 1, 15, 16, 17}) {
        std::string plain_before(before, 'a');
        std::string plain_after(after, 'b');
        std::string line = plain_before + c.special + plain_after;
        std::string expected = plain_before + c.written + plain_after;
        EXPECT_EQ(expected, converted(line.c_str(), LATEX))
            << "special " << escaped(c.special) << " after " << before;
      }
    }
  }
  // copy_plain_line() takes the plain lines whole from a slot, whose bytes
  // after the zero are old text, and refuses the others.
  for (const auto& c : cases) {
    for (std::size_t before = 0; before < 80; ++before) {
      char slot[SLOT_WIDTH];
      // Filling the slot with "&" makes the old text matter: a scan that let bytes behind the zero
      // count would see a special and refuse a plain line.
      std::memset(slot, '&', sizeof slot);
      std::string line = std::string(before, 'a') + c.special + "b";
      std::memcpy(slot, line.c_str(), line.size() + 1);
      char copy[SLOT_WIDTH];
      std::size_t length = copy_plain_line(slot, SLOT_WIDTH, LATEX, copy);
      // True only for the look-alike rows, where writing the line changes nothing. For "&" the
      // written line holds "\&", so the answer must be NOT_PLAIN.
      if (line == std::string(before, 'a') + c.written + "b") {
        // ASSERT and not EXPECT, because the next line builds a string of this length, and
        // NOT_PLAIN is no length to copy by.
        ASSERT_EQ(line.size(), length) << escaped(line);
        EXPECT_EQ(line, std::string(copy, length));
      } else {
        EXPECT_EQ(NOT_PLAIN, length) << escaped(line);
      }
    }
  }
  // The letter grows from one byte to two, so what follows is written one place further on than it
  // was read. The braces stay as they are, since this form has no LaTeX conversion.
  for (std::size_t before = 0; before < 40; ++before) {
    std::string line = std::string(before, 'a') + "\x94" + "b{}";
    EXPECT_EQ(std::string(before, 'a') + "\xC3\xB6" + "b{}",
              converted(line.c_str(), UTF8))
        << "with -u, after " << before;
  }
}

// What counts as plain follows the form; a text that fills its buffer
// without a zero is taken whole.
TEST(LatexText, CopiesAPlainLineAsTheFormSeesIt) {
  // The same bytes can be plain in one form and not in another: "$" and braces matter only to
  // LaTeX, and 0x82 matters as soon as either LaTeX or UTF-8 is asked for.
  static const struct {
    TextForm form;
    const char* text;
    bool plain;
  } cases[] = {
      {UTF8, "a{b}$ & c", true},     {UTF8, "caf\x82", false},
      {TextForm{}, "a{\x94$", true}, {LATEX_UTF8, "caf\x82", false},
      {LATEX_UTF8, "cafe", true},
  };
  for (const auto& c : cases) {
    char copy[SLOT_WIDTH];
    std::size_t length =
        copy_plain_line(c.text, std::strlen(c.text) + 1, c.form, copy);
    if (c.plain) {
      ASSERT_EQ(std::strlen(c.text), length) << escaped(c.text);
      EXPECT_EQ(std::string(c.text), std::string(copy, length));
    } else {
      EXPECT_EQ(NOT_PLAIN, length) << escaped(c.text);
    }
  }
  // No zero stands anywhere in this buffer, so only the size given can end the copy. The target
  // has exactly the same size, which leaves no place for a zero after the text, and the two are
  // compared by memcmp() for that reason.
  static char full[SLOT_WIDTH];
  std::memset(full, 'a', sizeof full);
  static char copy[SLOT_WIDTH];
  ASSERT_EQ(SLOT_WIDTH, copy_plain_line(full, SLOT_WIDTH, LATEX, copy));
  EXPECT_EQ(0, std::memcmp(full, copy, SLOT_WIDTH));
}

std::vector<std::string> converted_field(const std::vector<std::string>& lines,
                                         TextForm form) {
  static char slots[LONG_FIELD_SLOTS][SLOT_WIDTH];
  for (std::size_t i = 0; i < lines.size(); ++i) {
    copy_text(slots[i], lines[i].c_str());
  }
  slots[lines.size()][0] = '\0';
  copy_text(slots[lines.size() + 1], "not read");
  scan_latex_field(field, slots, LONG_FIELD_SLOTS, form);
  return written_lines();
}

// "$" and braces pair over the whole field, across its lines.
TEST(LatexText, PairsAcrossTheLinesOfAField) {
  static const struct {
    std::vector<std::string> lines;
    std::vector<std::string> expected;
    bool mended;
  } cases[] = {
      {{"mass $m", "\\approx 5$ GeV"}, {"mass {$m", "\\approx 5$} GeV"}, false},
      {{"{a", "b}"}, {"{a", "b}"}, false},
      {{"$x", "$y$"}, {"{$x", "$}y\\$"}, false},
      {{"{a $b", "c} d$"}, {"{a \\$b", "c} d\\$"}, false},
      {{"{a $x", "$ b}"}, {"{a {$x", "$} b}"}, false},
      {{"$\\{x", "$ \\}"}, {"{$\\lbrace x", "$} \\textbraceright{}"}, true},
      {{"{a", "b", "c"}, {"\\textbraceleft{}a", "b", "c"}, true},
      {{"", "a%"}, {"", "a\\%"}, false},
      {{"", ""}, {""}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, converted_field(c.lines, LATEX))
        << "first line: " << c.lines[0];
    EXPECT_EQ(c.mended, field.braces_mended) << "first line: " << c.lines[0];
  }
  converted("{a}", LATEX);
  EXPECT_FALSE(field.braces_mended);
}

// Each letter with a math form stays math inside a formula, so no form
// holds a command the check of math does not know; outside math each form
// stands in braces of its own.
TEST(LatexText, EveryLetterFormWorksWhereItIsWritten) {
  // Goes through the code points from U+0080 to U+2FFF and passes over those for which the table
  // has no LaTeX form.
  for (char32_t code = 0x80; code < 0x3000; ++code) {
    LatexLetter letter = latex_letter(code);
    if (letter.kind == LatexKind::none) continue;
    char utf8[8];
    std::string text(utf8, put_utf8(code, utf8));
    std::string form = letter.form;
    if (letter.kind == LatexKind::math) {
      EXPECT_EQ("{$" + form + "$}", converted(text.c_str(), LATEX))
          << "U+" << std::hex << static_cast<unsigned>(code);
      // Only the start is compared: a formula that was accepted begins with "{$x", while a refused
      // one would begin with "\$x". A form with a command that the check does not know would
      // therefore fail here.
      EXPECT_EQ("{$x",
                converted(("$x" + text + "$").c_str(), LATEX).substr(0, 3))
          << "U+" << std::hex << static_cast<unsigned>(code);
    } else {
      EXPECT_EQ(form, converted(text.c_str(), LATEX))
          << "U+" << std::hex << static_cast<unsigned>(code);
    }
  }
}

// The search finds each command of the table by its name alone, and no
// name that is only the start or a longer form of one.
TEST(TexCommands, FindsEveryCommandOfTheTableAndNoOther) {
  for (const Command& command : command_table::COMMANDS) {
    EXPECT_EQ(&command, find_command(command.name)) << command.name;
    std::string longer = std::string(command.name) + "x";
    const Command* found = find_command(longer);
    EXPECT_TRUE(found == nullptr || found->name == longer) << longer;
  }
  for (const char* name : {"", "a", "Alpha", "fra", "textbfx", "zz", "\xA1"}) {
    EXPECT_EQ(nullptr, find_command(name)) << name;
  }
}

// Random fields of every kind of byte: the output fits the room promised,
// holds only ASCII (or valid UTF-8 with -u), and every brace in it has its
// partner, as bibtex counts them.
TEST(LatexText, AnyFieldFitsItsRoomAndBalancesItsBraces) {
  std::mt19937 random(20260114);
  static const char SPECIALS[] = "\\{}$&%#_^<>|'~ a1";
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> lines(1 + random() % 4);
    for (auto& line : lines) {
      std::size_t length = 1 + random() % 60;
      for (std::size_t i = 0; i < length; ++i) {
        char c = random() % 2 == 0 ? SPECIALS[random() % (sizeof SPECIALS - 1)]
                                   : static_cast<char>(1 + random() % 255);
        line += c;
      }
    }
    if (round == 0) lines.assign(1, std::string(SLOT_WIDTH - 1, '}'));
    for (TextForm form : {LATEX, LATEX_UTF8}) {
      std::vector<std::string> written = converted_field(lines, form);
      int depth = 0;
      for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_LE(written[i].size(), latex_line_room(field, i));
        for (std::size_t j = 0; j < written[i].size();) {
          Letter letter = decode_letter(&written[i][j], written[i].size() - j);
          auto byte = static_cast<unsigned char>(written[i][j]);
          if (!form.utf8) {
            EXPECT_LT(byte, 0x80) << escaped(lines[i]);
          }
          if (form.utf8 && byte >= 0x80) {
            EXPECT_GT(letter.length, 1u) << escaped(lines[i]);
          }
          if (byte == '{') ++depth;
          if (byte == '}') --depth;
          EXPECT_GE(depth, 0) << escaped(lines[i]);
          j += letter.length;
        }
      }
      EXPECT_EQ(0, depth) << escaped(lines[0]);
    }
  }
}

}  // namespace
}  // namespace refmill
