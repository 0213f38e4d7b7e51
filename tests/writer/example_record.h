#ifndef REFMILL_TESTS_WRITER_EXAMPLE_RECORD_H_
#define REFMILL_TESTS_WRITER_EXAMPLE_RECORD_H_

// What the writer tests share: the record of the worked example and a
// memory stream that catches what a writer writes.

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/dos_text.h"
#include "reader/article_record.h"
#include "reader/text.h"
#include "writer/field_writer.h"

namespace refmill {

// The entry the writers gather in, as the record loop owns it, and its
// options.
inline WriterOptions options;
inline Entry entry{};

// Empties entry and gives its options their first values, those of a run
// without options.
inline void reset_entry() {
  options = {};
  entry.options = &options;
  entry.losses = 0;
  entry.length = 0;
}

// Where captured_output() lets the writers write; room for any entry.
inline char output_bytes[64 * 1024];

// Runs write with output_stream writing into output_bytes, and returns the
// bytes that reached the stream.
template <typename Write>
std::string captured_output(Write write) {
  open_text_output_memory(output_stream, output_bytes, sizeof output_bytes);
  write();
  flush_text(output_stream);
  EXPECT_FALSE(output_stream.failed);
  return std::string(output_bytes, output_stream.memory_size);
}

// The article of the worked example, as the reader leaves it after -k -a
// (the Phys. Rev. writer has no use for the keywords).
inline void fill_example_record(ArticleRecord& record) {
  clear_record(record);
  copy_text(record.document, "ARTICLE");
  copy_text(record.authors[0], "K.L. Moran, P. Ostrova,");
  copy_text(record.authors[1], "D. Falk");
  copy_text(record.title[0], "Diffuse scattering from rough");
  copy_text(record.title[1], "multilayer surfaces");
  copy_text(record.journal, "JOURNAL OF SURFACE STUDIES");
  copy_text(record.year, "1995");
  copy_text(record.volume, "52");
  copy_text(record.pages, "11234");
  copy_text(record.keywords[0], "REFLECTIVITY; INTERFACES; ROUGHNESS");
  copy_text(record.abstract[0], "We report measurements of the specular");
  copy_text(record.abstract[1], "and diffuse signal.");
}

}  // namespace refmill

#endif  // REFMILL_TESTS_WRITER_EXAMPLE_RECORD_H_
