#ifndef REFMILL_CLI_CONVERT_H_
#define REFMILL_CLI_CONVERT_H_

#include <cstddef>
#include <cstdint>

#include "reader/record_reader.h"
#include "writer/field_writer.h"

namespace refmill {

// Runs the conversion loop: reads input_stream record by record and writes
// every record not marked bad to output_stream, in the format of
// settings.output_format. Returns the number of records written.
std::uint64_t convert_records();

// What the reader takes under the settings; -w's reports of dropped
// records included.
ReaderOptions reader_options();

// Marks key, of length bytes, as given before the run, so that no record
// of it gets that key (compared in ASCII lower case, as keys are made).
// Returns false only when the key set has no room left for it.
bool reserve_citation_key(const char* key, std::size_t length);

// Empties the key set of the run (tests and fuzzers run many conversions in
// one process). Costs nothing while it is empty.
void reset_citation_keys();

// What the writers need of the settings.
WriterOptions writer_options();

// Writes "NAME:LINE" to standard_output: a place in a file, as editors and
// compilers read it.
void put_place(const char* name, std::uint64_t line);

}  // namespace refmill

#endif  // REFMILL_CLI_CONVERT_H_
