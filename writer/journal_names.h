#ifndef REFMILL_WRITER_JOURNAL_NAMES_H_
#define REFMILL_WRITER_JOURNAL_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "reader/article_record.h"

namespace refmill {

// Journal names as journals print them. The export names a journal by its
// upper-case index abbreviation (PHYS REV D); the modern writer writes it in
// the ISO 4 style (Phys. Rev. D): each word in title case, a shortened word
// with a dot, a section letter bare, acronyms in capitals, from the
// compiled-in tables of journal_table.h. A user's journal table (-j) wins
// over them, and is the only change to the journal of the original writers.

enum class JournalStyle : unsigned char {
  exported,  // As the export has it, unless a user table names it.
  iso4,      // The user table's form, else the ISO 4 style.
};

// The journal as it is written: journal itself when nothing changes it
// (exported style and no user table line for it, or a journal that already
// holds small letters), else a static buffer that holds its written form
// until the next call. A form that would not fit gives journal itself.
// Also sets unknown_journal_words(). Allocates nothing.
const char (&journal_form(const char (&journal)[SOURCE_WIDTH],
                          JournalStyle style))[SOURCE_WIDTH];

// A word of the last journal_form() that no table holds, and how it was
// written. Both views point into static buffers, valid until the next call.
struct UnknownWord {
  std::string_view index;
  std::string_view written;
};

// The words of the last journal_form() in the ISO 4 style that no table
// holds, at most UNKNOWN_WORD_MAX of them, when that call made the form;
// none when it found the form kept from an earlier call.
constexpr std::size_t UNKNOWN_WORD_MAX = 8;
std::span<const UnknownWord> unknown_journal_words();

// What the -w warning does for a journal with unknown words.
enum class JournalNote : unsigned char {
  first,     // Named now for the first time: warn.
  again,     // Named before: no warning.
  set_full,  // The set just filled up: say so, once.
  silent,    // The set is full: no more warnings.
};

// Notes journal in the fixed set of journals named; NAMED_JOURNAL_MAX
// journals fit, each kept as a 64-bit hash.
constexpr std::size_t NAMED_JOURNAL_MAX = 4096;
JournalNote note_named_journal(std::string_view journal);

// The outcome of load_journal_table(): loaded, the file not opened, or the
// number of its first bad line (a line of neither form, or an empty side).
struct TableLoad {
  enum Kind : unsigned char { loaded, cannot_open, bad_line } kind;
  std::uint64_t line;
};

// Reads the user's journal table at path, UTF-8 text, one journal a line:
// "LEFT = RIGHT" or CSV "LEFT;RIGHT[;...]" / "LEFT,RIGHT[,...]", fields
// optionally in double quotes; blank lines and lines that begin with "#"
// are comments. RIGHT is the written form. It answers the index
// abbreviation LEFT when LEFT is all capitals, else RIGHT with its dots
// taken out and its letters in capitals, and the index form that the word
// table gives for RIGHT (IEEE Trans. Inf. Theory answers IEEE T INFORM
// THEORY). Lines of a later call, and later lines, win. Its memory is the
// table's own size, taken once from the heap; a table that does not get it
// is refused as unopened. A form longer than a journal takes
// (SOURCE_WIDTH - 1 bytes) makes its line a bad line.
TableLoad load_journal_table(const char* path);

// Forgets the user tables and the journals named (tests run many
// conversions in one process).
void reset_journal_names();

}  // namespace refmill

#endif  // REFMILL_WRITER_JOURNAL_NAMES_H_
