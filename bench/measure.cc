// refmill_measure: runs one command and prints its wall time and peak
// resident memory, for bench/run.
//
// Usage: refmill_measure OUTPUT COMMAND [ARGUMENT...]
//
// The command runs with standard input from /dev/null and standard output
// into OUTPUT, created or emptied as a shell's "> OUTPUT" would, opened in
// the child so that the cost counts as it does for a shell redirection.
// Prints one line, "SECONDS MAX_RSS_KIB STATUS": the wall time from before
// the fork to the end of the child, the child's maximum resident set size
// as wait4() reports it, and its exit status (128 + the signal when killed).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static double now() {
  timespec time;
  clock_gettime(CLOCK_MONOTONIC, &time);
  return static_cast<double>(time.tv_sec) +
         static_cast<double>(time.tv_nsec) * 1e-9;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: refmill_measure OUTPUT COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  double start = now();
  pid_t child = fork();
  if (child < 0) {
    std::perror("refmill_measure: fork");
    return 2;
  }
  if (child == 0) {
    int input = open("/dev/null", O_RDONLY);
    int output = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0) {
      std::perror("refmill_measure");
      _exit(127);
    }
    close(input);
    close(output);
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "refmill_measure: cannot run %s: %s\n", argv[2],
                 std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage;
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("refmill_measure: wait4");
    return 2;
  }
  double seconds = now() - start;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.6f %ld %d\n", seconds, usage.ru_maxrss, code);
  return 0;
}
