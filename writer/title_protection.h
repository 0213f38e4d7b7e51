#ifndef REFMILL_WRITER_TITLE_PROTECTION_H_
#define REFMILL_WRITER_TITLE_PROTECTION_H_

#include <cstddef>

#include "reader/article_record.h"

namespace refmill {

// Puts braces around the parts of a title whose capitals must survive a
// style that lower-cases titles, in place in the title lines:
// - outside math, a word with a capital after its first letter ("GeV",
//   "LHC", "PYTHIA", "McDonald"), a word with a capital and a digit ("H2CO",
//   "3D"), and one capital letter that stands alone, "A" excepted ("Type I",
//   "B meson"); a word is a run of letters and digits, letters of code page
//   850 and of UTF-8 (decode_letter()) included, so a hyphen or an
//   apostrophe ends it ("{QCD}-based");
// - a word that is_proper_noun(), unless an ASCII letter or digit or a byte
//   beyond ASCII stands right before it ("{Bose}-{Einstein}", "{Raman}");
// - a TeX command whose name starts with a capital and that takes no
//   argument ("{\TeX}", "{\Delta}"); commands followed by "{", whose names
//   start with "Big" or "Make", and amsmath's capital accents ("\Hat",
//   "\Vec", ...) are left alone.
// Math ($...$, the dollar signs paired from left to right over the whole
// title, a last one without a partner taken as text) is left as it is: -e
// writes each pair that is good math in braces of its own, which keep all
// of it, and braces put inside could change what a sub- or superscript
// takes ("$10^GeV$").
// Nothing inside braces of the title is touched: the styles keep it as it
// stands. Every brace character counts, "\{" included, as it does for BibTeX;
// after an opening brace without a partner, nothing more is protected. A
// title that holds no small letter and at least two words of two letters
// or more (a title written all in capitals) is left as it is, so that a
// style can set it in its own case.
//
// Runs on the title as the export holds it, before -e escapes it: it only
// puts a pair of braces around a run that holds no brace and no dollar
// sign, which -e pairs with each other whatever else the title holds, so it
// changes neither what -e takes for math nor which braces -e mends. The
// text is never cut: a pair of braces that would take a line past
// SLOT_WIDTH - 1 characters is not written (the words earlier in the line
// are protected first). Reads the slots up to the first empty one after
// the first, in one pass; reads no settings, writes to no stream.
void protect_title(char (*title)[SLOT_WIDTH], std::size_t slot_count);

// True when the word (length bytes of code page 850 or UTF-8) is one of
// PROPER_NOUNS exactly, its letters in the same case: a proper noun or
// adjective whose capital a title keeps ("Bose", "Raman", "British").
bool is_proper_noun(const char* word, std::size_t length);

// The same for the whole field, record.title.
template <std::size_t N>
void protect_title(char (&title)[N][SLOT_WIDTH]) {
  protect_title(title, N);
}

}  // namespace refmill

#endif  // REFMILL_WRITER_TITLE_PROTECTION_H_
