/*
 * Converts text to Unicode codes one letter at a time, and turns codes back into UTF-8, key
 * letters or LaTeX forms. Decoding tries UTF-8 first and falls back to code page 850 for a single
 * byte, so mixed input still advances. The lookups index dense tables directly and binary-search
 * the sparse ones, whose order is checked at compile time. Nothing here keeps state, and the
 * strings handed out point into constant tables.
 */
#include "platform/code_page.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>

#include "platform/accent_letters_table.h"
#include "platform/code_page_table.h"

namespace refmill {

// find_code() needs the tables sorted; no form is longer than promised.
template <typename Entry, std::size_t N>
static consteval bool ascends(const Entry (&table)[N]) {
  // Looks for a neighbour pair that does not strictly rise, so a duplicate code fails as well.
  return std::ranges::adjacent_find(table, std::ranges::greater_equal{},
                                    &Entry::code) == std::end(table);
}
// A leading "$" is not counted because table_letter() strips it.
static constexpr bool form_fits(const char* form) {
  return std::string_view(form).size() - (form[0] == '$') <= LATEX_FORM_MAX;
}
static_assert(ascends(OTHER_LATEX) && ascends(ACCENT_LETTERS));
static_assert(std::ranges::all_of(LATIN_LATEX, form_fits) &&
              std::ranges::all_of(GREEK_LATEX, form_fits) &&
              std::ranges::all_of(OTHER_LATEX, form_fits, &CodeForm::form) &&
              std::ranges::all_of(ACCENT_LETTERS, form_fits,
                                  &AccentLetter::form));

static char32_t code_page_letter(unsigned char byte) {
  return byte < 0x80 ? byte : CODE_PAGE_850[byte - 0x80];
}

// Reads text[0] unconditionally, so length must be at least 1. The size returned is how far the
// caller may advance.
Letter decode_letter(const char* text, std::size_t length) {
  auto lead = static_cast<unsigned char>(text[0]);
  std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (lead < 0x80 || lead > 0xF4 || size == 1 || size > length) {
    return {code_page_letter(lead), 1};
  }
  // Keeps the lead byte's payload bits: for C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives
  // U+00E9.
  char32_t code = lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) return {code_page_letter(lead), 1};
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

// Writes one to four bytes without a closing NUL; out must have room for them. A code that UTF-8
// cannot hold becomes "?".
std::size_t put_utf8(char32_t code, char* out) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = '?';
  std::size_t size = 1 + (code >= 0x80) + (code >= 0x800) + (code >= 0x10000);
  static constexpr unsigned char LEAD[5] = {0, 0, 0xC0, 0xE0, 0xF0};
  // Fills from the back, as the lowest six bits belong in the last byte; what remains of code then
  // fits beside the lead bits.
  for (std::size_t i = size - 1; i > 0; --i) {
    out[i] = static_cast<char>(0x80 | (code & 0x3F));
    code >>= 6;
  }
  out[0] = static_cast<char>(LEAD[size] | code);
  return size;
}

const char* key_letters(char32_t code) {
  if (code >= 'a' && code <= 'z') return ASCII_KEY_LETTERS[code - 'a'];
  if (code >= 'A' && code <= 'Z') return ASCII_KEY_LETTERS[code - 'A'];
  // A code below a table's first wraps round past its end.
  if (code - FIRST_LATIN_LETTER < std::size(LATIN_KEY_LETTERS)) {
    return LATIN_KEY_LETTERS[code - FIRST_LATIN_LETTER];
  }
  if (code == 0x0192) return ASCII_KEY_LETTERS['f' - 'a'];  // The florin.
  return "";
}

// The entry of code in a table sorted by code, or null.
template <typename Entry, std::size_t N>
static const Entry* find_code(const Entry (&table)[N], char32_t code) {
  const Entry* entry = std::ranges::lower_bound(table, code, {}, &Entry::code);
  return entry != std::end(table) && entry->code == code ? entry : nullptr;
}

// A table form as latex_letter() gives it. A braced text form without a
// command is the nearest plain letters.
static LatexLetter table_letter(const char* form) {
  // Math forms are returned without their "$", so the caller has to supply math mode.
  if (form[0] == '$') return {form + 1, LatexKind::math, false};
  if (form[0] == '?') return {form, LatexKind::none, false};
  bool approximate = form[0] == '{' && std::strchr(form, '\\') == nullptr;
  return {form, LatexKind::text, approximate};
}

LatexLetter latex_letter(char32_t code) {
  if (code - FIRST_LATIN_FORM < std::size(LATIN_LATEX)) {
    return table_letter(LATIN_LATEX[code - FIRST_LATIN_FORM]);
  }
  if (code - FIRST_GREEK_FORM < std::size(GREEK_LATEX)) {
    return table_letter(GREEK_LATEX[code - FIRST_GREEK_FORM]);
  }
  if (const CodeForm* other = find_code(OTHER_LATEX, code)) {
    return table_letter(other->form);
  }
  if (const AccentLetter* accent = find_code(ACCENT_LETTERS, code)) {
    // Bypasses table_letter(), since only these entries carry the T1 flag.
    return {accent->form, LatexKind::text, false, !accent->in_t1};
  }
  return {"?", LatexKind::none, false};
}

}  // namespace refmill
