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
extern constinit TextStream standard_output;

// The export being read: opened by main, read by the line reader.
extern constinit TextStream input_stream;

// Where the converted text goes: the output file or the console. Written by
// the writers only; flushed and closed at termination.
extern constinit TextStream output_stream;

// Attaches standard_output to descriptor 1. Call once, before any message.
void open_standard_output();

// Opens stream for writing on the console device, like an output file.
// Returns false when there is no console (no controlling terminal).
bool open_console(TextStream& stream);

}  // namespace refmill

#endif  // REFMILL_PLATFORM_CONSOLE_H_
