#include "writer/field_writer.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cli/settings.h"
#include "platform/dos_text.h"
#include "reader/text.h"

namespace refmill {

// A line end and the spaces of every indentation the writers use, so that a
// continuation line opens with a single copy.
static constexpr char LINE_START[] = "\n                                ";
static constexpr std::size_t LINE_START_SPACES = sizeof LINE_START - 2;
static_assert(LINE_START_SPACES >= 12, "the widest indentation in use is 12");

// LINE_START in DOS form, made when compiling.
static constexpr DosLiteral DOS_LINE_START{LINE_START};

constinit GatheredText gathered_text;

void put_gathered_text() {
  commit_text(output_stream,
              static_cast<std::size_t>(gathered_text.end - gathered_text.text));
  gathered_text = {};
}

void gather_in_new_place() {
  put_gathered_text();
  char* place = reserve_text(output_stream, GATHER_SIZE);
  gathered_text = {place, place, place + GATHER_SIZE};
}

void gather_text_slowly(const char* text, std::size_t length) {
  if (length > GATHER_SIZE / 2) {
    // put_text() writes to the stream, which ends the place: commit first.
    put_gathered_text();
    put_text(output_stream, text, length);
    return;
  }
  gather_in_new_place();
  gather_text(text, length);
}

// Bytes looked at and copied in one step, and steps in a span.
static constexpr std::size_t BLOCK_SIZE = 16;
static constexpr std::size_t SPAN_BLOCKS = 4;
static constexpr std::size_t SPAN_SIZE = SPAN_BLOCKS * BLOCK_SIZE;
static_assert(buffer_copy_room(0) >= BLOCK_SIZE &&
                  buffer_copy_room(SPAN_SIZE) >= SPAN_SIZE,
              "blocks and spans are stored whole within the room");

// Copies the BLOCK_SIZE bytes at text to out and returns their stops: bit i
// set when byte i may end the text or need more than a copy.
static unsigned copy_block(char* out, const char* text) {
#if defined(__SSE2__)
  __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
  // One test finds both the zero and a line feed: a byte with no bit set but
  // those of '\n'. It finds 0x02 and 0x08 as well, which are then copied as
  // they stand.
  __m128i stops = _mm_cmpeq_epi8(
      _mm_and_si128(block, _mm_set1_epi8(static_cast<char>(~'\n'))),
      _mm_setzero_si128());
  return static_cast<unsigned>(_mm_movemask_epi8(stops));
#else
  std::memcpy(out, text, BLOCK_SIZE);
  unsigned stops = 0;
  for (std::size_t i = 0; i < BLOCK_SIZE; ++i) {
    if (text[i] == '\0' || text[i] == '\n') stops |= 1u << i;
  }
  return stops;
#endif
}

// Copies the zero-terminated text held in the size bytes at buffer to out,
// each '\n' as CR LF, and returns the end of the copy. Whole blocks are
// stored, so out needs buffer_copy_room(size) bytes of room; bytes stored
// past the end are overwritten by what follows or lie past the gathered
// length. Nothing past the size bytes is read.
static char* copy_buffer_as_dos_text(char* out, const char* buffer,
                                     std::size_t size) {
  // Nearly every line of an export is shorter than a span and holds no line
  // feed: one copy of the span, with no loop whose exit depends on the text.
  if (size >= SPAN_SIZE) {
    std::uint64_t stops = 0;
    for (std::size_t i = 0; i < SPAN_BLOCKS; ++i) {
      stops |= std::uint64_t{copy_block(out + i * BLOCK_SIZE,
                                        buffer + i * BLOCK_SIZE)}
               << (i * BLOCK_SIZE);
    }
    auto first = static_cast<std::size_t>(std::countr_zero(stops));
    if (stops != 0 && buffer[first] == '\0') return out + first;
  }
  std::size_t i = 0;
  while (i + BLOCK_SIZE <= size) {
    unsigned stops = copy_block(out, buffer + i);
    if (stops == 0) {
      out += BLOCK_SIZE;
      i += BLOCK_SIZE;
      continue;
    }
    auto plain = static_cast<std::size_t>(std::countr_zero(stops));
    out += plain;
    i += plain;
    if (buffer[i] == '\0') return out;
    out = copy_as_dos_text(out, buffer + i, 1);
    ++i;
  }
  for (; i < size && buffer[i] != '\0'; ++i) {
    out = copy_as_dos_text(out, buffer + i, 1);
  }
  return out;
}

void gather_buffer_text(const char* buffer, std::size_t size) {
  make_room(buffer_copy_room(size));
  gathered_text.end = copy_buffer_as_dos_text(gathered_text.end, buffer, size);
}

void gather_looked_text_slowly(const char* text) { gather_text(text); }

// A continuation line whose indentation is wider than LINE_START holds.
static void start_wide_continuation_line(std::size_t spaces) {
  gather_text(LINE_START, 1);
  for (; spaces > LINE_START_SPACES; spaces -= LINE_START_SPACES) {
    gather_text(LINE_START + 1, LINE_START_SPACES);
  }
  gather_text(LINE_START + 1, spaces);
}

void gather_field_lines(const char (*slots)[SLOT_WIDTH], std::size_t slot_count,
                        int indent) {
  if (slot_count == 0) return;
  gather_buffer(slots[0]);
  std::size_t spaces = indent > 1 ? static_cast<std::size_t>(indent - 1) : 0;
  // The usual indentation: the line end, CR LF, and more spaces than needed
  // go in one fixed-size copy, the line's text right after the spaces
  // needed, so the surplus is overwritten or lies past the gathered length.
  // One look at the room serves both.
  constexpr std::size_t SHORT_START = 16;
  static_assert(SHORT_START <= sizeof DOS_LINE_START.text,
                "the copy stays inside");
  constexpr std::size_t LINE_ROOM = SHORT_START + buffer_copy_room(SLOT_WIDTH);
  std::size_t start_length = spaces + 2;
  // The first slot may be empty while later ones hold text; only an empty
  // slot after the first ends the field.
  for (std::size_t i = 1; i < slot_count && slots[i][0] != '\0'; ++i) {
    if (start_length > SHORT_START) {
      start_wide_continuation_line(spaces);
      gather_buffer(slots[i]);
      continue;
    }
    make_room(LINE_ROOM);
    char* start = gathered_text.end;
    std::memcpy(start, DOS_LINE_START.text, SHORT_START);
    gathered_text.end =
        copy_buffer_as_dos_text(start + start_length, slots[i], SLOT_WIDTH);
  }
}

void write_field_lines(const char (*slots)[SLOT_WIDTH], std::size_t slot_count,
                       int indent) {
  gather_field_lines(slots, slot_count, indent);
  put_gathered_text();
}

}  // namespace refmill
