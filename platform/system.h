#ifndef REFMILL_PLATFORM_SYSTEM_H_
#define REFMILL_PLATFORM_SYSTEM_H_

#include <cstddef>
#include <cstdint>

namespace refmill {

// What the driver asks of the system beyond the text streams.
constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

// A file, whatever the name, link or descriptor it is reached through.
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

// Reads at most capacity bytes from the start of the regular file that path
// names and returns how many: 0 for anything else, as reading a FIFO or a
// device could wait or take others' data.
std::size_t read_file_start(const char* path, char* bytes,
                            std::size_t capacity);

// Opens /dev/null, for reading, on standard output and standard error where
// closed, so that writes to them still fail and no file opened later takes
// their numbers and the messages. Call before any file is opened.
void reserve_message_descriptors();

// Makes writes to a closed pipe (SIGPIPE) and past the file-size limit
// (SIGXFSZ) fail like any other write instead of ending the process.
void ignore_write_signals();

}  // namespace refmill

#endif  // REFMILL_PLATFORM_SYSTEM_H_
