#ifndef REFMILL_PLATFORM_CODE_PAGE_TABLE_H_
#define REFMILL_PLATFORM_CODE_PAGE_TABLE_H_

// The letters of code page 850 and their forms in citation keys and LaTeX.

namespace refmill {

// Bytes 128 to 255 of code page 850.
inline constexpr char16_t CODE_PAGE_850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The first codes of the tables below, which end with their last entry.
inline constexpr char32_t FIRST_LATIN_FORM = 0xA0;
inline constexpr char32_t FIRST_LATIN_LETTER = 0xC0;
inline constexpr char32_t FIRST_GREEK_FORM = 0x391;

// key_letters() of U+00C0 to U+017F: Latin-1 and Latin Extended-A, the
// letters of European names. The multiplication and division signs give
// nothing.
inline constexpr char LATIN_KEY_LETTERS[][3] = {
    "a", "a", "a",  "a",  "a", "a", "ae", "c",   // U+00C0
    "e", "e", "e",  "e",  "i", "i", "i",  "i",   // U+00C8
    "d", "n", "o",  "o",  "o", "o", "o",  "",    // U+00D0
    "o", "u", "u",  "u",  "u", "y", "th", "ss",  // U+00D8
    "a", "a", "a",  "a",  "a", "a", "ae", "c",   // U+00E0
    "e", "e", "e",  "e",  "i", "i", "i",  "i",   // U+00E8
    "d", "n", "o",  "o",  "o", "o", "o",  "",    // U+00F0
    "o", "u", "u",  "u",  "u", "y", "th", "y",   // U+00F8
    "a", "a", "a",  "a",  "a", "a", "c",  "c",   // U+0100
    "c", "c", "c",  "c",  "c", "c", "d",  "d",   // U+0108
    "d", "d", "e",  "e",  "e", "e", "e",  "e",   // U+0110
    "e", "e", "e",  "e",  "g", "g", "g",  "g",   // U+0118
    "g", "g", "g",  "g",  "h", "h", "h",  "h",   // U+0120
    "i", "i", "i",  "i",  "i", "i", "i",  "i",   // U+0128
    "i", "i", "ij", "ij", "j", "j", "k",  "k",   // U+0130
    "k", "l", "l",  "l",  "l", "l", "l",  "l",   // U+0138
    "l", "l", "l",  "n",  "n", "n", "n",  "n",   // U+0140
    "n", "n", "ng", "ng", "o", "o", "o",  "o",   // U+0148
    "o", "o", "oe", "oe", "r", "r", "r",  "r",   // U+0150
    "r", "r", "s",  "s",  "s", "s", "s",  "s",   // U+0158
    "s", "s", "t",  "t",  "t", "t", "t",  "t",   // U+0160
    "u", "u", "u",  "u",  "u", "u", "u",  "u",   // U+0168
    "u", "u", "u",  "u",  "w", "w", "y",  "y",   // U+0170
    "y", "z", "z",  "z",  "z", "z", "z",  "s",   // U+0178
};

// key_letters() of "a" to "z" and of "A" to "Z": each letter a zero-ended
// string of its own.
inline constexpr char ASCII_KEY_LETTERS[26][2] = {
    {'a'}, {'b'}, {'c'}, {'d'}, {'e'}, {'f'}, {'g'}, {'h'}, {'i'},
    {'j'}, {'k'}, {'l'}, {'m'}, {'n'}, {'o'}, {'p'}, {'q'}, {'r'},
    {'s'}, {'t'}, {'u'}, {'v'}, {'w'}, {'x'}, {'y'}, {'z'}};

// The LaTeX forms of the tables below: a text form as it is written, a math
// form after a "$" that marks it as one. An accent on i or j takes the
// letter itself, {\'i}: biber turns {\'\i} into a dotless i and a combining
// accent, which LaTeX's utf8 input refuses. Letters that plain LaTeX's fonts
// lack have their nearest plain letters, braced, so that a command never
// follows straight on a letter.

// latex_letter() of U+00A0 to U+017F: Latin-1 and Latin Extended-A.
// clang-format off
inline constexpr const char* LATIN_LATEX[] = {
    "~",                    "{\\textexclamdown}",  // U+00A0
    "{\\textcent}",         "{\\pounds}",
    "{\\textcurrency}",     "{\\textyen}",
    "{\\textbrokenbar}",    "{\\S}",
    "{\\textasciidieresis}", "{\\copyright}",      // U+00A8
    "{\\textordfeminine}",  "$\\ll",               // OT1 has no guillemets.
    "$\\neg",               "\\-",                 // soft hyphen
    "{\\textregistered}",   "{\\textasciimacron}",
    "$^\\circ",             "$\\pm",               // U+00B0
    "$^{2}",                "$^{3}",
    "{\\textasciiacute}",   "$\\mu",
    "{\\P}",                "$\\cdot",
    "{\\c{}}",              "$^{1}",               // U+00B8
    "{\\textordmasculine}", "$\\gg",
    "{\\textonequarter}",   "{\\textonehalf}",
    "{\\textthreequarters}", "{\\textquestiondown}",
    "{\\`A}",   "{\\'A}",   "{\\^A}",   "{\\~A}",     // U+00C0
    "{\\\"A}",  "{\\AA}",   "{\\AE}",   "{\\c C}",
    "{\\`E}",   "{\\'E}",   "{\\^E}",   "{\\\"E}",    // U+00C8
    "{\\`I}",   "{\\'I}",   "{\\^I}",   "{\\\"I}",
    "{D}",      "{\\~N}",   "{\\`O}",   "{\\'O}",     // U+00D0
    "{\\^O}",   "{\\~O}",   "{\\\"O}",  "$\\times",
    "{\\O}",    "{\\`U}",   "{\\'U}",   "{\\^U}",     // U+00D8
    "{\\\"U}",  "{\\'Y}",   "{Th}",     "{\\ss}",
    "{\\`a}",   "{\\'a}",   "{\\^a}",   "{\\~a}",     // U+00E0
    "{\\\"a}",  "{\\aa}",   "{\\ae}",   "{\\c c}",
    "{\\`e}",   "{\\'e}",   "{\\^e}",   "{\\\"e}",    // U+00E8
    "{\\`i}",   "{\\'i}",   "{\\^i}",   "{\\\"i}",
    "{d}",      "{\\~n}",   "{\\`o}",   "{\\'o}",     // U+00F0
    "{\\^o}",   "{\\~o}",   "{\\\"o}",  "$\\div",
    "{\\o}",    "{\\`u}",   "{\\'u}",   "{\\^u}",     // U+00F8
    "{\\\"u}",  "{\\'y}",   "{th}",     "{\\\"y}",
    "{\\=A}",   "{\\=a}",   "{\\u A}",  "{\\u a}",    // U+0100
    "{A}",      "{a}",      "{\\'C}",   "{\\'c}",
    "{\\^C}",   "{\\^c}",   "{\\.C}",   "{\\.c}",     // U+0108
    "{\\v C}",  "{\\v c}",  "{\\v D}",  "{\\v d}",
    "{D}",      "{d}",      "{\\=E}",   "{\\=e}",     // U+0110
    "{\\u E}",  "{\\u e}",  "{\\.E}",   "{\\.e}",
    "{E}",      "{e}",      "{\\v E}",  "{\\v e}",    // U+0118
    "{\\^G}",   "{\\^g}",   "{\\u G}",  "{\\u g}",
    "{\\.G}",   "{\\.g}",   "{\\c G}",  "{\\c g}",    // U+0120
    "{\\^H}",   "{\\^h}",   "{H}",      "{h}",
    "{\\~I}",   "{\\~i}",   "{\\=I}",   "{\\=i}",     // U+0128
    "{\\u I}",  "{\\u i}",  "{I}",      "{i}",
    "{\\.I}",   "{\\i}",    "{IJ}",     "{ij}",       // U+0130
    "{\\^J}",   "{\\^j}",   "{\\c K}",  "{\\c k}",
    "{k}",      "{\\'L}",   "{\\'l}",   "{\\c L}",    // U+0138
    "{\\c l}",  "{\\v L}",  "{\\v l}",  "{L}",
    "{l}",      "{\\L}",    "{\\l}",    "{\\'N}",     // U+0140
    "{\\'n}",   "{\\c N}",  "{\\c n}",  "{\\v N}",
    "{\\v n}",  "{'n}",     "{Ng}",     "{ng}",       // U+0148
    "{\\=O}",   "{\\=o}",   "{\\u O}",  "{\\u o}",
    "{\\H O}",  "{\\H o}",  "{\\OE}",   "{\\oe}",     // U+0150
    "{\\'R}",   "{\\'r}",   "{\\c R}",  "{\\c r}",
    "{\\v R}",  "{\\v r}",  "{\\'S}",   "{\\'s}",     // U+0158
    "{\\^S}",   "{\\^s}",   "{\\c S}",  "{\\c s}",
    "{\\v S}",  "{\\v s}",  "{\\c T}",  "{\\c t}",    // U+0160
    "{\\v T}",  "{\\v t}",  "{T}",      "{t}",
    "{\\~U}",   "{\\~u}",   "{\\=U}",   "{\\=u}",     // U+0168
    "{\\u U}",  "{\\u u}",  "{\\r U}",  "{\\r u}",
    "{\\H U}",  "{\\H u}",  "{U}",      "{u}",        // U+0170
    "{\\^W}",   "{\\^w}",   "{\\^Y}",   "{\\^y}",
    "{\\\"Y}",  "{\\'Z}",   "{\\'z}",   "{\\.Z}",     // U+0178
    "{\\.z}",   "{\\v Z}",  "{\\v z}",  "{s}",
};

// latex_letter() of U+0391 to U+03C9, the Greek letters; "?" where Unicode
// has none. Capitals that look Latin are upright Latin letters, as in math
// they are.
inline constexpr const char* GREEK_LATEX[] = {
    "${\\mathrm{A}}","${\\mathrm{B}}","$\\Gamma", "$\\Delta",  // U+0391
    "${\\mathrm{E}}","${\\mathrm{Z}}","${\\mathrm{H}}","$\\Theta",
    "${\\mathrm{I}}","${\\mathrm{K}}","$\\Lambda","${\\mathrm{M}}",  // U+0399
    "${\\mathrm{N}}","$\\Xi",    "${\\mathrm{O}}","$\\Pi",
    "${\\mathrm{P}}","?",        "$\\Sigma", "${\\mathrm{T}}",  // U+03A1
    "$\\Upsilon","$\\Phi",   "${\\mathrm{X}}","$\\Psi",
    "$\\Omega",       "?", "?", "?", "?", "?", "?", "?",              // U+03A9
    "$\\alpha", "$\\beta",  "$\\gamma", "$\\delta",   // U+03B1
    "$\\varepsilon","$\\zeta",  "$\\eta",   "$\\theta",
    "$\\iota",  "$\\kappa", "$\\lambda","$\\mu",      // U+03B9
    "$\\nu",    "$\\xi",    "$o",       "$\\pi",
    "$\\rho",   "$\\varsigma","$\\sigma", "$\\tau",   // U+03C1
    "$\\upsilon","$\\varphi","$\\chi",   "$\\psi",
    "$\\omega",                                                       // U+03C9
};

// latex_letter() of the few further letters and symbols that turn up in
// exports an editor has touched, by code point, in ascending order.
struct CodeForm {
  char32_t code;
  const char* form;
};
inline constexpr CodeForm OTHER_LATEX[] = {
    {0x0192, "{\\textflorin}"},   {0x03D1, "$\\vartheta"},
    {0x03D5, "$\\phi"},           {0x03D6, "$\\varpi"},
    {0x03F5, "$\\epsilon"},       {0x2013, "--"},
    {0x2014, "---"},              {0x2018, "`"},
    {0x2019, "'"},                {0x201C, "``"},
    {0x201D, "''"},               {0x2020, "{\\dag}"},
    {0x2021, "{\\ddag}"},         {0x2022, "{\\textbullet}"},
    {0x2026, "{\\ldots}"},        {0x2030, "{\\textperthousand}"},
    {0x2032, "$^\\prime"},        {0x2033, "$^{\\prime\\prime}"},
    {0x20AC, "{\\texteuro}"},     {0x210F, "$\\hbar"},
    {0x2113, "$\\ell"},           {0x2122, "{\\texttrademark}"},
    {0x2190, "$\\leftarrow"},     {0x2191, "$\\uparrow"},
    {0x2192, "$\\rightarrow"},    {0x2193, "$\\downarrow"},
    {0x2194, "$\\leftrightarrow"}, {0x21D0, "$\\Leftarrow"},
    {0x21D2, "$\\Rightarrow"},    {0x21D4, "$\\Leftrightarrow"},
    {0x2200, "$\\forall"},        {0x2202, "$\\partial"},
    {0x2203, "$\\exists"},        {0x2205, "$\\emptyset"},
    {0x2207, "$\\nabla"},         {0x2208, "$\\in"},
    {0x2209, "$\\notin"},         {0x220F, "$\\prod"},
    {0x2211, "$\\sum"},           {0x2212, "$-"},
    {0x2213, "$\\mp"},            {0x2217, "$\\ast"},
    {0x2218, "$\\circ"},          {0x2219, "$\\bullet"},
    {0x221A, "$\\surd"},          {0x221D, "$\\propto"},
    {0x221E, "$\\infty"},         {0x2227, "$\\wedge"},
    {0x2228, "$\\vee"},           {0x2229, "$\\cap"},
    {0x222A, "$\\cup"},           {0x222B, "$\\int"},
    {0x223C, "$\\sim"},           {0x2243, "$\\simeq"},
    {0x2245, "$\\cong"},          {0x2248, "$\\approx"},
    {0x2260, "$\\neq"},           {0x2261, "$\\equiv"},
    {0x2264, "$\\leq"},           {0x2265, "$\\geq"},
    {0x226A, "$\\ll"},            {0x226B, "$\\gg"},
    {0x2282, "$\\subset"},        {0x2283, "$\\supset"},
    {0x2286, "$\\subseteq"},      {0x2287, "$\\supseteq"},
    {0x2295, "$\\oplus"},         {0x2297, "$\\otimes"},
    {0x22A5, "$\\perp"},          {0x22C5, "$\\cdot"},
    {0x27E8, "$\\langle"},        {0x27E9, "$\\rangle"},
};
// clang-format on

}  // namespace refmill

#endif  // REFMILL_PLATFORM_CODE_PAGE_TABLE_H_
