#ifndef REFMILL_WRITER_JOURNAL_NAMES_H_
#define REFMILL_WRITER_JOURNAL_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "reader/article_record.h"

namespace refmill {

// Journal names as journals print them: the export's index abbreviation
// (PHYS REV D) in the ISO 4 style (Phys. Rev. D), from journal_table.h.
// A user's table (-j) wins over both styles.
enum class JournalStyle : unsigned char { exported, iso4 };

// The journal as written: journal itself when nothing changes it (or it
// holds small letters, or its form would not fit), else a static buffer
// valid until the next call. Sets unknown_journal_words(); never allocates.
const char (&journal_form(const char (&journal)[SOURCE_WIDTH],
                          JournalStyle style))[SOURCE_WIDTH];

// The words in no table of the last journal_form() that made its form (not
// found it kept), at most UNKNOWN_WORD_MAX, and how they were written;
// views valid until the next call.
struct UnknownWord {
  std::string_view index;
  std::string_view written;
};
constexpr std::size_t UNKNOWN_WORD_MAX = 8;
std::span<const UnknownWord> unknown_journal_words();

// Notes journal in the fixed set of NAMED_JOURNAL_MAX journals named: new,
// named before, the set just filled up (once), or full.
enum class JournalNote : unsigned char { first, again, set_full, silent };
constexpr std::size_t NAMED_JOURNAL_MAX = 4096;
JournalNote note_named_journal(std::string_view journal);

// Loaded, the file not opened (or the heap refused), or its first bad line.
struct TableLoad {
  enum Kind : unsigned char { loaded, cannot_open, bad_line } kind;
  std::uint64_t line;
};

// Reads a user's journal table, UTF-8, one journal a line: "LEFT = RIGHT"
// or CSV "LEFT;RIGHT[;...]" or "LEFT,RIGHT[,...]", fields optionally in
// double quotes; "#" starts a comment line. RIGHT is the written form. A
// line answers LEFT when it is all capitals, else RIGHT without its dots in
// capitals and the index form that the word table gives for RIGHT (IEEE
// Trans. Inf. Theory answers IEEE T INFORM THEORY). Later lines win. A line
// of neither form, with an empty side or a form of SOURCE_WIDTH bytes or
// more is bad.
TableLoad load_journal_table(const char* path);

// Forgets the user tables and the journals named (for tests).
void reset_journal_names();

}  // namespace refmill

#endif  // REFMILL_WRITER_JOURNAL_NAMES_H_
