#include "platform/standardoutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/waitingoutput.h"

File takestandardoutput() {
  std::fflush(stdout);
  const int data = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (data < 0) return File();
  if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    ::close(data);
    return File();
  }
  // Console lines come out as they are written, as on stderr, not when a
  // buffer is full.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  // A reader that stops reading must not hold the run past a signal.
  return interruptiblestream(data);
}
