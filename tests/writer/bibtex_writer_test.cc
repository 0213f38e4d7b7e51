#include "writer/bibtex_writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/console.h"
#include "platform/dos_text.h"
#include "reader/article_record.h"
#include "reader/text.h"
#include "tests/escaped.h"
#include "tests/writer/example_record.h"
#include "writer/field_writer.h"

namespace refmill {
namespace {

ArticleRecord record;

// Writes record as an entry and returns the bytes that reached the stream.
std::string written_entry() {
  return captured_output([] { write_bibtex_entry(entry, record); });
}

void fill_example_record() { refmill::fill_example_record(record); }

// The example's entry up to the pages value, and what follows pages.
const char EXAMPLE_HEAD[] =
    "\r\n@ARTICLE{,\r\n"
    "  author={K.L. Moran, P. Ostrova,\r\n"
    "          D. Falk},\r\n"
    "  title={Diffuse scattering from rough\r\n"
    "         multilayer surfaces},\r\n"
    "  journal={JOURNAL OF SURFACE STUDIES},\r\n"
    "  year=1995,\r\n"
    "  volume=52,\r\n"
    "  pages=";
const char EXAMPLE_TAIL[] =
    ",\r\n"
    "  keywords={REFLECTIVITY; INTERFACES; ROUGHNESS},\r\n"
    "  note={We report measurements of the specular\r\n"
    "            and diffuse signal.}\r\n"
    "}";

TEST(WriteBibtexEntry, WritesWorkedExample) {
  reset_entry();
  fill_example_record();
  EXPECT_EQ(escaped(std::string(EXAMPLE_HEAD) + "11234" + EXAMPLE_TAIL),
            escaped(written_entry()));
}

// With -K the key stands after the entry type; the key buffer is written
// only then, whatever it holds.
TEST(WriteBibtexEntry, WritesTheCitationKeyWhenAsked) {
  std::string example_rest =
      std::string(EXAMPLE_HEAD).substr(std::string("\r\n@ARTICLE{").size()) +
      "11234" + EXAMPLE_TAIL;
  for (bool keys : {false, true}) {
    reset_entry();
    options.write_keys = keys;
    fill_example_record();
    copy_text(record.key, "moran1995diffuse");
    EXPECT_EQ(escaped(std::string("\r\n@ARTICLE{") +
                      (keys ? "moran1995diffuse" : "") + example_rest),
              escaped(written_entry()))
        << "keys " << keys;
  }
}

TEST(WriteBibtexEntry, LabelsAbstractWhenAsked) {
  reset_entry();
  options.abstract_label = true;
  fill_example_record();
  EXPECT_EQ(escaped(std::string(EXAMPLE_HEAD) +
                    "11234,\r\n"
                    "  keywords={REFLECTIVITY; INTERFACES; ROUGHNESS},\r\n"
                    "  abstract={We report measurements of the specular\r\n"
                    "            and diffuse signal.}\r\n"
                    "}"),
            escaped(written_entry()));
}

TEST(WriteBibtexEntry, BracesPageRange) {
  reset_entry();
  fill_example_record();
  copy_text(record.pages, "11234-11240");
  EXPECT_EQ(escaped(std::string(EXAMPLE_HEAD) + "{11234-11240}" + EXAMPLE_TAIL),
            escaped(written_entry()));
}

// Each block keeps its own indentation, under "note" the one of "abstract".
TEST(WriteBibtexEntry, WritesAllOptionalBlocksInOrder) {
  reset_entry();
  fill_example_record();
  copy_text(record.address[0], "UNIV EXAMPLE, DEPT PHYS,");
  copy_text(record.address[1], "EXAMPLE CITY");
  copy_text(record.keywords[1], "X-RAY");
  EXPECT_EQ(escaped(std::string(EXAMPLE_HEAD) +
                    "11234,\r\n"
                    "  address={UNIV EXAMPLE, DEPT PHYS,\r\n"
                    "           EXAMPLE CITY},\r\n"
                    "  keywords={REFLECTIVITY; INTERFACES; ROUGHNESS\r\n"
                    "            X-RAY},\r\n"
                    "  note={We report measurements of the specular\r\n"
                    "            and diffuse signal.}\r\n"
                    "}"),
            escaped(written_entry()));
}

TEST(WriteBibtexEntry, EndsWithPagesWithoutOptionalBlocks) {
  reset_entry();
  fill_example_record();
  record.keywords[0][0] = '\0';
  record.abstract[0][0] = '\0';
  record.abstract[1][0] = '\0';
  EXPECT_EQ(escaped(std::string(EXAMPLE_HEAD) + "11234\r\n}"),
            escaped(written_entry()));
}

// A tagged line without a value holds its field on the continuation lines:
// the block is written, its text starting on the line after the label.
TEST(WriteBibtexEntry, WritesFieldWhoseTaggedLineIsEmpty) {
  reset_entry();
  options.abstract_label = true;
  fill_example_record();
  record.keywords[0][0] = '\0';
  record.abstract[0][0] = '\0';
  copy_text(record.address[1], "EXAMPLE CITY");
  copy_text(record.abstract[2], "and more.");
  EXPECT_EQ(
      escaped(std::string(EXAMPLE_HEAD) + "11234,\r\n"
                                          "  address={\r\n"
                                          "           EXAMPLE CITY},\r\n"
                                          "  abstract={\r\n"
                                          "            and diffuse signal.\r\n"
                                          "            and more.}\r\n"
                                          "}"),
      escaped(written_entry()));
}

// BibTeX skips an entry with a bare value that is not a number, so only a
// non-empty run of digits stands bare.
TEST(WriteBibtexEntry, BracesNumbersBibtexCannotRead) {
  static const struct {
    const char* value;
    const char* written;
  } cases[] = {
      {"1995", "1995"},
      {"0", "0"},
      {"", "{}"},
      {"L123", "{L123}"},
      {"e1234", "{e1234}"},
      {"12 ", "{12 }"},
      {"-5", "{-5}"},
      {"12\xFD", "{12\xFD}"},  // A code-page byte is never a digit.
  };
  for (const auto& c : cases) {
    reset_entry();
    clear_record(record);
    copy_text(record.document, "ARTICLE");
    copy_text(record.year, c.value);
    copy_text(record.volume, c.value);
    copy_text(record.pages, c.value);
    std::string expected =
        "\r\n@ARTICLE{,\r\n  author={},\r\n  title={},\r\n  journal={},\r\n";
    expected.append("  year=").append(c.written);
    expected.append(",\r\n  volume=").append(c.written);
    expected.append(",\r\n  pages=").append(c.written).append("\r\n}");
    EXPECT_EQ(escaped(expected), escaped(written_entry()))
        << "value: \"" << escaped(c.value) << '"';
  }
}

// BibTeX reads the entry type as one word and skips an entry without one.
TEST(WriteBibtexEntry, WritesDocumentAsOneWordType) {
  const std::string example_opening = "\r\n@ARTICLE{,\r\n";
  static const struct {
    const char* document;
    const char* opening;
  } cases[] = {
      {"ARTICLE", "\r\n@ARTICLE{,\r\n"},
      {"PROCEEDINGS PAPER", "\r\n@PROCEEDINGSPAPER{,\r\n"},
      {"", "\r\n@ARTICLE{,\r\n"},
      {"MEETING\tABSTRACT", "\r\n@MEETINGABSTRACT{,\r\n"},
      {" NOTE \v\f", "\r\n@NOTE{,\r\n"},
      {" \t ", "\r\n@ARTICLE{,\r\n"},
      {"R\x90SUM\x90", "\r\n@R\x90SUM\x90{,\r\n"},
  };
  for (const auto& c : cases) {
    reset_entry();
    fill_example_record();
    copy_text(record.document, c.document);
    std::string example_fields =
        std::string(EXAMPLE_HEAD).substr(example_opening.size()) + "11234" +
        EXAMPLE_TAIL;
    EXPECT_EQ(escaped(c.opening + example_fields), escaped(written_entry()))
        << "document: \"" << escaped(c.document) << '"';
  }
}

TEST(WriteBibtexEntry, WritesFieldTextVerbatim) {
  reset_entry();
  clear_record(record);
  copy_text(record.document, "ARTICLE");
  copy_text(record.authors[0], "M. M\x81ller, {\\\"O}. \x99zt\x81rk");
  copy_text(record.title[0], "100% {\\it in situ} $\\alpha$-phase  ");
  copy_text(record.journal, "Z PHYS } {");
  copy_text(record.year, "1995");
  copy_text(record.volume, "52");
  copy_text(record.pages, "1");
  EXPECT_EQ(escaped("\r\n@ARTICLE{,\r\n"
                    "  author={M. M\x81ller, {\\\"O}. \x99zt\x81rk},\r\n"
                    "  title={100% {\\it in situ} $\\alpha$-phase  },\r\n"
                    "  journal={Z PHYS } {},\r\n"
                    "  year=1995,\r\n  volume=52,\r\n  pages=1\r\n}"),
            escaped(written_entry()));
}

// With -e every text of the entry is written LaTeX-safe, the bare numbers
// as they are; with -u as well the letters in UTF-8.
TEST(WriteBibtexEntry, WritesEveryTextLatexSafeWithE) {
  static const struct {
    bool utf8;
    const char* author;
    const char* address;
  } forms[] = {
      {false, "M. M{\\\"u}ller", "Z{\\\"u}rich"},
      {true, "M. M\xC3\xBCller", "Z\xC3\xBCrich"},
  };
  for (const auto& form : forms) {
    reset_entry();
    options.text.latex_safe = true;
    options.text.utf8 = form.utf8;
    clear_record(record);
    copy_text(record.document, "R\x90SUM\x90");
    copy_text(record.authors[0], "M. M\x81ller");
    copy_text(record.title[0], "100% of $x");
    copy_text(record.title[1], "\\to y$ {a");
    copy_text(record.journal, "A & B");
    copy_text(record.year, "1995");
    copy_text(record.volume, "5_a");
    copy_text(record.pages, "L#1");
    copy_text(record.address[0], "Z\x81rich");
    copy_text(record.keywords[0], "X^2");
    copy_text(record.abstract[0], "\\alpha}");
    std::string expected = std::string("\r\n@RESUME{,\r\n  author={") +
                           form.author +
                           "},\r\n"
                           "  title={100\\% of {$x\r\n"
                           "         \\to y$} \\textbraceleft{}a},\r\n"
                           "  journal={A \\& B},\r\n"
                           "  year=1995,\r\n  volume={5\\_a},\r\n"
                           "  pages={L\\#1},\r\n  address={" +
                           form.address +
                           "},\r\n"
                           "  keywords={X\\^{}2},\r\n"
                           "  note={{$\\alpha$}\\textbraceright{}}\r\n}";
    EXPECT_EQ(escaped(expected), escaped(written_entry()))
        << "with -u: " << form.utf8;
  }
}

// With -e the entry type holds only what BibTeX takes in a type.
TEST(WriteBibtexEntry, WritesAnEntryTypeBibtexTakesWithE) {
  static const struct {
    const char* document;
    const char* type;
  } cases[] = {
      {"ARTICLE", "ARTICLE"},
      {"PROCEEDINGS PAPER", "PROCEEDINGSPAPER"},
      {"A{R%T}I,C=L#E\"", "ARTICLE"},
      {"R\x90SUM\x90", "RESUME"},
      {"N\xC3\xB6TE", "NOTE"},
      {"10X", "10X"},
      {"{}", "ARTICLE"},
      {"", "ARTICLE"},
  };
  for (const auto& c : cases) {
    reset_entry();
    options.text.latex_safe = true;
    fill_example_record();
    copy_text(record.document, c.document);
    std::string written = written_entry();
    EXPECT_EQ(escaped(std::string("\r\n@") + c.type + "{,\r\n"),
              escaped(written.substr(0, written.find(",\r\n") + 3)))
        << "document: \"" << escaped(c.document) << '"';
  }
}

// A line whose LaTeX-safe text may not fit the entry buffer still comes out
// whole and in its place.
TEST(WriteBibtexEntry, WritesALongLatexSafeLineWhole) {
  reset_entry();
  options.text.latex_safe = true;
  fill_example_record();
  copy_text(record.title[0], std::string(SLOT_WIDTH - 1, '}').c_str());
  std::string braces;
  for (std::size_t i = 0; i + 1 < SLOT_WIDTH; ++i) {
    braces += "\\textbraceright{}";
  }
  ASSERT_GT(braces.size(), ENTRY_BUFFER_SIZE);
  std::string head = EXAMPLE_HEAD;
  std::string title_lines =
      "Diffuse scattering from rough\r\n         multilayer surfaces";
  head.replace(head.find(title_lines), title_lines.size(),
               braces + "\r\n         multilayer surfaces");
  EXPECT_EQ(escaped(head + "11234" + EXAMPLE_TAIL), escaped(written_entry()));
}

// Fills every abstract slot but the last with a full line, so the entry
// takes more than two entry buffers to gather in, and returns the lines as
// the entry shows them.
std::string fill_longest_abstract() {
  fill_example_record();
  std::string lines;
  for (std::size_t i = 0; i < ABSTRACT_LINES; ++i) {
    std::string line(SLOT_WIDTH - 1, static_cast<char>('a' + i % 26));
    copy_text(record.abstract[i], line.c_str());
    lines += (i == 0 ? "" : "\r\n            ") + line;
  }
  return lines;
}

// Entries larger than the entry buffer go out whole, and enough of them to
// fill the stream's buffer more than once.
TEST(WriteBibtexEntry, WritesEntriesLargerThanTheEntryBuffer) {
  reset_entry();
  std::string written = std::string(EXAMPLE_HEAD) +
                        "11234,\r\n"
                        "  keywords={REFLECTIVITY; INTERFACES; ROUGHNESS},\r\n"
                        "  note={" +
                        fill_longest_abstract() + "}\r\n}";
  ASSERT_GT(written.size(), 2 * ENTRY_BUFFER_SIZE);
  static char large_output[3 * TEXT_BUFFER_SIZE];
  std::size_t count = TEXT_BUFFER_SIZE / written.size() + 2;
  ASSERT_LE(count * written.size(), sizeof large_output);
  open_text_output_memory(output_stream, large_output, sizeof large_output);
  std::string expected;
  for (std::size_t i = 0; i < count; ++i) {
    write_bibtex_entry(entry, record);
    expected += written;
  }
  flush_text(output_stream);
  EXPECT_FALSE(output_stream.failed);
  EXPECT_TRUE(expected == std::string(large_output, output_stream.memory_size))
      << "the " << count << " entries differ";
}

// An entry written to a stream that is closed, or that failed, writes
// nothing and does not crash, however many entry buffers it takes.
TEST(WriteBibtexEntry, WritesNothingToClosedOrFailedStream) {
  reset_entry();
  fill_longest_abstract();
  for (bool close : {true, false}) {
    // A target without room fails at the first flush.
    open_text_output_memory(output_stream, output_bytes,
                            close ? sizeof output_bytes : 0);
    if (close) close_text(output_stream);
    write_bibtex_entry(entry, record);
    write_bibtex_entry(entry, record);
    flush_text(output_stream);
    EXPECT_TRUE(output_stream.failed) << (close ? "closed" : "failed");
    EXPECT_EQ(0u, output_stream.memory_size) << (close ? "closed" : "failed");
  }
}

}  // namespace
}  // namespace refmill
