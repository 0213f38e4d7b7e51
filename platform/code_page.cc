#include "platform/code_page.h"

namespace refmill {

// Bytes 128 to 255 of code page 850.
static constexpr char16_t CODE_PAGE_850[128] = {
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

// key_letters() of U+00C0 to U+017F: Latin-1 and Latin Extended-A, the
// letters of European names. The multiplication and division signs give
// nothing.
static constexpr char LATIN_KEY_LETTERS[][3] = {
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

static constexpr char32_t FIRST_LATIN_LETTER = 0xC0;
static constexpr char32_t LATIN_LETTER_END =
    FIRST_LATIN_LETTER + sizeof LATIN_KEY_LETTERS / sizeof LATIN_KEY_LETTERS[0];

char32_t code_page_letter(unsigned char byte) {
  return byte < 0x80 ? byte : CODE_PAGE_850[byte - 0x80];
}

static bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

Letter decode_letter(const char* text, std::size_t length) {
  auto lead = static_cast<unsigned char>(text[0]);
  std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (lead < 0x80 || lead > 0xF4 || size == 1 || size > length) {
    return {code_page_letter(lead), 1};
  }
  char32_t code = lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (!is_continuation(byte)) return {code_page_letter(lead), 1};
    code = code << 6 | (byte & 0x3F);
  }
  // Overlong forms, surrogates and codes past U+10FFFF are not UTF-8.
  static constexpr char32_t SHORTEST[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < SHORTEST[size] || (code >= 0xD800 && code <= 0xDFFF) ||
      code > 0x10FFFF) {
    return {code_page_letter(lead), 1};
  }
  return {code, size};
}

std::size_t put_utf8(char32_t code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    out[0] = '?';
    return 1;
  }
  std::size_t size = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  static constexpr unsigned char LEAD[5] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (std::size_t i = size - 1; i > 0; --i) {
    out[i] = static_cast<char>(0x80 | (code & 0x3F));
    code >>= 6;
  }
  out[0] = static_cast<char>(LEAD[size] | code);
  return size;
}

const char* key_letters(char32_t code) {
  // Each letter is a zero-terminated string of its own inside the table.
  static constexpr char ONE_LETTER[26][2] = {
      {'a'}, {'b'}, {'c'}, {'d'}, {'e'}, {'f'}, {'g'}, {'h'}, {'i'},
      {'j'}, {'k'}, {'l'}, {'m'}, {'n'}, {'o'}, {'p'}, {'q'}, {'r'},
      {'s'}, {'t'}, {'u'}, {'v'}, {'w'}, {'x'}, {'y'}, {'z'}};
  if (code >= 'a' && code <= 'z') return ONE_LETTER[code - 'a'];
  if (code >= 'A' && code <= 'Z') return ONE_LETTER[code - 'A'];
  if (code >= FIRST_LATIN_LETTER && code < LATIN_LETTER_END) {
    return LATIN_KEY_LETTERS[code - FIRST_LATIN_LETTER];
  }
  if (code == 0x0192) return ONE_LETTER['f' - 'a'];  // Code page 850's florin.
  return "";
}

}  // namespace refmill
