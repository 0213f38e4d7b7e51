#include "reader/source_parser.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "reader/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace refmill {

static_assert(MAX_SOURCE_LENGTH < SOURCE_WIDTH,
              "the reader's longest source fits the record");

// Characters of the year: those just before the closing parenthesis, so that
// 'DEC 1995' gives '1995'.
constexpr std::size_t YEAR_LENGTH = 4;
static_assert(YEAR_LENGTH < NUMBER_WIDTH, "a year and its zero fit");

// A position that is in no source.
constexpr std::size_t NONE = SIZE_MAX;

// Stores the length characters at source + start in piece, cut to fit. A
// piece shorter than the span moves as one copy of fixed size, without a
// library call, when the span stays inside source; the zero ends the piece
// whatever the copy left after it. The spans, 32 bytes for the journal and
// 16 for the volume, take nearly every one.
template <std::size_t N>
static void store_piece(char (&piece)[N], const char (&source)[SOURCE_WIDTH],
                        std::size_t start, std::size_t length) {
  constexpr std::size_t SPAN = N >= 32 ? 32 : 16;
  static_assert(SPAN <= N && SPAN <= SOURCE_WIDTH, "the span fits both");
  if (length < SPAN && start + SPAN <= SOURCE_WIDTH) {
    std::memcpy(piece, source + start, SPAN);
  } else {
    if (length > N - 1) length = N - 1;
    std::memcpy(piece, source + start, length);
  }
  piece[length] = '\0';
}

#if defined(__SSE2__)
// The scans below read source in blocks of 16 bytes, which may run past its
// zero into older text but never past the block that holds the last
// character looked at.
constexpr std::size_t BLOCK = 16;
static_assert(MAX_SOURCE_LENGTH / BLOCK * BLOCK + BLOCK <= SOURCE_WIDTH,
              "the last block read stays inside source");

// The bytes of the block at text equal to c, as the low 16 bits.
static unsigned bytes_equal(const char* text, char c) {
  __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
}

// The bytes of the block at text that are no digits, as the low 16 bits.
static unsigned non_digits(const char* text) {
  __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  // Less '0', with wrap-around, the digits are the bytes up to 9.
  __m128i above = _mm_sub_epi8(block, _mm_set1_epi8('0'));
  __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(above, _mm_set1_epi8(9)), above);
  return ~static_cast<unsigned>(_mm_movemask_epi8(digits)) & 0xFFFF;
}
#endif

// The length of source, cut to MAX_SOURCE_LENGTH.
static std::size_t source_length(const char (&source)[SOURCE_WIDTH]) {
#if defined(__SSE2__)
  constexpr std::size_t LAST = MAX_SOURCE_LENGTH / BLOCK * BLOCK;
  std::size_t start = 0;
  for (; start != LAST; start += BLOCK) {
    unsigned zeros = bytes_equal(source + start, '\0');
    if (zeros != 0) {
      return start + static_cast<std::size_t>(std::countr_zero(zeros));
    }
  }
  unsigned zeros =
      bytes_equal(source + LAST, '\0') | 1u << (MAX_SOURCE_LENGTH - LAST);
  return LAST + static_cast<std::size_t>(std::countr_zero(zeros));
#else
  const void* zero = std::memchr(source, '\0', MAX_SOURCE_LENGTH);
  if (zero == nullptr) return MAX_SOURCE_LENGTH;
  return static_cast<std::size_t>(static_cast<const char*>(zero) - source);
#endif
}

// The position of the first c among the length characters at source, or
// NONE.
static std::size_t first_of(const char (&source)[SOURCE_WIDTH],
                            std::size_t length, char c) {
#if defined(__SSE2__)
  for (std::size_t start = 0; start < length; start += BLOCK) {
    unsigned found = bytes_equal(source + start, c);
    if (found != 0) {
      std::size_t first =
          start + static_cast<std::size_t>(std::countr_zero(found));
      return first < length ? first : NONE;
    }
  }
  return NONE;
#else
  const void* found = std::memchr(source, c, length);
  if (found == nullptr) return NONE;
  return static_cast<std::size_t>(static_cast<const char*>(found) - source);
#endif
}

// The position of the last c among the length characters at source, or
// NONE.
static std::size_t last_of(const char (&source)[SOURCE_WIDTH],
                           std::size_t length, char c) {
#if defined(__SSE2__)
  // Backwards from the end, where the ")" of the year is.
  for (std::size_t end = length; end != 0;) {
    std::size_t start = end > BLOCK ? end - BLOCK : 0;
    unsigned found =
        bytes_equal(source + start, c) & ((1u << (end - start)) - 1);
    if (found != 0) {
      return start + static_cast<std::size_t>(std::bit_width(found)) - 1;
    }
    end = start;
  }
  return NONE;
#else
  for (std::size_t i = length; i-- > 0;) {
    if (source[i] == c) return i;
  }
  return NONE;
#endif
}

// The start of the run of digits that ends at position end of source.
static std::size_t digits_before(const char (&source)[SOURCE_WIDTH],
                                 std::size_t end) {
#if defined(__SSE2__)
  // One look at the block before end finds the start of nearly every volume.
  std::size_t start = end > BLOCK ? end - BLOCK : 0;
  unsigned others = non_digits(source + start) & ((1u << (end - start)) - 1);
  if (others != 0) {
    return start + static_cast<std::size_t>(std::bit_width(others));
  }
  if (start == 0) return 0;
  end = start;
#endif
  while (end != 0 && is_digit(source[end - 1])) --end;
  return end;
}

// The pieces are told by positions in source, not cut out of a copy: the
// volume ends at cut, the journal one character before the volume, and a
// year that reaches back over either of those two positions ends there, as
// if zeros had been written at both.
void split_source(ArticleRecord& record) {
  const char(&source)[SOURCE_WIDTH] = record.source;
  std::size_t length = source_length(source);
  std::size_t cut = first_of(source, length, ':');
  if (cut == NONE) {
    std::size_t open_paren = last_of(source, length, '(');
    if (open_paren == NONE) {
      store_piece(record.journal, source, 0, length);
      record.volume[0] = '\0';
    } else if (open_paren == 0) {
      record.journal[0] = '\0';
      record.volume[0] = '\0';
    } else {
      cut = open_paren - 1;
    }
  }
  std::size_t before_volume = NONE;
  if (cut != NONE) {
    std::size_t digits = digits_before(source, cut);
    if (digits == 0) {
      record.journal[0] = '\0';
    } else {
      // The character before the volume, as a rule a space, belongs to
      // neither piece.
      before_volume = digits - 1;
      store_piece(record.journal, source, 0, before_volume);
    }
    store_piece(record.volume, source, digits, cut - digits);
  }

  std::size_t close_paren = last_of(source, length, ')');
  if (close_paren == NONE) {
    record.year[0] = '\0';
    return;
  }
  std::size_t year = close_paren >= YEAR_LENGTH ? close_paren - YEAR_LENGTH : 0;
  std::size_t year_end = close_paren;
  // As a rule both cuts lie before the year, the journal's before the
  // volume's, and neither ends it.
  if (cut >= year) {
    if (before_volume >= year && before_volume < year_end) {
      year_end = before_volume;
    }
    if (cut < year_end) year_end = cut;
  }
  // The YEAR_LENGTH bytes from year end at the ")" or, for a ")" among the
  // first of them, start the source: they lie inside it either way.
  std::memcpy(record.year, source + year, YEAR_LENGTH);
  record.year[year_end - year] = '\0';
}

}  // namespace refmill
