#ifndef REFMILL_CLI_CONVERT_H_
#define REFMILL_CLI_CONVERT_H_

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "reader/record_reader.h"
#include "writer/field_writer.h"

namespace refmill {

// Reads input_stream record by record and writes every good record to
// output_stream in the form that settings ask for; -w's warnings go to
// standard_output. Returns the number of records written.
std::uint64_t convert_records();

// What the reader and the writers take under the settings.
ReaderOptions reader_options();
WriterOptions writer_options();

// Reads the .bib files of -A: their keys are not made again, their articles
// are left out. Returns false after a message line when a file cannot be
// read, its braces are left open or the keys or the articles overflow.
bool load_bibliographies();

// The records that -D left out in the run.
extern std::uint64_t duplicate_count;

// Empties the key set, the articles and duplicate_count, for another run.
void reset_conversion();

// Writes "NAME:LINE" to standard_output, as editors and compilers read it.
void put_place(const char* name, std::uint64_t line);

// Writes the parts and a line end to standard_output.
void put_line(std::initializer_list<std::string_view> parts);

}  // namespace refmill

#endif  // REFMILL_CLI_CONVERT_H_
