#ifndef REFMILL_WRITER_JOURNAL_NAMES_H_
#define REFMILL_WRITER_JOURNAL_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "reader/article_record.h"

namespace refmill {

// Journal names as journals print them: the export's index abbreviation
// (PHYS REV D) in the ISO 4 style (Phys. Rev. D), from the tables of
// journal_table.h. A user's table (-j) wins over them.

enum class JournalStyle : unsigned char {
  exported,  // As the export has it, unless a user table names it.
  iso4,      // The user table's form, else the ISO 4 style.
};

// The journal as it is written: journal itself when nothing changes it (or
// it holds small letters, or its form would not fit), else a static buffer
// valid until the next call. Sets unknown_journal_words(); never allocates.
const char (&journal_form(const char (&journal)[SOURCE_WIDTH],
                          JournalStyle style))[SOURCE_WIDTH];

// A word of the last journal_form() in no table, and how it was written;
// views into static buffers, valid until the next call.
struct UnknownWord {
  std::string_view index;
  std::string_view written;
};

// Those words, at most UNKNOWN_WORD_MAX, when the last journal_form() made
// the form; none when it found it kept from an earlier call.
constexpr std::size_t UNKNOWN_WORD_MAX = 8;
std::span<const UnknownWord> unknown_journal_words();

enum class JournalNote : unsigned char {
  first,     // Named now for the first time: warn.
  again,     // Named before: no warning.
  set_full,  // The set just filled up: say so, once.
  silent,    // The set is full: no more warnings.
};

// Notes journal in the fixed set of NAMED_JOURNAL_MAX journals named.
constexpr std::size_t NAMED_JOURNAL_MAX = 4096;
JournalNote note_named_journal(std::string_view journal);

// Loaded, the file not opened, or the number of its first bad line.
struct TableLoad {
  enum Kind : unsigned char { loaded, cannot_open, bad_line } kind;
  std::uint64_t line;
};

// Reads the user's journal table at path, UTF-8 text, one journal a line:
// "LEFT = RIGHT" or CSV "LEFT;RIGHT[;...]" or "LEFT,RIGHT[,...]", fields
// optionally in double quotes; blank lines and lines starting with "#" are
// comments. RIGHT is the written form. A line answers LEFT when it is all
// capitals, else RIGHT without its dots in capitals and the index form that
// the word table gives for RIGHT (IEEE Trans. Inf. Theory answers IEEE T
// INFORM THEORY). Later lines and tables win. A line of neither form, with
// an empty side or with a form of SOURCE_WIDTH bytes or more is a bad line.
// The table takes its own size from the heap once; refused, it is unopened.
TableLoad load_journal_table(const char* path);

// Forgets the user tables and the journals named (for tests).
void reset_journal_names();

}  // namespace refmill

#endif  // REFMILL_WRITER_JOURNAL_NAMES_H_
