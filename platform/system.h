#ifndef REFMILL_PLATFORM_SYSTEM_H_
#define REFMILL_PLATFORM_SYSTEM_H_

#include <cstddef>
#include <cstdint>

namespace refmill {

// What the driver asks of the system beyond the text streams.

constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

// Tells files apart, through whatever name, link or descriptor.
struct FileIdentity {
  bool known = false;    // The file exists and could be looked at.
  bool regular = false;  // No directory, FIFO or device.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// The file that path names (links followed), or that fd is open on.
FileIdentity identify_file(const char* path);
FileIdentity identify_descriptor(int fd);

// True when a and b are both known and are one file.
bool is_same_file(const FileIdentity& a, const FileIdentity& b);

bool is_terminal(int fd);

// Reads up to capacity of the first bytes of the regular file that path
// names into bytes, and returns how many. 0 for any other name (none, a
// directory, a FIFO or device, which reading could block or rob) and for a
// file that cannot be read.
std::size_t read_file_start(const char* path, char* bytes,
                            std::size_t capacity);

// Gives standard output and standard error, if closed at the start,
// /dev/null opened for reading, where writes fail as on a closed
// descriptor: so no file opened later takes their numbers and gets the
// messages. Call before any file is opened.
void reserve_message_descriptors();

// Makes writes to a closed pipe (SIGPIPE) and past the file-size limit
// (SIGXFSZ) fail like any other write instead of ending the process.
void ignore_write_signals();

}  // namespace refmill

#endif  // REFMILL_PLATFORM_SYSTEM_H_
