// Runs one command and prints its wall time in seconds, its peak resident
// memory in KiB and its exit status on one line (to stderr, or to the file
// given with -o), so that the benchmark script needs neither /usr/bin/time
// nor its coarse clock. The command's own output goes to -out FILE, or is
// discarded.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  std::string resultpath;
  std::string outputpath = "/dev/null";
  int first = 1;
  while (first + 1 < argc && argv[first][0] == '-') {
    if (std::strcmp(argv[first], "-o") == 0) {
      resultpath = argv[first + 1];
    } else if (std::strcmp(argv[first], "-out") == 0) {
      outputpath = argv[first + 1];
    } else {
      break;
    }
    first += 2;
  }
  if (first < argc && std::strcmp(argv[first], "--") == 0) ++first;
  if (first >= argc) {
    std::fprintf(stderr, "usage: measure [-o RESULTFILE] [-out OUTPUTFILE] [--] COMMAND [ARGS...]\n");
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    const int fd = open(outputpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    execvp(argv[first], argv + first);
    std::perror(argv[first]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) {
    std::perror("wait4");
    return 2;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

  std::FILE* out = stderr;
  if (!resultpath.empty()) out = std::fopen(resultpath.c_str(), "a");
  if (out == nullptr) {
    std::perror(resultpath.c_str());
    return 2;
  }
  std::fprintf(out, "%.6f %ld %d\n", seconds, usage.ru_maxrss, code);
  if (out != stderr) std::fclose(out);
  return 0;
}
