#include "writer/latex_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/byte_scan.h"
#include "platform/code_page.h"
#include "reader/text.h"

namespace refmill {

// ---------------------------------------------------------------------------
// Commands. What refmill knows of a TeX command decides what it does with
// it; the lists are written down once, here, and a command not on them is
// a backslash that prints as one.

// What a command is outside math.
enum class InText : unsigned char {
  other,   // Not known in text: written as \textbackslash{} and its name.
  keep,    // A text command, kept when its argument is there.
  accent,  // An accent, kept when a letter follows (\v s, \c{c}).
  wrap,    // Known in math only: put in math, with its arguments.
};

// What a command is inside math.
enum class InMath : unsigned char {
  bad,               // Not known in math: the "$" pair holding it is text.
  symbol,            // One token: may stand as a script or as an argument.
  atom,              // A symbol of several tokens (\notin, \int, \log, \ldots).
  space,             // Glue or a kern (\quad): nothing a script may follow.
  declaration,       // A font change (\rm): no symbol at all.
  command,           // Takes args arguments (\sqrt, \bar).
  scripted_command,  // The same, and may stand as a script (\mathrm, \frac).
};

struct Command {
  const char* name;
  InText text;
  InMath math;
  std::uint8_t args;
};

static constexpr InText OTHER = InText::other;
static constexpr InText KEEP = InText::keep;
static constexpr InText ACCENT = InText::accent;
static constexpr InText WRAP = InText::wrap;
static constexpr InMath BAD = InMath::bad;
static constexpr InMath SYMBOL = InMath::symbol;
static constexpr InMath ATOM = InMath::atom;
static constexpr InMath SPACE = InMath::space;
static constexpr InMath DECLARATION = InMath::declaration;
static constexpr InMath COMMAND = InMath::command;
static constexpr InMath SCRIPTED = InMath::scripted_command;

// Sorted by name, byte by byte (capitals first). Only commands that plain
// LaTeX defines, with no package: \text, \mathbb and \lesssim are not
// there. A text command whose name has capitals is one whose lower-case
// twin exists too, since bibtex lower-cases titles, commands and all,
// outside braces (\O becomes \o; \TeX would become the unknown \tex).
// Commands that look for a delimiter (\left, \big) are not on the list.
// clang-format off
static constexpr Command COMMANDS[] = {
    {"AA", KEEP, BAD, 0},              {"AE", KEEP, BAD, 0},
    {"Delta", WRAP, SYMBOL, 0},        {"Downarrow", WRAP, SYMBOL, 0},
    {"Gamma", WRAP, SYMBOL, 0},        {"Im", WRAP, SYMBOL, 0},
    {"L", KEEP, BAD, 0},               {"Lambda", WRAP, SYMBOL, 0},
    {"Leftarrow", WRAP, SYMBOL, 0},    {"Leftrightarrow", WRAP, SYMBOL, 0},
    {"Longleftarrow", WRAP, ATOM, 0},  {"Longleftrightarrow", WRAP, ATOM, 0},
    {"Longrightarrow", WRAP, ATOM, 0}, {"O", KEEP, BAD, 0},
    {"OE", KEEP, BAD, 0},              {"Omega", WRAP, SYMBOL, 0},
    {"Phi", WRAP, SYMBOL, 0},          {"Pi", WRAP, SYMBOL, 0},
    {"Pr", WRAP, ATOM, 0},             {"Psi", WRAP, SYMBOL, 0},
    {"Re", WRAP, SYMBOL, 0},           {"Rightarrow", WRAP, SYMBOL, 0},
    {"Sigma", WRAP, SYMBOL, 0},        {"Theta", WRAP, SYMBOL, 0},
    {"Uparrow", WRAP, SYMBOL, 0},      {"Updownarrow", WRAP, SYMBOL, 0},
    {"Upsilon", WRAP, SYMBOL, 0},      {"Vert", WRAP, SYMBOL, 0},
    {"Xi", WRAP, SYMBOL, 0},           {"aa", KEEP, BAD, 0},
    {"acute", WRAP, COMMAND, 1},       {"ae", KEEP, BAD, 0},
    {"aleph", WRAP, SYMBOL, 0},        {"alpha", WRAP, SYMBOL, 0},
    {"amalg", WRAP, SYMBOL, 0},        {"angle", WRAP, SYMBOL, 0},
    {"approx", WRAP, SYMBOL, 0},       {"arccos", WRAP, ATOM, 0},
    {"arcsin", WRAP, ATOM, 0},         {"arctan", WRAP, ATOM, 0},
    {"arg", WRAP, ATOM, 0},            {"ast", WRAP, SYMBOL, 0},
    {"asymp", WRAP, SYMBOL, 0},        {"b", ACCENT, BAD, 1},
    {"backslash", WRAP, SYMBOL, 0},    {"bar", WRAP, COMMAND, 1},
    {"beta", WRAP, SYMBOL, 0},         {"bf", KEEP, DECLARATION, 0},
    {"bfseries", KEEP, BAD, 0},        {"bigcap", WRAP, SYMBOL, 0},
    {"bigcirc", WRAP, SYMBOL, 0},      {"bigcup", WRAP, SYMBOL, 0},
    {"bigodot", WRAP, SYMBOL, 0},      {"bigoplus", WRAP, SYMBOL, 0},
    {"bigotimes", WRAP, SYMBOL, 0},    {"bigsqcup", WRAP, SYMBOL, 0},
    {"bigtriangledown", WRAP, SYMBOL, 0}, {"bigtriangleup", WRAP, SYMBOL, 0},
    {"biguplus", WRAP, SYMBOL, 0},     {"bigvee", WRAP, SYMBOL, 0},
    {"bigwedge", WRAP, SYMBOL, 0},     {"bmod", WRAP, ATOM, 0},
    {"bot", WRAP, SYMBOL, 0},          {"breve", WRAP, COMMAND, 1},
    {"bullet", WRAP, SYMBOL, 0},       {"c", ACCENT, BAD, 1},
    {"cal", OTHER, DECLARATION, 0},    {"cap", WRAP, SYMBOL, 0},
    {"cdot", WRAP, SYMBOL, 0},         {"cdots", WRAP, ATOM, 0},
    {"check", WRAP, COMMAND, 1},       {"chi", WRAP, SYMBOL, 0},
    {"circ", WRAP, SYMBOL, 0},         {"clubsuit", WRAP, SYMBOL, 0},
    {"cong", WRAP, ATOM, 0},           {"coprod", WRAP, SYMBOL, 0},
    {"copyright", KEEP, BAD, 0},       {"cos", WRAP, ATOM, 0},
    {"cosh", WRAP, ATOM, 0},           {"cot", WRAP, ATOM, 0},
    {"coth", WRAP, ATOM, 0},           {"csc", WRAP, ATOM, 0},
    {"cup", WRAP, SYMBOL, 0},          {"d", ACCENT, BAD, 1},
    {"dag", KEEP, BAD, 0},             {"dagger", WRAP, SYMBOL, 0},
    {"dashv", WRAP, SYMBOL, 0},        {"ddag", KEEP, BAD, 0},
    {"ddagger", WRAP, SYMBOL, 0},      {"ddot", WRAP, COMMAND, 1},
    {"ddots", WRAP, ATOM, 0},          {"deg", WRAP, ATOM, 0},
    {"delta", WRAP, SYMBOL, 0},        {"det", WRAP, ATOM, 0},
    {"diamond", WRAP, SYMBOL, 0},      {"diamondsuit", WRAP, SYMBOL, 0},
    {"dim", WRAP, ATOM, 0},            {"div", WRAP, SYMBOL, 0},
    {"dot", WRAP, COMMAND, 1},         {"dots", KEEP, ATOM, 0},
    {"downarrow", WRAP, SYMBOL, 0},    {"ell", WRAP, SYMBOL, 0},
    {"em", KEEP, BAD, 0},              {"emph", KEEP, BAD, 1},
    {"emptyset", WRAP, SYMBOL, 0},     {"epsilon", WRAP, SYMBOL, 0},
    {"equiv", WRAP, SYMBOL, 0},        {"eta", WRAP, SYMBOL, 0},
    {"exists", WRAP, SYMBOL, 0},       {"exp", WRAP, ATOM, 0},
    {"flat", WRAP, SYMBOL, 0},         {"forall", WRAP, SYMBOL, 0},
    {"frac", WRAP, SCRIPTED, 2},        {"gamma", WRAP, SYMBOL, 0},
    {"gcd", WRAP, ATOM, 0},            {"ge", WRAP, SYMBOL, 0},
    {"geq", WRAP, SYMBOL, 0},          {"gets", WRAP, SYMBOL, 0},
    {"gg", WRAP, SYMBOL, 0},           {"grave", WRAP, COMMAND, 1},
    {"hat", WRAP, COMMAND, 1},         {"hbar", WRAP, SYMBOL, 0},
    {"heartsuit", WRAP, SYMBOL, 0},    {"hom", WRAP, ATOM, 0},
    {"hookleftarrow", WRAP, ATOM, 0},  {"hookrightarrow", WRAP, ATOM, 0},
    {"i", KEEP, BAD, 0},               {"iff", WRAP, ATOM, 0},
    {"imath", WRAP, SYMBOL, 0},        {"in", WRAP, SYMBOL, 0},
    {"inf", WRAP, ATOM, 0},            {"infty", WRAP, SYMBOL, 0},
    {"int", WRAP, ATOM, 0},            {"iota", WRAP, SYMBOL, 0},
    {"it", KEEP, DECLARATION, 0},      {"itshape", KEEP, BAD, 0},
    {"j", KEEP, BAD, 0},               {"jmath", WRAP, SYMBOL, 0},
    {"kappa", WRAP, SYMBOL, 0},        {"ker", WRAP, ATOM, 0},
    {"l", KEEP, BAD, 0},               {"lambda", WRAP, SYMBOL, 0},
    {"langle", WRAP, SYMBOL, 0},       {"lbrace", WRAP, SYMBOL, 0},
    {"lceil", WRAP, SYMBOL, 0},        {"ldots", KEEP, ATOM, 0},
    {"le", WRAP, SYMBOL, 0},           {"leftarrow", WRAP, SYMBOL, 0},
    {"leftrightarrow", WRAP, SYMBOL, 0}, {"leq", WRAP, SYMBOL, 0},
    {"lfloor", WRAP, SYMBOL, 0},       {"lg", WRAP, ATOM, 0},
    {"lim", WRAP, ATOM, 0},            {"liminf", WRAP, ATOM, 0},
    {"limsup", WRAP, ATOM, 0},         {"ll", WRAP, SYMBOL, 0},
    {"ln", WRAP, ATOM, 0},             {"lnot", WRAP, SYMBOL, 0},
    {"log", WRAP, ATOM, 0},            {"longleftarrow", WRAP, ATOM, 0},
    {"longleftrightarrow", WRAP, ATOM, 0}, {"longmapsto", WRAP, ATOM, 0},
    {"longrightarrow", WRAP, ATOM, 0}, {"mapsto", WRAP, ATOM, 0},
    {"mathbf", WRAP, SCRIPTED, 1},      {"mathcal", WRAP, SCRIPTED, 1},
    {"mathit", WRAP, SCRIPTED, 1},      {"mathnormal", WRAP, SCRIPTED, 1},
    {"mathrm", WRAP, SCRIPTED, 1},      {"mathsf", WRAP, SCRIPTED, 1},
    {"mathtt", WRAP, SCRIPTED, 1},      {"max", WRAP, ATOM, 0},
    {"mbox", KEEP, BAD, 1},            {"mdseries", KEEP, BAD, 0},
    {"mid", WRAP, SYMBOL, 0},          {"min", WRAP, ATOM, 0},
    {"mit", OTHER, DECLARATION, 0},    {"models", WRAP, ATOM, 0},
    {"mp", WRAP, SYMBOL, 0},           {"mu", WRAP, SYMBOL, 0},
    {"nabla", WRAP, SYMBOL, 0},        {"natural", WRAP, SYMBOL, 0},
    {"ne", WRAP, SYMBOL, 0},           {"nearrow", WRAP, SYMBOL, 0},
    {"neg", WRAP, SYMBOL, 0},          {"neq", WRAP, SYMBOL, 0},
    {"ni", WRAP, SYMBOL, 0},           {"normalfont", KEEP, BAD, 0},
    {"notin", WRAP, ATOM, 0},          {"nu", WRAP, SYMBOL, 0},
    {"nwarrow", WRAP, SYMBOL, 0},      {"o", KEEP, BAD, 0},
    {"odot", WRAP, SYMBOL, 0},         {"oe", KEEP, BAD, 0},
    {"oint", WRAP, ATOM, 0},           {"omega", WRAP, SYMBOL, 0},
    {"ominus", WRAP, SYMBOL, 0},       {"oplus", WRAP, SYMBOL, 0},
    {"oslash", WRAP, SYMBOL, 0},       {"otimes", WRAP, SYMBOL, 0},
    {"overbrace", WRAP, COMMAND, 1},   {"overleftarrow", WRAP, COMMAND, 1},
    {"overline", WRAP, COMMAND, 1},    {"overrightarrow", WRAP, COMMAND, 1},
    {"parallel", WRAP, SYMBOL, 0},     {"partial", WRAP, SYMBOL, 0},
    {"perp", WRAP, SYMBOL, 0},         {"phi", WRAP, SYMBOL, 0},
    {"pi", WRAP, SYMBOL, 0},           {"pm", WRAP, SYMBOL, 0},
    {"pmod", WRAP, COMMAND, 1},        {"pounds", KEEP, BAD, 0},
    {"prec", WRAP, SYMBOL, 0},         {"preceq", WRAP, SYMBOL, 0},
    {"prime", WRAP, SYMBOL, 0},        {"prod", WRAP, SYMBOL, 0},
    {"propto", WRAP, SYMBOL, 0},       {"psi", WRAP, SYMBOL, 0},
    {"qquad", KEEP, SPACE, 0},         {"quad", KEEP, SPACE, 0},
    {"r", ACCENT, BAD, 1},               {"rangle", WRAP, SYMBOL, 0},
    {"rbrace", WRAP, SYMBOL, 0},       {"rceil", WRAP, SYMBOL, 0},
    {"rfloor", WRAP, SYMBOL, 0},       {"rho", WRAP, SYMBOL, 0},
    {"rightarrow", WRAP, SYMBOL, 0},   {"rightleftharpoons", WRAP, ATOM, 0},
    {"rm", KEEP, DECLARATION, 0},      {"rmfamily", KEEP, BAD, 0},
    {"sc", KEEP, BAD, 0},              {"scshape", KEEP, BAD, 0},
    {"searrow", WRAP, SYMBOL, 0},      {"sec", WRAP, ATOM, 0},
    {"setminus", WRAP, SYMBOL, 0},     {"sf", KEEP, DECLARATION, 0},
    {"sffamily", KEEP, BAD, 0},        {"sharp", WRAP, SYMBOL, 0},
    {"sigma", WRAP, SYMBOL, 0},        {"sim", WRAP, SYMBOL, 0},
    {"simeq", WRAP, SYMBOL, 0},        {"sin", WRAP, ATOM, 0},
    {"sinh", WRAP, ATOM, 0},           {"sl", KEEP, BAD, 0},
    {"slshape", KEEP, BAD, 0},         {"spadesuit", WRAP, SYMBOL, 0},
    {"sqcap", WRAP, SYMBOL, 0},        {"sqcup", WRAP, SYMBOL, 0},
    {"sqrt", WRAP, COMMAND, 1},        {"ss", KEEP, BAD, 0},
    {"stackrel", WRAP, COMMAND, 2},    {"star", WRAP, SYMBOL, 0},
    {"subset", WRAP, SYMBOL, 0},       {"subseteq", WRAP, SYMBOL, 0},
    {"succ", WRAP, SYMBOL, 0},         {"succeq", WRAP, SYMBOL, 0},
    {"sum", WRAP, SYMBOL, 0},          {"sup", WRAP, ATOM, 0},
    {"supset", WRAP, SYMBOL, 0},       {"supseteq", WRAP, SYMBOL, 0},
    {"surd", WRAP, SYMBOL, 0},         {"swarrow", WRAP, SYMBOL, 0},
    {"t", ACCENT, BAD, 1},               {"tan", WRAP, ATOM, 0},
    {"tanh", WRAP, ATOM, 0},           {"tau", WRAP, SYMBOL, 0},
    {"textasciicircum", KEEP, BAD, 0}, {"textasciitilde", KEEP, BAD, 0},
    {"textbackslash", KEEP, BAD, 0},   {"textbar", KEEP, BAD, 0},
    {"textbf", KEEP, BAD, 1},          {"textbraceleft", KEEP, BAD, 0},
    {"textbraceright", KEEP, BAD, 0},  {"textbullet", KEEP, BAD, 0},
    {"textdegree", KEEP, BAD, 0},      {"textemdash", KEEP, BAD, 0},
    {"textendash", KEEP, BAD, 0},      {"textexclamdown", KEEP, BAD, 0},
    {"textgreater", KEEP, BAD, 0},     {"textit", KEEP, BAD, 1},
    {"textless", KEEP, BAD, 0},        {"textmd", KEEP, BAD, 1},
    {"textnormal", KEEP, BAD, 1},      {"textperiodcentered", KEEP, BAD, 0},
    {"textquestiondown", KEEP, BAD, 0}, {"textquotedblleft", KEEP, BAD, 0},
    {"textquotedblright", KEEP, BAD, 0}, {"textquoteleft", KEEP, BAD, 0},
    {"textquoteright", KEEP, BAD, 0},  {"textquotesingle", KEEP, BAD, 0},
    {"textregistered", KEEP, BAD, 0},  {"textrm", KEEP, BAD, 1},
    {"textsc", KEEP, BAD, 1},          {"textsf", KEEP, BAD, 1},
    {"textsl", KEEP, BAD, 1},          {"textsubscript", KEEP, BAD, 1},
    {"textsuperscript", KEEP, BAD, 1}, {"texttrademark", KEEP, BAD, 0},
    {"texttt", KEEP, BAD, 1},          {"textunderscore", KEEP, BAD, 0},
    {"textup", KEEP, BAD, 1},          {"theta", WRAP, SYMBOL, 0},
    {"tilde", WRAP, COMMAND, 1},       {"times", WRAP, SYMBOL, 0},
    {"to", WRAP, SYMBOL, 0},           {"top", WRAP, SYMBOL, 0},
    {"triangle", WRAP, SYMBOL, 0},     {"triangleleft", WRAP, SYMBOL, 0},
    {"triangleright", WRAP, SYMBOL, 0}, {"tt", KEEP, DECLARATION, 0},
    {"ttfamily", KEEP, BAD, 0},        {"u", ACCENT, BAD, 1},
    {"underbrace", WRAP, COMMAND, 1},  {"underline", KEEP, COMMAND, 1},
    {"uparrow", WRAP, SYMBOL, 0},      {"updownarrow", WRAP, SYMBOL, 0},
    {"uplus", WRAP, SYMBOL, 0},        {"upshape", KEEP, BAD, 0},
    {"upsilon", WRAP, SYMBOL, 0},      {"v", ACCENT, BAD, 1},
    {"varepsilon", WRAP, SYMBOL, 0},   {"varphi", WRAP, SYMBOL, 0},
    {"varpi", WRAP, SYMBOL, 0},        {"varrho", WRAP, SYMBOL, 0},
    {"varsigma", WRAP, SYMBOL, 0},     {"vartheta", WRAP, SYMBOL, 0},
    {"vdash", WRAP, SYMBOL, 0},        {"vdots", WRAP, ATOM, 0},
    {"vec", WRAP, COMMAND, 1},         {"vee", WRAP, SYMBOL, 0},
    {"vert", WRAP, SYMBOL, 0},         {"wedge", WRAP, SYMBOL, 0},
    {"widehat", WRAP, COMMAND, 1},     {"widetilde", WRAP, COMMAND, 1},
    {"wp", WRAP, SYMBOL, 0},           {"wr", WRAP, SYMBOL, 0},
    {"xi", WRAP, SYMBOL, 0},           {"zeta", WRAP, SYMBOL, 0},
};
// clang-format on

static constexpr std::size_t COMMAND_COUNT =
    sizeof COMMANDS / sizeof COMMANDS[0];

// Compares the name of length bytes at name with the zero-terminated
// table_name, as strcmp() would.
static constexpr int compare_name(const char* name, std::size_t length,
                                  const char* table_name) {
  for (std::size_t i = 0; i < length; ++i) {
    if (table_name[i] == '\0') return 1;
    if (name[i] != table_name[i]) {
      return static_cast<unsigned char>(name[i]) <
                     static_cast<unsigned char>(table_name[i])
                 ? -1
                 : 1;
    }
  }
  return table_name[length] == '\0' ? 0 : -1;
}

static consteval bool commands_ascend() {
  for (std::size_t i = 1; i < COMMAND_COUNT; ++i) {
    const char* name = COMMANDS[i - 1].name;
    std::size_t length = 0;
    while (name[length] != '\0') ++length;
    if (compare_name(name, length, COMMANDS[i].name) >= 0) return false;
  }
  return true;
}
static_assert(commands_ascend(), "COMMANDS is sorted, each name once");

// The command of the name of length bytes, or nullptr.
static const Command* find_command(const char* name, std::size_t length) {
  std::size_t low = 0;
  std::size_t high = COMMAND_COUNT;
  while (low < high) {
    std::size_t middle = (low + high) / 2;
    int order = compare_name(name, length, COMMANDS[middle].name);
    if (order == 0) return &COMMANDS[middle];
    if (order < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Bytes and tokens.

// Bytes that outside math go out as they stand, with latex_safe. A run of
// them is copied in one go.
static consteval bool is_plain_text_byte(unsigned char byte) {
  if (byte == '\t') return true;
  if (byte < ' ' || byte >= 0x7F) return false;
  for (char special : "\\{}$&%#_^<>|") {
    if (special != '\0' && byte == static_cast<unsigned char>(special)) {
      return false;
    }
  }
  return true;
}

struct ByteTable {
  bool plain[256];
};

static consteval ByteTable make_plain_text_table() {
  ByteTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    table.plain[byte] = is_plain_text_byte(static_cast<unsigned char>(byte));
  }
  return table;
}

static constexpr ByteTable PLAIN_TEXT = make_plain_text_table();

static bool is_plain_text(char c) {
  return PLAIN_TEXT.plain[static_cast<unsigned char>(c)];
}

// The scans below find the first byte of a kind a block at a time: nearly
// all the text of an export is plain, and a byte at a time would make -e
// cost more than the rest of the conversion. A text of SCAN_BLOCK bytes or
// more ends with the block of its last bytes, read again in part, so no
// byte past the text is read.

// The kinds of byte the scans stop at.
enum class Stop : unsigned char {
  special,  // Any byte that is not plain text outside math.
  pairing,  // A "$", a brace or a backslash.
  letter,   // A byte beyond ASCII.
};

template <Stop STOP>
static bool is_stop(char c) {
  if constexpr (STOP == Stop::special) return !is_plain_text(c);
  if constexpr (STOP == Stop::pairing) {
    return c == '\\' || c == '{' || c == '}' || c == '$';
  }
  return static_cast<unsigned char>(c) >= 0x80;
}

// The bytes of the block at text that is_stop<STOP>() may take, as marks:
// all that it takes, and for Stop::special a few it does not, which the
// callers sort out a byte at a time. The specials of plain text are many; a
// test that takes a few more bytes is far cheaper than a comparison with
// each.
template <Stop STOP>
static unsigned block_candidates(const char* text) {
  if constexpr (STOP == Stop::special) {
    // The control characters and all beyond ASCII; "#$%&"; "<=>?", "\\]^_",
    // "|}~" and 127; "{". The tab, "=", "?", "]" and "~" are plain.
    return marks_of(flag_bytes_below(text, ' ') | flag_high_bytes(text) |
                    flag_bytes_between(text, '#', '&') |
                    flag_bytes_masked(text, 0x9C, 0x1C) |
                    flag_bytes_equal(text, '{'));
  }
  if constexpr (STOP == Stop::pairing) {
    return marks_of(flag_bytes_equal(text, '\\', '{', '}', '$'));
  }
  return marks_of(flag_high_bytes(text));
}

// The first of the candidates, bits of the block at text, that
// is_stop<STOP>() takes, or SCAN_BLOCK.
template <Stop STOP>
static std::size_t first_stop(const char* text, unsigned candidates) {
  for (; candidates != 0; candidates &= candidates - 1) {
    auto at = static_cast<std::size_t>(std::countr_zero(candidates));
    if (STOP != Stop::special || is_stop<STOP>(text[at])) return at;
  }
  return SCAN_BLOCK;
}

// The first byte from text[i] on that is_stop<STOP>() takes, or length.
template <Stop STOP>
static std::size_t find_stop(const char* text, std::size_t i,
                             std::size_t length) {
  if (length >= SCAN_BLOCK) {
    for (; i + SCAN_BLOCK <= length; i += SCAN_BLOCK) {
      std::size_t at =
          first_stop<STOP>(text + i, block_candidates<STOP>(text + i));
      if (at != SCAN_BLOCK) return i + at;
    }
    if (i == length) return i;
    std::size_t last = length - SCAN_BLOCK;
    unsigned candidates = block_candidates<STOP>(text + last);
    std::size_t at =
        first_stop<STOP>(text + last, candidates >> (i - last) << (i - last));
    return at != SCAN_BLOCK ? last + at : length;
  }
  while (i < length && !is_stop<STOP>(text[i])) ++i;
  return i;
}

// What one look at a line gives: its length, and its first byte that
// needs more than a copy.
struct LineLook {
  std::size_t length;
  std::size_t first_stop;
};

// The candidates of the block at text, a zero among them: a line is looked
// at for specials or for letters beyond ASCII.
template <Stop STOP>
static std::uint64_t line_candidates(const char* text) {
  static_assert(STOP != Stop::pairing);
  // A zero is a control character, which Stop::special takes anyway.
  if constexpr (STOP == Stop::special) return block_candidates<STOP>(text);
  return marks_of(flag_high_bytes(text) | flag_bytes_equal(text, '\0'));
}

// Copies the block at text + i to copy + i when COPY is set.
template <bool COPY>
static void copy_block(char* copy, const char* text, std::size_t i) {
  if constexpr (COPY) std::memcpy(copy + i, text + i, SCAN_BLOCK);
}

// Looks at the zero-terminated text held in the size bytes at text (all
// size bytes when there is no zero) for its length and its first byte that
// is_stop<STOP>() takes, in one pass over whole blocks of the size bytes.
// Nearly every line of an export ends within a span, whose blocks are
// looked at together. With COPY, the blocks looked at are copied to copy,
// which has room for size bytes, on the way: up to the first stop, and
// for a line without one the whole line (and bytes of its slot after it).
template <Stop STOP, bool COPY = false>
static LineLook look_at_line(const char* text, std::size_t size,
                             char* copy = nullptr) {
  std::size_t i = 0;
  while (i + SCAN_BLOCK <= size) {
    std::uint64_t candidates = line_candidates<STOP>(text + i);
    copy_block<COPY>(copy, text, i);
    std::size_t step = SCAN_BLOCK;
    if (i + SCAN_SPAN <= size) {
      for (std::size_t block = 1; block < SCAN_SPAN / SCAN_BLOCK; ++block) {
        candidates |= line_candidates<STOP>(text + i + block * SCAN_BLOCK)
                      << (block * SCAN_BLOCK);
        copy_block<COPY>(copy, text, i + block * SCAN_BLOCK);
      }
      step = SCAN_SPAN;
    }
    for (; candidates != 0; candidates &= candidates - 1) {
      std::size_t at =
          i + static_cast<std::size_t>(std::countr_zero(candidates));
      if (text[at] == '\0') return {at, at};
      if (is_stop<STOP>(text[at])) {
        return {at + strnlen(text + at, size - at), at};
      }
    }
    i += step;
  }
  std::size_t first = size;
  for (; i < size && text[i] != '\0'; ++i) {
    if (first == size && is_stop<STOP>(text[i])) first = i;
    if constexpr (COPY) copy[i] = text[i];
  }
  return {i, first < i ? first : i};
}

// A backslash and what belongs to it.
struct ControlSequence {
  std::size_t length;      // The backslash included.
  const Command* command;  // A control word's, or nullptr.
  char symbol;             // A control symbol's character; 0 for a control
                           // word or a backslash alone.
};

// Reads the control sequence at text[0], a backslash, of which length bytes
// are there: a control word (letters), a control symbol (one ASCII
// character), or a backslash alone before the end of the line or a letter
// beyond ASCII.
// With LOOK_UP off the command of a control word is left null: the scans
// want only where a control sequence ends and its symbol.
template <bool LOOK_UP = true>
static ControlSequence read_control(const char* text, std::size_t length) {
  if (length < 2) return {1, nullptr, 0};
  char next = text[1];
  if (is_ascii_letter(next)) {
    std::size_t end = 2;
    while (end < length && is_ascii_letter(text[end])) ++end;
    if constexpr (!LOOK_UP) return {end, nullptr, 0};
    return {end, find_command(text + 1, end - 1), 0};
  }
  if (static_cast<unsigned char>(next) >= 0x80 || next == '\0') {
    return {1, nullptr, 0};
  }
  return {2, nullptr, next};
}

// Text accents that take a letter: \'e, \"{o}, \^\i.
static bool is_accent_symbol(char c) {
  return c != '\0' && std::strchr("'`^\"~=.", c) != nullptr;
}

// Control symbols kept in text as they stand, whatever follows. Not "\/"
// and "\@", which TeX refuses where a paragraph has not begun yet.
static bool is_text_symbol(char c) {
  return c != '\0' && std::strchr("&%#$_-", c) != nullptr;
}

// Control symbols that stand in math as a symbol of their own or a space.
static bool is_math_symbol(char c) {
  return c != '\0' && std::strchr("&%#$_ ,;:!>|", c) != nullptr;
}

// ---------------------------------------------------------------------------
// The field.

// A place in the field: its offset from the field's first byte.
using Place = std::uint32_t;
static_assert(LATEX_FIELD_BYTES <= 0xFFFFFFFF, "a place fits 32 bits");

// What the scan found at a "$" or a brace, for the writing pass.
enum Mark : unsigned char {
  TEXT_DOLLAR,  // A "$" written as "\$".
  MATH_OPEN,
  MATH_CLOSE,
  PAIRED,    // A brace with its partner.
  UNPAIRED,  // A brace without one.
};

struct Field {
  const char (*slots)[SLOT_WIDTH] = nullptr;  // A multi-line field's.
  const char* lines[LONG_FIELD_SLOTS] = {};
  Place start[LONG_FIELD_SLOTS + 1] = {};  // Line i is start[i] to start[i + 1].
  // The first byte of a line that is not copied as it stands.
  std::uint16_t first_special[LONG_FIELD_SLOTS] = {};
  bool has_pairing[LONG_FIELD_SLOTS] = {};  // A "$" or a brace in the line.
  bool starts_in_math[LONG_FIELD_SLOTS] = {};
  std::size_t line_count = 0;
  bool any_special = false;  // A line whose text is not plain to its end.
  TextForm form;
  bool braces_mended = false;
};

static constinit Field field;

// Marks are set at every "$" and brace the scan meets, and read only there.
static constinit unsigned char marks[LATEX_FIELD_BYTES];

// Open braces waiting for their partners: the group braces from the
// bottom, "\{" from the top (a brace takes a byte, so they never meet).
static constinit Place brace_stack[LATEX_FIELD_BYTES];

static std::size_t line_length(std::size_t line) {
  return static_cast<std::size_t>(field.start[line + 1] - field.start[line]);
}

static Place place_of(std::size_t line, std::size_t column) {
  return static_cast<Place>(field.start[line] + column);
}

static void begin_field(TextForm form) {
  field.line_count = 0;
  field.any_special = false;
  field.form = form;
  field.braces_mended = false;
  field.start[0] = 0;
}

// Adds the text held in the size bytes at text as the field's next line,
// with its length and where its text first needs more than a copy.
static void add_line(const char* text, std::size_t size) {
  std::size_t line = field.line_count;
  std::size_t room = LATEX_FIELD_BYTES - field.start[line];
  if (size > room) size = room;
  LineLook look = field.form.latex_safe
                      ? look_at_line<Stop::special>(text, size)
                  : field.form.utf8 ? look_at_line<Stop::letter>(text, size)
                                    : LineLook{strnlen(text, size), 0};
  field.lines[line] = text;
  field.start[line + 1] = static_cast<Place>(field.start[line] + look.length);
  field.first_special[line] = static_cast<std::uint16_t>(look.first_stop);
  field.any_special = field.any_special || look.first_stop != look.length;
  field.has_pairing[line] = false;
  field.starts_in_math[line] = false;
  field.line_count = line + 1;
}

// ---------------------------------------------------------------------------
// The check of math.

// TeX's rules for the scripts and arguments of one group of a formula.
struct MathLevel {
  std::uint8_t wanted = 0;    // Arguments the last operator still wants.
  bool wants_script = false;  // That operator is "^" or "_".
  bool after_primes = false;  // A "^" the primes took: a macro reads its
                              // argument, one token or a group.
  bool superscript = false;   // The symbol before has one already,
  bool subscript = false;     // and a subscript;
  bool after_prime = false;   // a prime came just now.
};

// Deeper groups than this make a formula text.
static constexpr std::size_t MATH_DEPTH = 32;

// Follows a formula part by part and finds whether TeX takes it without an
// error: braces that pair, no double script, every script and argument
// there, only commands that plain LaTeX knows in math.
struct MathCheck {
  MathLevel levels[MATH_DEPTH];
  std::size_t depth = 0;
  bool good = true;
  bool empty = true;
};

// A part of a formula, as the check sees it.
enum class MathPart : unsigned char {
  skip,      // White space.
  argument,  // One token that may stand as an argument or a script.
  scripted,  // One that may stand as a script only ("+" in "K^+").
  atom,      // A symbol that may carry scripts but is no argument.
  declaration,
  open,
  close,
  superscript,
  subscript,
  prime,
  command,           // Wants args arguments.
  scripted_command,  // The same, and may stand as a script.
  bad,
};

static void start_symbol(MathLevel& level) { level = MathLevel{}; }

static void take_argument(MathLevel& level) { --level.wanted; }

static void open_group(MathCheck& check) {
  if (check.depth + 1 == MATH_DEPTH) {
    check.good = false;
    return;
  }
  check.levels[++check.depth] = MathLevel{};
}

static void close_group(MathCheck& check) {
  if (check.depth == 0 || check.levels[check.depth].wanted > 0) {
    check.good = false;
    return;
  }
  MathLevel& level = check.levels[--check.depth];
  if (level.wanted > 0) {
    take_argument(level);
  } else {
    start_symbol(level);
  }
}

// A script operator: TeX refuses a second one of a kind on one symbol.
static void start_script(MathLevel& level, bool& used, MathCheck& check) {
  if (used) {
    check.good = false;
    return;
  }
  used = true;
  level.wanted = 1;
  level.wants_script = true;
  level.after_primes = false;
}

static void feed_math(MathCheck& check, MathPart part, std::uint8_t args = 0) {
  if (!check.good) return;
  MathLevel& level = check.levels[check.depth];
  // Primes gather the primes and the one superscript that follow them at
  // once; anything else, a space included, ends them as a superscript.
  bool primes_take_script = false;
  if (level.after_prime && part != MathPart::prime) {
    level.after_prime = false;
    primes_take_script = part == MathPart::superscript;
    if (!primes_take_script) level.superscript = true;
  }
  if (part == MathPart::skip) return;
  check.empty = false;
  if (level.wanted > 0) {
    if (part == MathPart::open) {
      open_group(check);
    } else if (part == MathPart::scripted_command && level.wants_script &&
               !level.after_primes) {
      // x_\mathrm{ee}: the script is the command, which wants its own.
      level.wanted = args;
      level.wants_script = false;
    } else if (part == MathPart::argument ||
               (part == MathPart::scripted && level.wants_script)) {
      take_argument(level);
    } else {
      check.good = false;
    }
    return;
  }
  switch (part) {
    case MathPart::open:
      open_group(check);
      return;
    case MathPart::close:
      close_group(check);
      return;
    case MathPart::superscript:
      start_script(level, level.superscript, check);
      level.after_primes = primes_take_script;
      return;
    case MathPart::subscript:
      start_script(level, level.subscript, check);
      return;
    case MathPart::prime:
      // Primes are a superscript: x'^2 and x'' are fine, x^2', x'_1' and
      // x' ' are double superscripts.
      if (level.superscript) {
        check.good = false;
        return;
      }
      level.after_prime = true;
      return;
    case MathPart::command:
    case MathPart::scripted_command:
      start_symbol(level);
      level.wanted = args;
      return;
    case MathPart::declaration:
      return;
    case MathPart::bad:
      check.good = false;
      return;
    default:
      start_symbol(level);
      return;
  }
}

static bool is_whole_formula(const MathCheck& check) {
  return check.good && !check.empty && check.depth == 0 &&
         check.levels[0].wanted == 0;
}

// The math part of a command.
static MathPart command_part(const Command* command) {
  if (command == nullptr) return MathPart::bad;
  switch (command->math) {
    case InMath::symbol:
      return MathPart::argument;
    case InMath::atom:
    case InMath::space:
      return MathPart::atom;
    case InMath::declaration:
      return MathPart::declaration;
    case InMath::command:
      return MathPart::command;
    case InMath::scripted_command:
      return MathPart::scripted_command;
    default:
      return MathPart::bad;
  }
}

// The math part of a letter beyond ASCII: a math form written as one token
// or braced, "?" for one without a meaning; a text letter makes a formula
// text, since its form would not work in math.
static MathPart letter_part(const LatexLetter& letter) {
  if (letter.kind == LatexKind::none) return MathPart::scripted;
  if (letter.kind == LatexKind::text) return MathPart::bad;
  const char* form = letter.form;
  if (form[0] != '\\') return MathPart::argument;
  std::size_t length = std::strlen(form);
  const Command* command = find_command(form + 1, length - 1);
  return command_part(command);
}

// Bytes that may stand as a script alone: K^+, x_*, a^(.
static bool is_script_punctuation(char c) {
  return c != '\0' && std::strchr("+-*=<>()[].,/|!?:;@\"", c) != nullptr;
}

// Reads the formula part at text[i] (length bytes in the line), gives it to
// check with the arguments it wants, and returns the bytes it took.
static std::size_t read_math_part(MathCheck& check, const char* text,
                                  std::size_t i, std::size_t length) {
  char c = text[i];
  switch (c) {
    case ' ':
    case '\t':
      feed_math(check, MathPart::skip);
      return 1;
    case '{':
      feed_math(check, MathPart::open);
      return 1;
    case '}':
      feed_math(check, MathPart::close);
      return 1;
    case '^':
      feed_math(check, MathPart::superscript);
      return 1;
    case '_':
      feed_math(check, MathPart::subscript);
      return 1;
    case '\'':
      feed_math(check, MathPart::prime);
      return 1;
    case '$':
      feed_math(check, MathPart::bad);
      return 1;
    case '\\': {
      ControlSequence control = read_control(text + i, length - i);
      if (control.command != nullptr) {
        feed_math(check, command_part(control.command), control.command->args);
      } else if (control.symbol == '{' || control.symbol == '}') {
        feed_math(check, MathPart::atom);
      } else {
        feed_math(check, is_math_symbol(control.symbol) ? MathPart::atom
                                                        : MathPart::bad);
      }
      return control.length;
    }
    default:
      break;
  }
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x80) {
    Letter letter = decode_letter(text + i, length - i);
    feed_math(check, letter_part(latex_letter(letter.code)));
    return letter.length;
  }
  if (is_ascii_alnum(c)) {
    feed_math(check, MathPart::argument);
  } else if (is_script_punctuation(c) || byte < ' ' || byte == 0x7F) {
    feed_math(check, MathPart::scripted);  // A control character is a "?".
  } else {
    feed_math(check, MathPart::atom);
  }
  return 1;
}

// Whether the text between the "$" at column open of line open_line and
// the one at column close of line close_line is good math. A line end
// counts as a space.
static bool is_good_math(std::size_t open_line, std::size_t open,
                         std::size_t close_line, std::size_t close) {
  MathCheck check;
  for (std::size_t line = open_line; line <= close_line; ++line) {
    const char* text = field.lines[line];
    std::size_t i = line == open_line ? open + 1 : 0;
    std::size_t end = line == close_line ? close : line_length(line);
    if (line != open_line) feed_math(check, MathPart::skip);
    while (i < end && check.good) i += read_math_part(check, text, i, end);
  }
  return is_whole_formula(check);
}

// Where a math-only command at text[i] outside math ends when it is put in
// math: after its arguments, which must be there in braces on this line,
// and after the scripts that follow it at once. 0 when it cannot be.
static std::size_t math_command_end(const char* text, std::size_t i,
                                    std::size_t length) {
  MathCheck check;
  std::size_t end = i + read_math_part(check, text, i, length);
  while (check.good && (check.depth > 0 || check.levels[0].wanted > 0)) {
    if (end == length) return 0;
    bool at_argument = check.depth == 0 && text[end] != '{' &&
                       text[end] != ' ' && text[end] != '\t';
    if (at_argument) return 0;
    end += read_math_part(check, text, end, length);
  }
  if (!is_whole_formula(check)) return 0;
  while (end < length && (text[end] == '^' || text[end] == '_')) {
    MathCheck before = check;
    std::size_t script_end = end + read_math_part(check, text, end, length);
    while (check.good && (check.depth > 0 || check.levels[0].wanted > 0) &&
           script_end < length) {
      script_end += read_math_part(check, text, script_end, length);
    }
    if (!is_whole_formula(check)) {
      check = before;
      break;
    }
    end = script_end;
  }
  return end;
}

// ---------------------------------------------------------------------------
// The scan.

// Pairs the "$" at column of line with the open one, if any, and marks
// both; a pair is math only when it holds good math.
struct DollarPairing {
  bool open = false;
  std::size_t open_line = 0;
  std::size_t open_column = 0;
};

static void pair_dollar(DollarPairing& pairing, std::size_t line,
                        std::size_t column) {
  if (!pairing.open) {
    pairing = {true, line, column};
    return;
  }
  bool math =
      is_good_math(pairing.open_line, pairing.open_column, line, column);
  marks[place_of(pairing.open_line, pairing.open_column)] =
      math ? MATH_OPEN : TEXT_DOLLAR;
  marks[place_of(line, column)] = math ? MATH_CLOSE : TEXT_DOLLAR;
  pairing.open = false;
}

// First pass over a line: where the plain text ends, and the "$" pairs.
static void scan_dollars(std::size_t line, DollarPairing& pairing) {
  const char* text = field.lines[line];
  std::size_t length = line_length(line);
  std::size_t i = field.first_special[line];
  for (i = find_stop<Stop::pairing>(text, i, length); i < length;
       i = find_stop<Stop::pairing>(text, i, length)) {
    char c = text[i];
    if (c == '\\') {
      ControlSequence control = read_control<false>(text + i, length - i);
      if (control.symbol == '{' || control.symbol == '}') {
        field.has_pairing[line] = true;
      }
      i += control.length;
      continue;
    }
    if (c == '$') pair_dollar(pairing, line, i);
    field.has_pairing[line] = true;
    ++i;
  }
}

// The braces of one kind that wait for a partner, from bottom up or from
// top down in brace_stack.
struct BraceStack {
  std::size_t size = 0;
  bool from_top = false;
};

static Place& stack_entry(const BraceStack& stack, std::size_t index) {
  return stack.from_top ? brace_stack[LATEX_FIELD_BYTES - 1 - index]
                        : brace_stack[index];
}

static void open_brace(BraceStack& stack, Place place) {
  marks[place] = UNPAIRED;
  stack_entry(stack, stack.size++) = place;
}

// Pairs a closing brace with the last open one above floor.
static void close_brace(BraceStack& stack, Place place, std::size_t floor) {
  if (stack.size == floor) {
    marks[place] = UNPAIRED;
    field.braces_mended = true;
    return;
  }
  marks[stack_entry(stack, --stack.size)] = PAIRED;
  marks[place] = PAIRED;
}

// Second pass: pairs the braces outside math over the whole field, and the
// "\{" inside each formula apart. The group braces of a formula pair, or it
// would not be one.
static void scan_braces() {
  BraceStack groups;
  BraceStack literals{0, true};
  std::size_t math_floor = 0;  // Where a formula's "\{" begin in literals.
  bool in_math = false;
  for (std::size_t line = 0; line < field.line_count; ++line) {
    field.starts_in_math[line] = in_math;
    if (!field.has_pairing[line]) continue;
    const char* text = field.lines[line];
    std::size_t length = line_length(line);
    // Only "$", braces and backslashes count here.
    for (std::size_t i =
             find_stop<Stop::pairing>(text, field.first_special[line], length);
         i < length; i = find_stop<Stop::pairing>(text, i, length)) {
      char c = text[i];
      Place place = place_of(line, i);
      if (c == '\\') {
        ControlSequence control = read_control<false>(text + i, length - i);
        if (control.symbol == '{') open_brace(literals, place);
        if (control.symbol == '}') {
          close_brace(literals, place, in_math ? math_floor : 0);
        }
        i += control.length;
        continue;
      }
      if (c == '$' && marks[place] == MATH_OPEN) {
        in_math = true;
        math_floor = literals.size;
      } else if (c == '$' && marks[place] == MATH_CLOSE) {
        in_math = false;
        if (literals.size > math_floor) field.braces_mended = true;
        literals.size = math_floor;
      } else if ((c == '{' || c == '}') && in_math) {
        marks[place] = PAIRED;
      } else if (c == '{') {
        open_brace(groups, place);
      } else if (c == '}') {
        close_brace(groups, place, 0);
      }
      ++i;
    }
  }
  if (groups.size > 0 || literals.size > 0) field.braces_mended = true;
}

// The pairings, for latex_safe. A line that is plain to its end, as nearly
// all are, holds nothing to pair.
static void scan_field() {
  if (!field.form.latex_safe || !field.any_special) return;
  DollarPairing pairing;
  bool any_pairing = false;
  for (std::size_t line = 0; line < field.line_count; ++line) {
    if (field.first_special[line] == line_length(line)) continue;
    scan_dollars(line, pairing);
    any_pairing = any_pairing || field.has_pairing[line];
  }
  if (pairing.open) {
    marks[place_of(pairing.open_line, pairing.open_column)] = TEXT_DOLLAR;
  }
  if (any_pairing) scan_braces();
}

void scan_latex_field(const char (*slots)[SLOT_WIDTH], std::size_t slot_count,
                      TextForm form) {
  begin_field(form);
  field.slots = slots;
  if (slot_count > LONG_FIELD_SLOTS) slot_count = LONG_FIELD_SLOTS;
  for (std::size_t i = 0; i < slot_count; ++i) {
    if (i > 0 && slots[i][0] == '\0') break;
    add_line(slots[i], SLOT_WIDTH);
  }
  scan_field();
}

void scan_latex_text(const char* text, std::size_t size, TextForm form) {
  begin_field(form);
  field.slots = nullptr;
  add_line(text, size);
  scan_field();
}

std::size_t copy_plain_line(const char* text, std::size_t size, TextForm form,
                            char* out) {
  if (!form.latex_safe && !form.utf8) {
    std::size_t length = strnlen(text, size);
    std::memcpy(out, text, length);
    return length;
  }
  LineLook look = form.latex_safe
                      ? look_at_line<Stop::special, true>(text, size, out)
                      : look_at_line<Stop::letter, true>(text, size, out);
  return look.first_stop == look.length ? look.length : NOT_PLAIN;
}

std::size_t latex_line_count() { return field.line_count; }

std::size_t latex_slot_line(const char (&slot)[SLOT_WIDTH]) {
  return static_cast<std::size_t>(&slot - field.slots);
}

bool latex_line_is_plain(std::size_t line) {
  return field.first_special[line] == line_length(line) &&
         !field.starts_in_math[line];
}

std::size_t latex_line_room(std::size_t line) {
  return latex_text_room(line_length(line));
}

bool latex_braces_mended() { return field.braces_mended; }

// ---------------------------------------------------------------------------
// The writing pass.

template <std::size_t N>
static char* put_literal(char* out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

static char* put_bytes(char* out, const char* text, std::size_t length) {
  std::memcpy(out, text, length);
  return out + length;
}

static char* put_form(char* out, const char* form) {
  return put_bytes(out, form, std::strlen(form));
}

// A control character: a line end or a page break is a space to TeX's
// eyes, anything else it refuses.
static char control_character_form(char c) {
  return c == '\n' || c == '\r' || c == '\v' || c == '\f' ? ' ' : '?';
}

// The letter at text[i] outside math.
static char* put_text_letter(char* out, const char* text, std::size_t i,
                             std::size_t length, std::size_t& taken) {
  Letter letter = decode_letter(text + i, length - i);
  taken = letter.length;
  LatexLetter latex = latex_letter(letter.code);
  if (latex.kind == LatexKind::text && !latex.approximate && field.form.utf8) {
    if (letter.length > 1) return put_bytes(out, text + i, letter.length);
    return out + put_utf8(letter.code, out);
  }
  if (latex.kind != LatexKind::math) return put_form(out, latex.form);
  out = put_literal(out, "{$");
  out = put_form(out, latex.form);
  return put_literal(out, "$}");
}

// The letter at text[i] inside math: a form that is a bare superscript is
// braced, so that it never meets a script of the text; one that ends in a
// command name is parted from a letter that may follow.
static char* put_math_letter(char* out, const char* text, std::size_t i,
                             std::size_t length, std::size_t& taken) {
  Letter letter = decode_letter(text + i, length - i);
  taken = letter.length;
  LatexLetter latex = latex_letter(letter.code);
  if (latex.kind != LatexKind::math) return put_literal(out, "?");
  if (latex.form[0] == '^') {
    *out++ = '{';
    out = put_form(out, latex.form);
    *out++ = '}';
    return out;
  }
  out = put_form(out, latex.form);
  if (is_ascii_letter(out[-1]) && latex.form[0] == '\\') *out++ = ' ';
  return out;
}

// The brace "\{" or "\}" at place inside or outside math.
static char* put_literal_brace(char* out, char symbol, Place place,
                               bool in_math) {
  if (marks[place] == PAIRED) {
    *out++ = '\\';
    *out++ = symbol;
    return out;
  }
  if (in_math) {
    return symbol == '{' ? put_literal(out, "\\lbrace ")
                         : put_literal(out, "\\rbrace ");
  }
  return symbol == '{' ? put_literal(out, "\\textbraceleft{}")
                       : put_literal(out, "\\textbraceright{}");
}

// Writes the formula part at text[i] of line; returns where it ends.
// Everything in a formula has passed the check, so most of it is copied.
static char* put_math_part(char* out, std::size_t line, std::size_t i,
                           std::size_t& taken) {
  const char* text = field.lines[line];
  std::size_t length = line_length(line);
  char c = text[i];
  taken = 1;
  if (c == '&' || c == '%' || c == '#') {
    *out++ = '\\';
    *out++ = c;
    return out;
  }
  if (c == '\\') {
    ControlSequence control = read_control(text + i, length - i);
    taken = control.length;
    if (control.symbol == '{' || control.symbol == '}') {
      return put_literal_brace(out, control.symbol, place_of(line, i), true);
    }
    return put_bytes(out, text + i, control.length);
  }
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x80) return put_math_letter(out, text, i, length, taken);
  if ((byte < ' ' && c != '\t') || byte == 0x7F) {
    *out++ = control_character_form(c);
    return out;
  }
  *out++ = c;
  return out;
}

// Whether the argument a text command wants follows text[i]: a brace
// with its partner, or a letter or digit, after spaces.
static bool has_text_argument(std::size_t line, std::size_t i) {
  const char* text = field.lines[line];
  std::size_t length = line_length(line);
  while (i < length && text[i] == ' ') ++i;
  if (i == length) return false;
  if (text[i] == '{') return marks[place_of(line, i)] == PAIRED;
  return is_ascii_alnum(text[i]);
}

// Whether text[i] is "\i" or "\j", the dotless letters an accent takes.
static bool is_dotless_letter(const char* text, std::size_t i,
                              std::size_t length) {
  return i + 2 <= length && text[i] == '\\' &&
         (text[i + 1] == 'i' || text[i + 1] == 'j') &&
         (i + 2 == length || !is_ascii_letter(text[i + 2]));
}

// Whether an accent has its letter at text[i]: a letter, "\i" or "\j",
// or a group of its own holding one of those, two letters (\t{oo}) or
// nothing (\^{}). Anything else an accent refuses, or places badly.
static bool has_accent_letter(std::size_t line, std::size_t i) {
  const char* text = field.lines[line];
  std::size_t length = line_length(line);
  if (i == length) return false;
  if (is_ascii_letter(text[i])) return true;
  if (is_dotless_letter(text, i, length)) return true;
  if (text[i] != '{' || marks[place_of(line, i)] != PAIRED) return false;
  std::size_t j = i + 1;
  if (is_dotless_letter(text, j, length)) {
    j += 2;
  } else {
    while (j < length && j < i + 3 && is_ascii_letter(text[j])) ++j;
  }
  return j < length && text[j] == '}';
}

// The control sequence at text[i] outside math.
static char* put_text_control(char* out, std::size_t line, std::size_t i,
                              std::size_t& taken) {
  const char* text = field.lines[line];
  std::size_t length = line_length(line);
  ControlSequence control = read_control(text + i, length - i);
  const Command* command = control.command;
  char symbol = control.symbol;
  taken = control.length;
  if (command != nullptr && command->text == InText::wrap) {
    std::size_t end = math_command_end(text, i, length);
    if (end != 0) {
      out = put_literal(out, "{$");
      for (std::size_t j = i; j < end; j += taken) {
        out = put_math_part(out, line, j, taken);
      }
      taken = end - i;
      return put_literal(out, "$}");
    }
  }
  bool keep = command != nullptr && command->text == InText::keep &&
              (command->args == 0 || has_text_argument(line, i + taken));
  if (command != nullptr && command->text == InText::accent) {
    std::size_t letter = i + taken;
    while (letter < length && text[letter] == ' ') ++letter;
    keep = has_accent_letter(line, letter);
  }
  if (symbol == ' ' || symbol == ',') {
    // Braced: bibtex drops the space of a "\ " that ends a field, which
    // leaves "\}", and takes the comma of "\," in a name list for one
    // between names.
    *out++ = '{';
    out = put_bytes(out, text + i, taken);
    *out++ = '}';
    return out;
  }
  if (keep || is_text_symbol(symbol) ||
      (is_accent_symbol(symbol) && has_accent_letter(line, i + 2))) {
    return put_bytes(out, text + i, taken);
  }
  if (symbol == '{' || symbol == '}') {
    return put_literal_brace(out, symbol, place_of(line, i), false);
  }
  out = put_literal(out, "\\textbackslash{}");
  if (symbol == '\\') return put_literal(out, "\\textbackslash{}");
  // The name of an unknown command is letters, written as they are; the
  // character of any other control symbol is written as it would be alone.
  if (symbol != '\0') taken = 1;
  return put_bytes(out, text + i + 1, taken - 1);
}

// One byte outside math that is not plain, at text[i]: a special
// character, a "$", a brace, a backslash or a letter beyond ASCII.
static char* put_text_special(char* out, std::size_t line, std::size_t i,
                              std::size_t& taken, bool& in_math) {
  const char* text = field.lines[line];
  std::size_t length = line_length(line);
  char c = text[i];
  taken = 1;
  switch (c) {
    case '&':
    case '%':
    case '#':
    case '_':
      *out++ = '\\';
      *out++ = c;
      return out;
    case '^':
      return put_literal(out, "\\^{}");
    case '<':
      return put_literal(out, "\\textless{}");
    case '>':
      return put_literal(out, "\\textgreater{}");
    case '|':
      return put_literal(out, "\\textbar{}");
    case '$':
      if (marks[place_of(line, i)] == MATH_OPEN) {
        in_math = true;
        return put_literal(out, "{$");
      }
      return put_literal(out, "\\$");
    case '{':
    case '}':
      if (marks[place_of(line, i)] == PAIRED) {
        *out++ = c;
        return out;
      }
      return c == '{' ? put_literal(out, "\\textbraceleft{}")
                      : put_literal(out, "\\textbraceright{}");
    case '\\':
      return put_text_control(out, line, i, taken);
    default:
      break;
  }
  if (static_cast<unsigned char>(c) >= 0x80) {
    return put_text_letter(out, text, i, length, taken);
  }
  *out++ = control_character_form(c);
  return out;
}

static char* put_safe_line(std::size_t line, char* out) {
  const char* text = field.lines[line];
  std::size_t length = line_length(line);
  bool in_math = field.starts_in_math[line];
  std::size_t i = 0;
  if (!in_math) {
    i = field.first_special[line];
    out = put_bytes(out, text, i);
  }
  while (i < length) {
    std::size_t taken = 0;
    if (in_math) {
      if (text[i] == '$') {
        out = put_literal(out, "$}");
        in_math = false;
        ++i;
        continue;
      }
      out = put_math_part(out, line, i, taken);
      i += taken;
      continue;
    }
    std::size_t run_end = find_stop<Stop::special>(text, i, length);
    out = put_bytes(out, text + i, run_end - i);
    i = run_end;
    if (i == length) break;
    out = put_text_special(out, line, i, taken, in_math);
    i += taken;
  }
  return out;
}

static char* put_utf8_line(std::size_t line, char* out) {
  const char* text = field.lines[line];
  std::size_t length = line_length(line);
  std::size_t i = field.first_special[line];
  out = put_bytes(out, text, i);
  while (i < length) {
    std::size_t run_end = find_stop<Stop::letter>(text, i, length);
    out = put_bytes(out, text + i, run_end - i);
    i = run_end;
    if (i == length) break;
    Letter letter = decode_letter(text + i, length - i);
    if (letter.length > 1) {
      out = put_bytes(out, text + i, letter.length);
    } else {
      out += put_utf8(letter.code, out);
    }
    i += letter.length;
  }
  return out;
}

char* put_latex_line(std::size_t line, char* out) {
  if (line >= field.line_count) return out;
  if (field.form.latex_safe) return put_safe_line(line, out);
  if (field.form.utf8) return put_utf8_line(line, out);
  return put_bytes(out, field.lines[line], line_length(line));
}

}  // namespace refmill
