#ifndef REFMILL_CLI_CONVERT_H_
#define REFMILL_CLI_CONVERT_H_

#include <cstddef>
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

// Marks key, of length bytes, as given before the run, so that no record
// gets it. Returns false only when the key set has no room left for it.
bool reserve_citation_key(const char* key, std::size_t length);

// Empties the key set (tests and fuzzers run many conversions).
void reset_citation_keys();

// Writes "NAME:LINE" to standard_output, as editors and compilers read it.
void put_place(const char* name, std::uint64_t line);

// Writes the parts and a line end to standard_output.
void put_line(std::initializer_list<std::string_view> parts);

}  // namespace refmill

#endif  // REFMILL_CLI_CONVERT_H_
