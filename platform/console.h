#ifndef REFMILL_PLATFORM_CONSOLE_H_
#define REFMILL_PLATFORM_CONSOLE_H_

#include "platform/dos_text.h"

namespace refmill {

// Takes the converted text when no output file is named: the terminal, not
// standard output, which then holds the messages alone.
constexpr const char CONSOLE_DEVICE[] = "/dev/tty";

// The messages: standard output, or standard error when the converted text
// goes to standard output.
inline constinit TextStream standard_output;

// The export; and the output file or the console, which only the writers
// write to, flushed and closed at termination.
inline constinit TextStream input_stream;
inline constinit TextStream output_stream;

}  // namespace refmill

#endif  // REFMILL_PLATFORM_CONSOLE_H_
