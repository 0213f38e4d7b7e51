/*
 * Holds the shared text streams and opens output on standard output or the terminal.
 */
#include "platform/console.h"

#include <unistd.h>

namespace refmill {

constinit TextStream standard_output;
constinit TextStream input_stream;
constinit TextStream output_stream;

void open_standard_output() { attach_text_output(standard_output, STDOUT_FILENO); }

// Returns false when the process has no controlling terminal.
bool open_console(TextStream& stream) {
  return open_text_output(stream, CONSOLE_DEVICE);
}

}  // namespace refmill
