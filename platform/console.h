#ifndef REFMILL_PLATFORM_CONSOLE_H_
#define REFMILL_PLATFORM_CONSOLE_H_

#include "platform/dos_text.h"

namespace refmill {

// Takes the converted text when no output file is named: the user's
// terminal, apart from standard output, which then holds only the messages.
constexpr const char CONSOLE_DEVICE[] = "/dev/tty";

// The messages, option diagnostics included: standard output, or standard
// error when the converted text goes to standard output.
inline constinit TextStream standard_output;

// The export, opened by main and read by the line reader.
inline constinit TextStream input_stream;

// The output file or the console: written by the writers only, flushed and
// closed at termination.
inline constinit TextStream output_stream;

}  // namespace refmill

#endif  // REFMILL_PLATFORM_CONSOLE_H_
