#ifndef REFMILL_PLATFORM_SYSTEM_H_
#define REFMILL_PLATFORM_SYSTEM_H_

#include <cstddef>
#include <cstdint>

namespace refmill {

// What the driver asks of the system beyond the text streams: the standard
// descriptors, which file a name or a descriptor stands for and what kind it
// is, the first bytes of a file, and the signals of failing writes.

constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

// Tells files apart, through whatever name, link or descriptor.
struct FileIdentity {
  bool known = false;    // The file exists and could be looked at.
  bool regular = false;  // An ordinary file: no directory, FIFO or device.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// The file that path names, symbolic links followed, and the file open on
// descriptor fd. Not known when there is none.
FileIdentity identify_file(const char* path);
FileIdentity identify_descriptor(int fd);

// True when a and b are both known and are one file.
bool is_same_file(const FileIdentity& a, const FileIdentity& b);

// True when fd is open on a terminal.
bool is_terminal(int fd);

// Reads the first bytes of the file that path names, at most capacity of
// them, into bytes, and returns how many it read. Only a regular file is
// opened: a FIFO or a device is never read, since reading it would wait or
// take bytes meant for someone else. Returns 0 for any other name (none, a
// directory, a device) and for a file that cannot be read.
std::size_t read_file_start(const char* path, char* bytes,
                            std::size_t capacity);

// Gives each of standard output and standard error that was closed when the
// program started /dev/null opened for reading, on which a write fails as
// on a closed descriptor: so no file opened later takes its number, and the
// messages meant for it cannot end up in the output file. Call once, before
// any file is opened.
void reserve_message_descriptors();

// Makes a write to a closed pipe (SIGPIPE) and a write past the file-size
// limit (SIGXFSZ) fail like any other write, with EPIPE or EFBIG, instead of
// ending the process. Call once, before the first write.
void ignore_write_signals();

}  // namespace refmill

#endif  // REFMILL_PLATFORM_SYSTEM_H_
