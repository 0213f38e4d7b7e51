/*
 * Tests that feed export text to read_record(), from memory or in one test from files, and compare
 * what lands in the record with what is expected. A case sets the shared options, opens its input,
 * which also resets the line reader, and then reads; describe_record() turns the fields and
 * bad_line into one string, so a single comparison covers them together. The record, the options,
 * the input stream and the line state are shared by the tests, so whatever a case relies on must
 * be set before its read. Further calls of read_next_record() carry on in the same input.
 */
#include "reader/record_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "platform/console.h"
#include "platform/dos_text.h"
#include "reader/article_record.h"
#include "reader/line_reader.h"
#include "reader/source_parser.h"
#include "reader/text.h"

namespace refmill {

// 60 KB: static, not on the stack.
static ArticleRecord record;
// The options of the reads; reset_options() before each case.
static ReaderOptions options;

// Assigning a fresh object puts the defaults back in one step, so a case that turns on one flag is
// tested with the others at their defaults, however the case before it left them.
static void reset_options() { options = ReaderOptions(); }
// The stream reads the text in place, so it lives as long as the test.
static std::string input_text;

// The new text is stored before its address is taken, because assigning to the string can move its
// buffer; a stream opened on the old text must not be read after that. The size is passed along
// with the address, so a NUL inside the text does not cut the input short.
static void open_input(const std::string& text) {
  // The line count starts over here, so the line numbers a test expects count from the first line
  // of its own text.
  reset_line_reader();
  input_text = text;
  open_text_input_memory(input_stream, input_text.data(), input_text.size());
}

// One pass of the driver's loop.
static void read_next_record() {
  // The flag and the record are reset for each read, so that an outcome belongs to that read
  // alone. The stream and the line state are left as they are, which lets a second call go on
  // where the first one stopped.
  bad_line = false;
  clear_record(record);
  // The reader is made again for each call from the options as they stand, so an option changed
  // between two reads counts for the second one.
  read_record(make_record_reader(options), record);
}

// A multi-line field as its readers see it: the first slot, then every slot
// up to the first empty one, each line in brackets. "" for a field with no
// lines. Fails the test when the field has no ending empty slot.
template <std::size_t N>
static std::string field_lines(const char (&slots)[N][SLOT_WIDTH]) {
  // An empty first slot does not by itself mean an empty field: a tagged line without a value
  // leaves slot 0 empty and puts its continuation in slot 1. Slots "", "KL Moran", "" give "[][KL
  // Moran]", and it takes two empty slots at the start to give "".
  if (slots[0][0] == '\0' && slots[1][0] == '\0') return "";
  std::string lines = std::string("[") + slots[0] + "]";
  std::size_t i = 1;
  // The search for the ending slot starts at 1, since slot 0 may be empty in a field that has
  // lines. Testing i < N first keeps a field without an end from being read past its array.
  for (; i < N && slots[i][0] != '\0'; ++i) {
    lines += std::string("[") + slots[i] + "]";
  }
  // i equals N when no slot from 1 on was empty. The expectation does not stop the function, so
  // the text is still returned and the comparison in the test shows which lines were there.
  EXPECT_LT(i, N) << "field without its ending empty slot: " << lines;
  return lines;
}

// Empty values leave no line, so a field that is missing from an expected text is thereby expected
// to be empty. A multi-line field holding just one empty line looks the same as an absent one.
static void describe_field(std::string& out, const char* name,
                           const std::string& value) {
  if (!value.empty()) out += std::string(name) + " " + value + "\n";
}

// Every field that is not empty, one a line, and the outcome.
static std::string describe_record() {
  // The order of the lines is fixed here and does not follow the input, so expected texts must
  // list the fields in this order. The DOI, the ISSN, the month and the losses are not shown;
  // tests that need them look at the record itself or use describe_tags().
  std::string out;
  describe_field(out, "authors", field_lines(record.authors));
  describe_field(out, "title", field_lines(record.title));
  describe_field(out, "source", record.source);
  describe_field(out, "journal", record.journal);
  describe_field(out, "pages", record.pages);
  describe_field(out, "volume", record.volume);
  describe_field(out, "year", record.year);
  describe_field(out, "keywords", field_lines(record.keywords));
  describe_field(out, "document", record.document);
  describe_field(out, "address", field_lines(record.address));
  describe_field(out, "abstract", field_lines(record.abstract));
  // The fields are printed even for a bad record, so a case can tell a record that was read but
  // marked, such as "authors [K.L. Moran]\nbad\n", from a pass that found nothing, which is
  // "bad\n" alone.
  if (bad_line) out += "bad\n";
  return out;
}

// Shows the line layout the other inputs follow: a space, the tag, and padding up to 11
// characters, then the value. " Title     " is 1 + 5 + 5 characters, and a continuation line has
// 11 spaces in the same place. The empty line at the end closes the record.
static const char WORKED_EXAMPLE[] =
    " Author    KL Moran, P Ostrova,\r\n"
    "           D Falk\r\n"
    " Title     Diffuse scattering from rough\r\n"
    "           multilayer surfaces\r\n"
    " Source    J EXAMPLE PHYS 52:1234 (1995)\r\n"
    " Page(s)   1234-1240\r\n"
    " Document  Article\r\n"
    " KeyWords+ REFLECTIVITY; INTERFACES\r\n"
    " Abstract  We report measurements of the specular\r\n"
    "           and diffuse signal.\r\n"
    "\r\n";

// The fields that do not depend on the options tried here. Initials get their dots, "KL Moran"
// becoming "K.L. Moran", while the comma that ends the first author line stays. The journal is the
// part of the source before the volume: "J EXAMPLE PHYS" from "J EXAMPLE PHYS 52:1234 (1995)".
static const char WORKED_EXAMPLE_COMMON[] =
    "authors [K.L. Moran, P. Ostrova,][D. Falk]\n"
    "title [Diffuse scattering from rough][multilayer surfaces]\n"
    "source J EXAMPLE PHYS 52:1234 (1995)\n"
    "journal J EXAMPLE PHYS\n";

TEST(ReadRecord, WorkedExampleUnderEachOption) {
  // The lambdas capture nothing, as options is a static of the namespace, and so convert to plain
  // function pointers. The -d row expects the same as the defaults because the example has no
  // Address line; the other rows differ from the defaults by one field.
  static const struct {
    const char* options;
    void (*apply)();
    const char* rest;  // What follows WORKED_EXAMPLE_COMMON.
  } cases[] = {
      {"defaults", [] {},
       "pages 1234\nvolume 52\nyear 1995\ndocument ARTICLE\n"},
      {"-k", [] { options.write_keywords = true; },
       "pages 1234\nvolume 52\nyear 1995\nkeywords [REFLECTIVITY; "
       "INTERFACES]\ndocument ARTICLE\n"},
      {"-a", [] { options.write_abstract = true; },
       "pages 1234\nvolume 52\nyear 1995\ndocument ARTICLE\n"
       "abstract [We report measurements of the specular][and diffuse "
       "signal.]\n"},
      {"-p", [] { options.first_page_only = false; },
       "pages 1234-1240\nvolume 52\nyear 1995\ndocument ARTICLE\n"},
      {"-d", [] { options.write_address = true; },
       "pages 1234\nvolume 52\nyear 1995\ndocument ARTICLE\n"},
  };
  for (const auto& c : cases) {
    reset_options();
    c.apply();
    open_input(WORKED_EXAMPLE);
    read_next_record();
    EXPECT_EQ(std::string(WORKED_EXAMPLE_COMMON) + c.rest, describe_record())
        << "options " << c.options;
    // The read stops at the blank line that closes the record. Although that was the last line of
    // the text, at_end is still false: the end is met by the next read, not foreseen by this one.
    EXPECT_TRUE(line_state.blank_line) << "options " << c.options;
    EXPECT_FALSE(input_stream.at_end) << "options " << c.options;
    // The second pass finds no further record, so it sets bad_line together with at_end. A loop
    // that runs until at_end therefore makes one pass more than there are records in such an
    // input, and must not count it.
    read_next_record();
    EXPECT_TRUE(bad_line) << "options " << c.options;
    EXPECT_TRUE(input_stream.at_end) << "options " << c.options;
  }
}

// One read and its whole outcome. The texts are std::string because some rows are put together
// from parts of a computed length. The expected text is compared in full, so a field that should
// have stayed empty makes the case fail.
struct RecordCase {
  const char* name;
  std::string input;
  std::string expected;  // describe_record() after one read_record().
};

// All optional fields are captured, so that the cases show how lines are
// framed rather than what the options select.
static void expect_records(const RecordCase* cases, std::size_t count) {
  // The options are set again for each case, and they stay set after the last one: a caller that
  // goes on reading afterwards does so with keywords, abstract and address captured.
  for (std::size_t i = 0; i < count; ++i) {
    const RecordCase& c = cases[i];
    reset_options();
    options.write_keywords = true;
    options.write_abstract = true;
    options.write_address = true;
    open_input(c.input);
    read_next_record();
    EXPECT_EQ(c.expected, describe_record()) << c.name;
  }
}

TEST(ReadRecord, FramesFieldsAndRecords) {
  // With the 11 characters before the value this makes a line of LINE_READ_LENGTH characters: 510
  // in all, of which 499 are 'x'. It is the longest line that one read takes.
  const std::string long_value(LINE_READ_LENGTH - VALUE_COLUMN, 'x');
  // Two rules are easily confused here. In a slot field an empty slot is the end, so a
  // continuation line of just 11 spaces ends the title and what follows it is passed over. The
  // source is one joined string without such an end, so there the same line adds nothing and the
  // next one is still joined on. An empty value on the tagged line itself is different again: it
  // is kept as an empty first slot, and the field goes on.
  const RecordCase cases[] = {
      {"LF line ends",
       " Author    KL Moran\n Title     Diffuse\n           scattering\n"
       " Document  Review\n\n",
       "authors [K.L. Moran]\ntitle [Diffuse][scattering]\ndocument REVIEW\n"},
      {"a line of a lone CR ends the record",
       " Author    KL Moran\r\n\r\n Title     Diffuse\r\n\r\n",
       "authors [K.L. Moran]\n"},
      {"fields in any order, in a record with no source",
       " Author    KL Moran\n Address   Example Univ\n"
       " Abstract  We report\n KeyWords+ REFLECTIVITY\n Title     Diffuse\n"
       " Page(s)   12\n\n",
       "authors [K.L. Moran]\ntitle [Diffuse]\npages 12\n"
       "keywords [REFLECTIVITY]\naddress [Example Univ]\n"
       "abstract [We report]\n"},
      {"fields before the Author line are lost",
       " Title     Lost\n Page(s)   99\n Author    KL Moran\n"
       " Page(s)   12\n\n",
       "authors [K.L. Moran]\npages 12\n"},
      {"a record without an Author line is passed over",
       " Title     Lost\n Source    J LOST 1:2 (1990)\n\n"
       " Author    KL Moran\n Title     Found\n\n",
       "authors [K.L. Moran]\ntitle [Found]\n"},
      {"no Author line at all", " Title     Lost\n\n Page(s)   12\n\n",
       "bad\n"},
      {"a blank line right after the author lines ends the record",
       " Author    KL Moran\n\n Title     Next\n\n", "authors [K.L. Moran]\n"},
      {"a two-line source is joined with nothing between",
       " Author    KL Moran\n Source    J EXAMPLE PHYS 52:\n"
       "           1234 (1995)\n Page(s)   1234\n\n",
       "authors [K.L. Moran]\nsource J EXAMPLE PHYS 52:1234 (1995)\n"
       "journal J EXAMPLE PHYS\npages 1234\nvolume 52\nyear 1995\n"},
      {"a source as the record's last line",
       " Author    KL Moran\n Source    J EX 5:1 (1999)\n\n",
       "authors [K.L. Moran]\nsource J EX 5:1 (1999)\njournal J EX\n"
       "volume 5\nyear 1999\n"},
      {"an empty continuation line does not end a source",
       " Author    KL Moran\n Source    J EX 5:\n           \n"
       "           1 (1999)\n\n",
       "authors [K.L. Moran]\nsource J EX 5:1 (1999)\njournal J EX\n"
       "volume 5\nyear 1999\n"},
      {"a continuation line of exactly 11 spaces ends a field",
       " Author    KL Moran\n Title     Diffuse\n           \n"
       "           passed over\n Page(s)   12\n\n",
       "authors [K.L. Moran]\ntitle [Diffuse]\npages 12\n"},
      {"a tagged line with an empty value",
       " Author    \n           KL Moran\n Title     \n           Diffuse\n"
       "           scattering\n\n",
       "authors [][KL Moran]\ntitle [][Diffuse][scattering]\n"},
      {"continuation lines after Page(s) and Document are passed over",
       " Author    KL Moran\n Page(s)   12-\n           14\n"
       " Document  Article\n           Letter\n\n",
       "authors [K.L. Moran]\npages 12\ndocument ARTICLE\n"},
      {"a second Author line is passed over",
       " Author    KL Moran\n Author    P Ostrova\n           D Falk\n\n",
       "authors [K.L. Moran]\n"},
      {"a value is taken as is, trailing spaces included",
       " Author    KL Moran  \n Document  r\x82sum\x82 \n\n",
       "authors [K.L. Moran  ]\ndocument R\x82SUM\x82 \n"},
      {"a malformed line after the Author line marks the record",
       " Author    KL Moran\nTitle      Diffuse\n Page(s)   12\n\n",
       "authors [K.L. Moran]\npages 12\nbad\n"},
      {"a tab in column 1 makes a line malformed",
       " Author    KL Moran\n\tPage(s)   12\n\n",
       "authors [K.L. Moran]\nbad\n"},
      {"a tab in column 11 makes a line malformed",
       " Author    KL Moran\n Page(s)  \t12\n\n",
       "authors [K.L. Moran]\nbad\n"},
      {"a tab in the tag area is dropped from the tag",
       " Author    KL Moran\n Page(s)\t\t 12\n\n",
       "authors [K.L. Moran]\npages 12\n"},
      {"a malformed line within a field is taken as a continuation",
       " Author    KL Moran\n Title     Diffuse\n           scattering\n"
       "Bad line   from\n\n",
       "authors [K.L. Moran]\ntitle [Diffuse][scattering][from]\nbad\n"},
      {"a malformed line after passed-over continuation lines",
       " Author    KL Moran\n Language  English\n           more\n"
       "Bad line   from\n Title     Diffuse\n           scattering\n\n",
       "authors [K.L. Moran]\ntitle [Diffuse][scattering]\nbad\n"},
      {"a tab and a CR inside continuation lines",
       " Author    KL Moran\n Title     Diffuse\n           scat\ttering\n"
       "           of x\rrays\n Language  En\n           gl\rish\n"
       "           a\tlot\n Page(s)   12\n\n",
       "authors [K.L. Moran]\ntitle [Diffuse][scat\ttering][of xrays]\n"
       "pages 12\n"},
      {"a malformed line before the Author line is passed over",
       "Bad\n Author    KL Moran\n\n", "authors [K.L. Moran]\n"},
      {"a malformed line of the bare tag does not start a record",
       "Author\n Title     Lost\n\n Author    KL Moran\n\n",
       "authors [K.L. Moran]\n"},
      {"a line of exactly 510 characters ends the record after it",
       " Author    KL Moran\n Title     " + long_value + "\n Page(s)   12\n\n",
       "authors [K.L. Moran]\ntitle [" + long_value + "]\n"},
      {"a line of 600 characters with a malformed rest",
       " Author    KL Moran\n Title     " + long_value + std::string(90, 'y') +
           "\n Page(s)   12\n\n",
       "authors [K.L. Moran]\ntitle [" + long_value + "]\npages 12\nbad\n"},
      {"a line of 600 characters whose rest continues the field",
       " Author    KL Moran\n Title     " + long_value + std::string(11, ' ') +
           std::string(79, 'y') + "\n Page(s)   12\n\n",
       "authors [K.L. Moran]\ntitle [" + long_value + "][" +
           std::string(79, 'y') + "]\npages 12\n"},
  };
  // The three cases with long lines rest on the rest of a line being read as a line of its own.
  // After exactly 510 characters the rest is empty and counts as the blank line, so Page(s) is not
  // reached. After 600, a rest of 90 'y' has no space in column 1 and marks the record bad, while
  // 11 spaces and 79 'y' make a proper continuation and a second slot.
  expect_records(cases, std::size(cases));
}

// The end-of-file test follows each field taken: a last line without a line
// feed that continues the field is kept, one that starts a field is not
// looked at.
TEST(ReadRecord, EndOfInput) {
  // In the Ctrl-Z rows the character ends the input where it stands: what precedes it on its line
  // is kept, "scat" of "scat\x1Atering", and the Page(s) line after it is not read although its
  // bytes are there.
  const RecordCase cases[] = {
      {"a last line that continues a field",
       " Author    KL Moran\n Title     Diffuse\n           scattering",
       "authors [K.L. Moran]\ntitle [Diffuse][scattering]\n"},
      {"a last line that continues the source",
       " Author    KL Moran\n Source    J EX 5:\n           1 (1999)",
       "authors [K.L. Moran]\nsource J EX 5:1 (1999)\njournal J EX\n"
       "volume 5\nyear 1999\n"},
      {"a last line that continues the authors",
       " Author    KL Moran\n           P Ostrova",
       "authors [K.L. Moran][P. Ostrova]\n"},
      {"a last line that would start a field",
       " Author    KL Moran\n Title     Diffuse\n Page(s)   12",
       "authors [K.L. Moran]\ntitle [Diffuse]\n"},
      // The field loop has not begun: the line that ended the authors is
      // dispatched before the end is tested.
      {"a last line right after the author lines",
       " Author    KL Moran\n Page(s)   12",
       "authors [K.L. Moran]\npages 12\n"},
      {"a last Author line", " Title     Lost\n Author    KL Moran", "bad\n"},
      {"no blank line after the last record",
       " Author    KL Moran\n Title     Diffuse\n",
       "authors [K.L. Moran]\ntitle [Diffuse]\n"},
      {"a Ctrl-Z between two lines",
       " Author    KL Moran\n Title     Diffuse\n\x1A Page(s)   12\n\n",
       "authors [K.L. Moran]\ntitle [Diffuse]\n"},
      {"a Ctrl-Z within a line",
       " Author    KL Moran\n Title     Diffuse\n           scat\x1A"
       "tering\n Page(s)   12\n\n",
       "authors [K.L. Moran]\ntitle [Diffuse][scat]\n"},
  };
  expect_records(cases, std::size(cases));
  // describe_record() does not show at_end, so the cases are read once more for it. The options
  // are those expect_records() left behind. Unlike a record closed by a blank line, a record that
  // runs into the end of the input leaves at_end set after its own read, also where the last line
  // has its line feed.
  for (const auto& c : cases) {
    open_input(c.input);
    read_next_record();
    EXPECT_TRUE(input_stream.at_end) << c.name;
  }
}

// Under the default settings the fields a record does not take (the
// abstract, the keywords, the address, any other tag) are passed over many
// lines at a time; every line that is not plain must still be looked at as
// read_line() reads it, and the line count must stay exact.
TEST(ReadRecord, PassesOverUntakenFieldsLineByLineRules) {
  const std::string abstract =
      " Abstract  We report measurements of the specular\r\n"
      "           and diffuse signal of rough multilayers.\r\n";
  const std::string long_line =
      " Language  English\r\n           " +
      std::string(LINE_READ_LENGTH - VALUE_COLUMN, 'x');
  // The next record, so that the lines of a case are never the input's
  // last bytes.
  static const char NEXT[] = " Author    P Ostrova\r\n\r\n";
  // An array rather than a pointer, because the text holds a NUL: sizeof gives the full length,
  // and the case takes one off for the terminator. A std::string made from the bare pointer would
  // stop at "Eng", and the Title line would be missing.
  static const char CONTROL_BYTES[] =
      " Abstract  We\treport\r\n           of x\rrays\x01\r\n"
      " Language  Eng\0lish\r\n Title     Diffuse\r\n\r\n";
  // In the row with lines of spaces, the line of 10 is the one that marks the record bad, as it
  // does not reach the value column; 11 spaces make a proper continuation line. Both are counted,
  // so the blank line is number 7. In the Ctrl-Z row the count stays at 4, the line the character
  // stands on.
  const struct {
    const char* name;
    std::string lines;        // After the Author line.
    std::string expected;     // After the authors.
    std::uint64_t last_line;  // line_number once the record is read.
  } cases[] = {
      {"fields passed over, then fields taken",
       abstract +
           " Language  English\r\n KeyWords+ A; B\r\n"
           " Title     Diffuse\r\n Page(s)   12-14\r\n\r\n" +
           NEXT,
       "title [Diffuse]\npages 12\n", 8},
      {"a tag with white space inside is taken",
       abstract + " Ti tle    Diffuse\r\n Page\t(s)  12\r\n\r\n" + NEXT,
       "title [Diffuse]\npages 12\n", 6},
      {"tags that only begin like a taken one are passed over",
       abstract +
           " Titles    Diffuse\r\n Page(s)x  12\r\n"
           " Documents Article\r\n Sourced   J EX 5:1 (1999)\r\n\r\n" +
           NEXT,
       "", 8},
      {"a second Author line among them is noted",
       abstract + " Author    P Ostrova\r\n           D Falk\r\n\r\n" + NEXT,
       "", 6},
      {"control bytes and lone CRs in lines passed over",
       std::string(CONTROL_BYTES, sizeof CONTROL_BYTES - 1) + NEXT,
       "title [Diffuse]\n", 6},
      {"a CR in the tag area of a line passed over",
       std::string(" Lang\ruage  English\r\n Tit\rle     Diffuse\r\n\r\n") +
           NEXT,
       "title [Diffuse]\n", 4},
      {"a malformed line among them",
       abstract + "Bad line   here\r\n Title     Diffuse\r\n\r\n" + NEXT,
       "title [Diffuse]\nbad\n", 6},
      {"lines of spaces among them",
       abstract + "           \r\n          \r\n Title     Diffuse\r\n\r\n" +
           NEXT,
       "title [Diffuse]\nbad\n", 7},
      {"a line passed over whose rest after 510 characters is a tag",
       long_line + " Title     Diffuse\r\n\r\n" + NEXT, "title [Diffuse]\n", 4},
      {"a line of exactly 510 characters passed over ends the record",
       long_line + "\r\n Title     Lost\r\n\r\n" + NEXT, "", 3},
      {"a Ctrl-Z inside a line passed over ends the input",
       abstract + "           of\x1A them\r\n Title     Lost\r\n\r\n" + NEXT,
       "", 4},
      {"a last line without a line feed after lines passed over",
       abstract + " Language  English\r\n Title     Lost", "", 5},
      {"LF line ends",
       " Abstract  We report\n           more\n Title     Diffuse\n\n" +
           std::string(NEXT),
       "title [Diffuse]\n", 5},
  };
  // The options stay at their defaults here, which leaves abstract, keywords and address untaken.
  // With expect_records() they would be captured and their lines would not be passed over.
  for (const auto& c : cases) {
    reset_options();
    open_input(" Author    KL Moran\r\n" + c.lines);
    read_next_record();
    EXPECT_EQ("authors [K.L. Moran]\n" + c.expected, describe_record())
        << c.name;
    // A wrong count would not show in the fields, so it is compared separately. It is the number
    // of the line on which the read stopped, not of the last field taken.
    EXPECT_EQ(c.last_line, line_state.line_number) << c.name;
  }
}

static std::string lines_of(const std::string& prefix, int count) {
  std::string lines;
  for (int i = 1; i <= count; ++i) {
    lines += (i == 1 ? " " + prefix : std::string(11, ' ')) + "line " +
             std::to_string(i) + "\n";
  }
  return lines;
}

static std::string slots_of(int count, const char* word = "line") {
  std::string slots;
  for (int i = 1; i <= count; ++i) {
    slots += std::string("[") + word + " " + std::to_string(i) + "]";
  }
  return slots;
}

// Lines beyond a field's capacity are read as part of it but not kept; the
// field and the record go on as with room to spare.
TEST(ReadRecord, KeepsFieldsWithinTheirCapacity) {
  // The limits are tried at and just past the edge: 9 lines for title, authors, keywords and
  // address, 73 for the abstract, 19 characters for the pages. Where a Page(s) line follows, its
  // value shows that the surplus lines were consumed as part of the field before it. In the last
  // row the dash lies beyond the 19 characters kept, so the length limit decides and not the cut
  // at the dash.
  const RecordCase cases[] = {
      {"9 title lines",
       " Author    KL Moran\n" + lines_of("Title     ", 9) +
           " Page(s)   12\n\n",
       "authors [K.L. Moran]\ntitle " + slots_of(9) + "\npages 12\n"},
      {"10 title lines",
       " Author    KL Moran\n" + lines_of("Title     ", 10) +
           " Page(s)   12\n\n",
       "authors [K.L. Moran]\ntitle " + slots_of(9) + "\npages 12\n"},
      {"10 author lines", lines_of("Author    ", 10) + " Page(s)   12\n\n",
       "authors " + slots_of(9, "l.i.n.e.") + "\npages 12\n"},
      {"73 abstract lines",
       " Author    KL Moran\n" + lines_of("Abstract  ", 73) +
           " Page(s)   12\n\n",
       "authors [K.L. Moran]\npages 12\nabstract " + slots_of(73) + "\n"},
      {"74 abstract lines",
       " Author    KL Moran\n" + lines_of("Abstract  ", 74) +
           " Page(s)   12\n\n",
       "authors [K.L. Moran]\npages 12\nabstract " + slots_of(73) + "\n"},
      {"10 keyword lines",
       " Author    KL Moran\n" + lines_of("KeyWords+ ", 10) + "\n",
       "authors [K.L. Moran]\nkeywords " + slots_of(9) + "\n"},
      {"10 address lines",
       " Author    KL Moran\n" + lines_of("Address   ", 10) + "\n",
       "authors [K.L. Moran]\naddress " + slots_of(9) + "\n"},
      {"pages of 19 characters",
       " Author    KL Moran\n Page(s)   1234567890123456789\n\n",
       "authors [K.L. Moran]\npages 1234567890123456789\n"},
      {"pages of 20 characters",
       " Author    KL Moran\n Page(s)   12345678901234567890\n\n",
       "authors [K.L. Moran]\npages 1234567890123456789\n"},
      {"pages of 20 characters cut at a later dash",
       " Author    KL Moran\n Page(s)   12345678901234567890-1\n\n",
       "authors [K.L. Moran]\npages 1234567890123456789\n"},
  };
  expect_records(cases, std::size(cases));
}

// Under -M the long fields keep 400 lines; without it they keep what they
// always kept (above), in the same record.
TEST(ReadRecord, KeepsLongFieldsOf400LinesUnderModernFields) {
  // field_lines() is a template on the number of slots, so fields of different sizes need
  // different instances of it. A function per row hides the size and lets one loop check the three
  // fields.
  const struct {
    const char* tag;
    std::string (*field)();
  } fields[] = {
      {"Abstract  ", [] { return field_lines(record.abstract); }},
      {"KeyWords+ ", [] { return field_lines(record.keywords); }},
      {"Address   ", [] { return field_lines(record.address); }},
  };
  for (const auto& f : fields) {
    // 400 lines just fit and 401 are one too many. Both must leave the same 400 slots, so the
    // losses are what tells the two apart.
    for (int count : {400, 401}) {
      reset_options();
      options.write_keywords = options.write_abstract = true;
      options.write_address = options.modern_fields = true;
      open_input(" Author    KL Moran\n" + lines_of(f.tag, count) +
                 " Page(s)   12\n\n");
      read_next_record();
      EXPECT_EQ(slots_of(400), f.field()) << f.tag << count;
      // The Page(s) line comes after the long field, so this fails if the surplus line ends the
      // record or upsets the line that follows.
      EXPECT_STREQ("12", record.pages) << f.tag << count;
      // The author_lines bit is masked out, so its state has no part in this check. Some other
      // loss must then be noted for 401 lines, and none for 400.
      LossSet cut = record.losses & ~loss_bit(Loss::author_lines);
      EXPECT_EQ(count == 401, cut != 0) << f.tag << count;
    }
  }
}

// The fields of a record and what its losses tell of the new kinds: fields
// before the "Author" line, fields given twice, a cut last line.
static std::string describe_tags() {
  // Indexed by bit number in a tag set, so the order must match the numbering of the tags, and
  // there must be a name for each number below FIELD_TAG_COUNT.
  static const char* const NAMES[] = {"Title",    "Source",    "Page(s)",
                                      "Document", "KeyWords+", "Abstract",
                                      "Address",  "DOI",       "ISSN"};
  // Starts from describe_record(), so the extra lines come after "bad" where that is present. A
  // record without a DOI and without these losses gives the same text as describe_record().
  std::string out = describe_record();
  if (record.doi[0] != '\0') out += std::string("doi ") + record.doi + "\n";
  // Prints a line for each tag whose bit is set, with the line number stored under the same index:
  // bit 0 with 3 in lines[0] gives "twice Title@3". The output follows the bit order and not the
  // order in the input.
  auto tags = [&](const char* what, TagSet set, const std::uint64_t* lines) {
    for (unsigned t = 0; t < FIELD_TAG_COUNT; ++t) {
      if ((set & (1u << t)) != 0) {
        out += std::string(what) + " " + NAMES[t] + "@" +
               std::to_string(lines[t]) + "\n";
      }
    }
  };
  // The loss bit is tested before the numbers that go with it are used, here and below. For fields
  // that were kept there is one line number for the whole group; for fields that were dropped
  // there is one for each tag.
  if ((record.losses & loss_bit(Loss::fields_before_author)) != 0) {
    out += "early @" + std::to_string(record.early_line) + "\n";
  }
  if ((record.losses & loss_bit(Loss::dropped_before_author)) != 0) {
    tags("dropped", record.early_tags, record.tag_lines);
  }
  if ((record.losses & loss_bit(Loss::given_twice)) != 0) {
    tags("twice", record.repeated_tags, record.repeat_lines);
  }
  if ((record.losses & loss_bit(Loss::last_line_cut)) != 0) {
    out += "cut @" + std::to_string(record.cut_line) + "\n";
  }
  // The number of trailing zeros is the position of the lowest bit set, which the expected texts
  // compare with the value of the Loss enumerator. Zero has to be excluded first, since
  // countr_zero() then gives the width of the type. With several such losses the lowest is the one
  // printed.
  if ((record.losses & DROPPING_LOSSES) != 0) {
    out += "dropped for " +
           std::to_string(std::countr_zero(record.losses & DROPPING_LOSSES)) +
           "\n";
  }
  return out;
}

TEST(ReadRecord, FieldsBeforeTheAuthorLineGivenTwiceAndCutAtTheEnd) {
  // The number is taken from the enumerator, so the expected text still holds if the values of
  // Loss are renumbered.
  const std::string tab_rule =
      std::to_string(static_cast<unsigned>(Loss::tab_in_column_1));
  const struct {
    const char* name;
    bool modern;
    std::string input;
    std::string expected;  // describe_tags() after one read_record().
  } cases[] = {
      {"fields before the Author line", true,
       " Records   1\n\n Title     Early\n           title\n"
       " Language  English\n Page(s)   3\n Author    KL Moran\n"
       " Source    J EX 5:1 (1999)\n\n",
       "authors [KL Moran]\ntitle [Early][title]\nsource J EX 5:1 (1999)\n"
       "journal J EX\npages 3\nvolume 5\nyear 1999\nearly @3\n"},
      {"the same, dropped without -M, each tag named once", false,
       " Title     Early\n Language  English\n Abstract  Not taken\n"
       " Title     Again\n Author    KL Moran\n Page(s)   3\n\n",
       "authors [K.L. Moran]\npages 3\ndropped Title@1\n"},

      {"a malformed line among the fields before drops the record", true,
       " Title     Early\n\tSource    J EX 5:1 (1999)\n Author    KL Moran\n"
       "\n",
       "authors [KL Moran]\ntitle [Early]\nbad\nearly @1\ndropped for " +
           tab_rule + "\n"},
      {"a malformed line before the first of them drops nothing", true,
       "CCoD search export (ASCII, Full)\n Records   1\n Title     Early\n"
       " Author    KL Moran\n\n",
       "authors [KL Moran]\ntitle [Early]\nearly @3\n"},
      {"without -M a malformed line before it drops nothing", false,
       " Title     Early\n\tSource    J EX 5:1 (1999)\n Author    KL Moran\n"
       "\n",
       "authors [K.L. Moran]\ndropped Title@1\n"},
      {"the later of a field given twice, before and after", true,
       " Title     Early\n Author    KL Moran\n Title     Late\n"
       " DOI       10.1/a\n DOI       10.1/b\n Title     Last\n\n",
       "authors [KL Moran]\ntitle [Last]\ndoi 10.1/b\nearly @1\n"
       "twice Title@3\ntwice DOI@5\n"},
      {"a field not taken given twice is no loss", false,
       " Author    KL Moran\n Abstract  One\n Abstract  Two\n"
       " Source    J EX 5:1 (1999)\n Source    J EX 6:2 (2000)\n\n",
       "authors [K.L. Moran]\nsource J EX 6:2 (2000)\njournal J EX\n"
       "volume 6\nyear 2000\ntwice Source@5\n"},
      {"a cut last line that starts a field, dropped", false,
       " Author    KL Moran\n Title     Diffuse\n Page(s)   12",
       "authors [K.L. Moran]\ntitle [Diffuse]\ncut @3\n"},
      {"the same, kept under -M", true,
       " Author    KL Moran\n Title     Diffuse\n Page(s)   12",
       "authors [KL Moran]\ntitle [Diffuse]\npages 12\n"},
      {"a cut last line of a field not taken is no loss", false,
       " Author    KL Moran\n Title     Diffuse\n Language  English",
       "authors [K.L. Moran]\ntitle [Diffuse]\n"},
      {"a cut last Author line, dropped", false,
       " Title     Lost\n Author    KL Moran", "bad\ncut @2\n"},
      {"the same, kept under -M", true, " Title     Kept\n Author    KL Moran",
       "authors [KL Moran]\ntitle [Kept]\nearly @1\n"},
  };
  for (const auto& c : cases) {
    reset_options();
    options.modern_fields = c.modern;
    open_input(c.input);
    read_next_record();
    EXPECT_EQ(c.expected, describe_tags()) << c.name;
  }
  // A block of fields without an Author line is dropped, and no part of the
  // record after it.
  options.modern_fields = true;
  // Under -M a block that holds fields ends the pass at its blank line, even though it has no
  // author; without -M the same read would search on into the next block. So the first read is bad
  // and it is the second that finds KL Moran.
  open_input(" Title     Lost\n Page(s)   9\n\n Author    KL Moran\n\n");
  read_next_record();
  EXPECT_TRUE(bad_line);
  // The dropped block leaves no loss in the record, and the description after the next read shows
  // neither its title nor its pages.
  EXPECT_EQ(0u, record.losses);
  read_next_record();
  EXPECT_EQ("authors [KL Moran]\n", describe_tags());
}

// With -p the pages end at their first dash, wherever the copy of the
// pages, short or long, puts it.
TEST(ReadRecord, FirstPageOnlyCutsAtTheFirstDash) {
  // The rows put the dash after 2, 15, 16 and 19 characters; 19 is the full length the field
  // keeps, so there the dash is the first character that does not fit. A dash in front leaves the
  // field empty, and pages without a dash are kept whole.
  const struct {
    const char* pages;
    const char* expected;
  } cases[] = {
      {"12-34", "12"},
      {"123456789012345-7", "123456789012345"},
      {"1234567890123456-8", "1234567890123456"},
      {"1234567890123456789-1", "1234567890123456789"},
      {"-12", ""},
      {"1234", "1234"},
  };
  for (const auto& c : cases) {
    reset_options();
    // Already the default, as the worked example shows, but set here so that the test does not
    // depend on it.
    options.first_page_only = true;
    open_input(std::string(" Author    KL Moran\n Page(s)   ") + c.pages +
               "\n\n");
    read_next_record();
    EXPECT_STREQ(c.expected, record.pages) << "pages " << c.pages;
  }
}

TEST(ReadRecord, KeepsAJoinedSourceWithin511Characters) {
  // 15 characters of source and 285 spaces make 300, so the second line must supply 211 characters
  // to reach 511, or 212 to pass it by one. Both lines stay well below 510 characters, so it is
  // the joined length that is tested and not the splitting of long lines.
  const std::string first = "J EX 5:1 (1999)" + std::string(285, ' ');
  for (std::size_t length : {MAX_SOURCE_LENGTH, MAX_SOURCE_LENGTH + 1}) {
    const std::string second(length - first.size(), 'z');
    // substr() clamps its length, so one expression serves both rounds: at 511 characters it
    // returns the whole source, at 512 it drops the last 'z'. Journal, volume and year come from
    // the first 15 characters and are not touched by the cut.
    RecordCase c = {"a joined source",
                    " Author    KL Moran\n Source    " + first +
                        "\n           " + second + "\n\n",
                    "authors [K.L. Moran]\nsource " +
                        (first + second).substr(0, MAX_SOURCE_LENGTH) +
                        "\njournal J EX\nvolume 5\nyear 1999\n"};
    expect_records(&c, 1);
  }
}

// A later occurrence replaces the earlier one whole, even when it is shorter.
TEST(ReadRecord, MultiLineFieldMetTwiceHoldsItsLaterOccurrence) {
  // The earlier title fills slots 0 to 2. If the later one just wrote over the slots it needs,
  // "Later" would be followed by "two" and "three"; in the second row, which fills two slots,
  // "three" would still show in the third.
  const RecordCase cases[] = {
      {"shorter",
       " Author    KL Moran\n Title     One\n           two\n           three\n"
       " Title     Later\n\n",
       "authors [K.L. Moran]\ntitle [Later]\n"},
      {"with an empty first line",
       " Author    KL Moran\n Title     One\n           two\n           three\n"
       " Title     \n           later\n\n",
       "authors [K.L. Moran]\ntitle [][later]\n"},
  };
  expect_records(cases, std::size(cases));
}

// Runs the driver's loop over the input: every record, kept or dropped, and
// the final search that meets the end.
static std::string describe_all_records(const std::string& input) {
  reset_options();
  open_input(input);
  std::string all;
  // The end is tested before a pass, not after it, so the pass that meets it is still described.
  // Input that ends in a blank line therefore gives a last "bad\n--\n" for a pass without a
  // record.
  while (!input_stream.at_end) {
    read_next_record();
    all += describe_record() + "--\n";
  }
  return all;
}

TEST(ReadRecord, ReadsRecordAfterRecord) {
  // After a line of exactly 510 characters the empty rest closes the first record, so Page(s)
  // falls between two records. The search for the next Author line skips it, and neither
  // description shows any pages.
  const std::string long_value(LINE_READ_LENGTH - VALUE_COLUMN, 'x');
  // In the last row the second Author line has no line feed and is dropped. That same read meets
  // the end of the input, so its "bad" is the final pass and no empty one follows.
  const RecordCase cases[] = {
      {"a record of authors only, then the next record",
       " Author    KL Moran\n\n Author    P Ostrova\n Title     Next\n\n",
       "authors [K.L. Moran]\n--\nauthors [P. Ostrova]\ntitle [Next]\n--\n"
       "bad\n--\n"},
      {"a dropped record, then the next record",
       " Author    KL Moran\nBad\n Title     Lost\n\n Author    P Ostrova\n\n",
       "authors [K.L. Moran]\ntitle [Lost]\nbad\n--\nauthors [P. Ostrova]\n--\n"
       "bad\n--\n"},
      {"the lines after a 510-character line are passed over",
       " Author    KL Moran\n Title     " + long_value +
           "\n Page(s)   12\n\n Author    P Ostrova\n\n",
       "authors [K.L. Moran]\ntitle [" + long_value +
           "]\n--\nauthors [P. Ostrova]\n--\nbad\n--\n"},
      {"nothing of one record shows in the next",
       " Author    KL Moran\n Title     One\n           two\n"
       " Source    J EX 5:1 (1999)\n Page(s)   12\n Document  Article\n\n"
       " Author    P Ostrova\n\n",
       "authors [K.L. Moran]\ntitle [One][two]\nsource J EX 5:1 (1999)\n"
       "journal J EX\npages 12\nvolume 5\nyear 1999\ndocument ARTICLE\n--\n"
       "authors [P. Ostrova]\n--\nbad\n--\n"},
      {"the last record ends with the input",
       " Author    KL Moran\n\n Author    P Ostrova",
       "authors [K.L. Moran]\n--\n"
       "bad\n--\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, describe_all_records(c.input)) << c.name;
  }
}

// The citation key is made from the first author as the export writes it,
// whatever the rewrite's options make of the author lines.
TEST(ReadRecord, KeepsTheAuthorLinesAsReadWhileKeysAreOn) {
  // 203 characters, meant to be longer than what first_author holds, so that the copy is cut
  // within the name and the second author after it cannot show.
  const std::string long_name = "KL " + std::string(200, 'm');
  // first_author takes one line of the authors: the first that has a value. In the first row D
  // Falk is on the second line and is left out, and the comma before it stays; where the tagged
  // line is empty, the line after it is used.
  static const struct {
    const char* name;
    std::string authors;  // The author lines, each with its line end.
    bool keys;
    void (*apply)();
    std::string expected;
  } cases[] = {
      {"dots added", " Author    KL Moran, P Ostrova,\r\n           D Falk\r\n",
       true, [] {}, "KL Moran, P Ostrova,"},
      {"commas made \" and\", dots left out",
       " Author    KL Moran, P Ostrova\r\n", true,
       [] {
         options.author_form.commas_to_and = true;
         options.author_form.dot_initials = false;
       },
       "KL Moran, P Ostrova"},
      {"the tagged line without a value",
       " Author    \r\n           F van Harreveld, J F\x94rster\r\n", true,
       [] {}, "F van Harreveld, J F\x94rster"},
      {"cut to fit", " Author    " + long_name + ", P Ostrova\r\n", true, [] {},
       long_name.substr(0, FIRST_AUTHOR_SPAN)},
      {"keys off", " Author    KL Moran, P Ostrova\r\n", false, [] {}, ""},
  };
  for (const auto& c : cases) {
    reset_options();
    options.write_keys = c.keys;
    c.apply();
    open_input(c.authors + " Title     Diffuse\r\n\r\n");
    read_next_record();
    EXPECT_FALSE(bad_line) << c.name;
    // With keys off the copy is expected to be empty although the record has authors.
    EXPECT_EQ(c.expected, record.first_author) << c.name;
  }
}

TEST(ReadRecord, NotesTheLineNumberOfTheAuthorLine) {
  reset_options();
  open_input(
      "CCoD search export (ASCII, Full, Full + Abstract)\r\n"
      " Records   2\r\n"
      "\r\n"
      " Title     Before its author line\r\n"
      " Author    KL Moran, P Ostrova,\r\n"  // 5
      "           D Falk\r\n"
      " Title     Diffuse scattering\r\n"
      "\r\n"
      " Author    P Ostrova\r\n"  // 9
      "\r\n");
  read_next_record();
  EXPECT_EQ(5u, record.first_line);
  read_next_record();
  EXPECT_EQ(9u, record.first_line);
  clear_record(record);
  EXPECT_EQ(0u, record.first_line);
}

// Counts records the way the driver does; also returns the authors of each
// record kept, one a line.
static int count_records(const char* path, std::string* authors = nullptr) {
  // The input is a file here, so open_input() is not used and the line reader has to be reset
  // separately.
  reset_options();
  reset_line_reader();
  EXPECT_TRUE(open_text_input(input_stream, path)) << path;
  int count = 0;
  // A failed open is reported but does not stop the function, so is_open is tested too; without it
  // the loop would go on reading a stream that was not opened.
  while (input_stream.is_open && !input_stream.at_end) {
    read_next_record();
    // Dropped records and a last pass that finds nothing both have bad_line set. They are left out
    // of the count and of the authors, and the loop condition then decides whether to go on.
    if (bad_line) continue;
    ++count;
    if (authors != nullptr) *authors += field_lines(record.authors) + "\n";
  }
  close_text(input_stream);
  return count;
}

TEST(ReadRecord, CountsTheRecordsOfWholeFiles) {
  // The directory names are macros that expand to string literals, so they join with the file name
  // during compilation.
  EXPECT_EQ(50, count_records(REFMILL_EXAMPLES "/sample.ccod"));
  EXPECT_EQ(2000, count_records(REFMILL_EXAMPLES "/medium.ccod"));
  std::string authors;
  // A count alone would not tell which records were kept, so their authors are compared as well:
  // one bracket for a line of the field, one text line for a record.
  EXPECT_EQ(2, count_records(REFMILL_TEST_DATA "/reader/three_records.ccod",
                             &authors));
  EXPECT_EQ("[K.L. Moran, P. Ostrova]\n[P. Ostrova, D. Falk]\n", authors);
}

}  // namespace refmill

namespace refmill {

// -M takes the DOI, the ISSN and the source's month, and leaves the author
// lines as the export writes them for the writers' modern form; without it
// none of them is taken.
TEST(ReadRecord, TakesDoiIssnAndMonthForModernFields) {
  static const char text[] =
      " Author    KL Moran, P Ostrova\r\n"
      " Source    J EXAMPLE PHYS 52:1234 (JUL 1995)\r\n"
      " DOI       10.1000/xyz\r\n"
      " ISSN      0022-3816\r\n"
      " Document  Article\r\n"
      "\r\n";
  // The same text is read under both settings, with the options reset in between. The month is
  // stored in lower case, "JUL" as "jul", whereas the document type is in capitals with or without
  // -M.
  for (bool modern : {false, true}) {
    reset_options();
    options.modern_fields = modern;
    open_input(text);
    read_next_record();
    EXPECT_FALSE(bad_line);
    EXPECT_STREQ(modern ? "10.1000/xyz" : "", record.doi) << modern;
    EXPECT_STREQ(modern ? "0022-3816" : "", record.issn) << modern;
    EXPECT_STREQ(modern ? "jul" : "", record.month) << modern;
    EXPECT_STREQ(modern ? "KL Moran, P Ostrova" : "K.L. Moran, P. Ostrova",
                 record.authors[0])
        << modern;
    EXPECT_STREQ("ARTICLE", record.document) << modern;
  }
}

// What a record loses is noted in it: the rule its first malformed line
// broke, and a second "Author" line with its line.
TEST(ReadRecord, NotesLossesOfTheRecord) {
  reset_options();
  // In the first record the line of 12 spaces has a value of one space; it is a proper
  // continuation line and no loss. The second Author line is number 4, and the next record starts
  // at 6.
  open_input(
      " Author    KL Moran\r\n"
      " Title     First\r\n"
      "            \r\n"
      " Author    P Ostrova\r\n"
      "\r\n"
      " Author    D Falk\r\n"
      "\tTitle     Second\r\n"
      " Title\r\n"
      "\r\n");
  read_next_record();
  EXPECT_FALSE(bad_line);
  // Compared as a whole rather than bit by bit, so a further loss would fail the test too. A
  // second Author line is noted but does not drop the record, as bad_line stays false.
  EXPECT_EQ(loss_bit(Loss::second_author), record.losses);
  EXPECT_EQ(1u, record.first_line);
  EXPECT_EQ(4u, record.second_author_line);
  read_next_record();
  EXPECT_TRUE(bad_line);
  EXPECT_EQ(6u, record.first_line);
  EXPECT_EQ(loss_bit(Loss::tab_in_column_1), record.losses);
}

// Blocks passed over in the search for an "Author" line are reported when
// they hold a record's tag: not the export's header, not an empty pass.
TEST(ReadRecord, ReportsBlocksPassedOverThatHoldARecord) {
  // Static, so that the lambda below can use it without a capture. It keeps its text from one run
  // of the test to the next within a process, which is why it is cleared at the start.
  static std::string reports;
  reports.clear();
  reset_options();
  options.report_dropped_record = [](std::uint64_t line, Loss reason) {
    reports += std::to_string(line) + ":" +
               std::to_string(static_cast<unsigned>(reason)) + " ";
  };
  open_input(
      "CCoD search export (ASCII, Full, Full + Abstract)\r\n"
      " Records   3\r\n"
      "\r\n"
      "\tAuthor    KL Moran\r\n"
      " Title     Lost\r\n"
      "\r\n"
      " Title     No author\r\n"
      "\r\n"
      " Author    D Falk\r\n"
      "\r\n"
      "\r\n");
  read_next_record();
  EXPECT_FALSE(bad_line);
  EXPECT_STREQ("D. Falk", record.authors[0]);
  // What is left is a blank line and the end of the input. The pass is bad, but nothing is added
  // to the reports, as the comparison below shows.
  read_next_record();
  EXPECT_TRUE(bad_line);
  EXPECT_EQ(
      "4:" + std::to_string(static_cast<unsigned>(Loss::tab_in_column_1)) +
          " 7:" + std::to_string(static_cast<unsigned>(Loss::no_author_line)) +
          " ",
      reports);
  // Under -M a block's fields are taken; a record's tag after a malformed
  // line among them still makes the block a record dropped.
  reports.clear();
  options.modern_fields = true;
  open_input(
      " DOI       10.1000/x\r\n"
      "doi.cut\r\n"
      " Document  Review\r\n"
      "\r\n");
  read_next_record();
  EXPECT_TRUE(bad_line);
  EXPECT_EQ(
      "1:" + std::to_string(static_cast<unsigned>(Loss::no_space_in_column_1)) +
          " ",
      reports);
}

}  // namespace refmill
