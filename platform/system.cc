/*
 * Wraps POSIX calls that tell files apart, read a file's start and prepare the process's
 * descriptors and signals. Both lookups share one helper, which turns a failed call into an
 * identity neither known nor regular. Callers thus test a flag, not errno.
 */
#include "platform/system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace refmill {

// What stat() or fstat() gave, result being what it returned.
static FileIdentity identity_of(int result, const struct stat& status) {
  // After a failed call status is uninitialised, so it must not be read.
  if (result != 0) return FileIdentity{};
  return {true, S_ISREG(status.st_mode),
          static_cast<std::uint64_t>(status.st_dev),
          static_cast<std::uint64_t>(status.st_ino)};
}

FileIdentity identify_file(const char* path) {
  struct stat status;
  return identity_of(::stat(path, &status), status);
}

FileIdentity identify_descriptor(int fd) {
  struct stat status;
  return identity_of(::fstat(fd, &status), status);
}

bool is_same_file(const FileIdentity& a, const FileIdentity& b) {
  // Two failed lookups both hold device 0 and inode 0, and would match without the known tests.
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

std::size_t read_file_start(const char* path, char* bytes,
                            std::size_t capacity) {
  if (!identify_file(path).regular) return 0;
  // O_NONBLOCK: should a FIFO take the file's place after the test above,
  // the open must not wait for a writer.
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t count = 0;
  if (identify_descriptor(fd).regular) {
    while (count < capacity) {
      ssize_t got = ::read(fd, bytes + count, capacity - count);
      if (got < 0 && errno == EINTR) continue;
      // At the file's end or on an error, the bytes already read still count.
      if (got <= 0) break;
      count += static_cast<std::size_t>(got);
    }
  }
  ::close(fd);
  return count;
}

void reserve_message_descriptors() {
  for (int fd = STANDARD_OUTPUT; fd <= STANDARD_ERROR; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null == -1) return;
    // open() takes the lowest free number: with 0 and 1 closed it gives 0, which is copied to 1
    // and freed.
    if (null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

void ignore_write_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace refmill
