#ifndef REFMILL_PLATFORM_CONSOLE_H_
#define REFMILL_PLATFORM_CONSOLE_H_

#include "platform/dos_text.h"

namespace refmill {

// The device that takes the converted text when no output file is named:
// the user's terminal, independent of standard output, so that redirecting
// standard output captures only the messages.
constexpr const char CONSOLE_DEVICE[] = "/dev/tty";

// The message channel as a DOS text stream: every message, option
// diagnostics included. Standard output, or standard error when the
// converted text takes standard output (attached there with
// attach_text_output()). Goes out at once on a terminal, else at
// flush_text().
inline constinit TextStream standard_output;

// The export being read: opened by main, read by the line reader.
inline constinit TextStream input_stream;

// Where the converted text goes: the output file or the console. Written by
// the writers only; flushed and closed at termination.
inline constinit TextStream output_stream;

}  // namespace refmill

#endif  // REFMILL_PLATFORM_CONSOLE_H_
