#ifndef REFMILL_CLI_CONVERT_H_
#define REFMILL_CLI_CONVERT_H_

#include <cstdint>

#include "writer/field_writer.h"

namespace refmill {

// Runs the conversion loop: reads input_stream record by record and writes
// every record not marked bad to output_stream, in the format of
// settings.output_format. Returns the number of records written.
std::uint64_t convert_records();

// What the writers need of the settings.
WriterOptions writer_options();

}  // namespace refmill

#endif  // REFMILL_CLI_CONVERT_H_
