#include "platform/waitingoutput.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/signals.h"

namespace {

constexpr int waitstep = 100;  // milliseconds between looks at the signals

struct Output {
  int fd = -1;
  bool regular = false;
};

// Writes all of data: the C library takes a short write for an error.
ssize_t writeall(void* cookie, const char* data, std::size_t size) {
  const auto* out = static_cast<const Output*>(cookie);
  std::size_t done = 0;
  while (done < size) {
    if (interrupted()) {
      errno = EINTR;
      return -1;
    }
    pollfd ready{out->fd, POLLOUT, 0};
    const int got = ::poll(&ready, 1, waitstep);
    if (got < 0 && errno != EINTR) return -1;
    if (got <= 0) continue;
    // An error or a hangup shows in the write itself (EPIPE).
    const std::size_t left = size - done;
    const ssize_t n = ::write(out->fd, data + done, out->regular ? left : std::min<std::size_t>(left, PIPE_BUF));
    if (n > 0) done += static_cast<std::size_t>(n);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return -1;
  }
  return static_cast<ssize_t>(size);
}

int closeoutput(void* cookie) {
  const std::unique_ptr<Output> out(static_cast<Output*>(cookie));
  return ::close(out->fd);
}

}  // namespace

File interruptiblestream(int fd) {
  if (fd < 0) return File();
  struct stat st {};
  auto out = std::make_unique<Output>(Output{fd, ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)});
  const cookie_io_functions_t functions{nullptr, writeall, nullptr, closeoutput};
  File file(::fopencookie(out.get(), "w", functions));
  if (!file) {
    ::close(fd);
    return file;
  }
  out.release();  // NOLINT(bugprone-unused-return-value): the stream owns it now
  return file;
}

File openwaitingoutput(const AtPath& path) {
  for (;;) {
    // Without O_NONBLOCK the open of a FIFO waits for a reader, and no
    // signal that is restarted ends that wait.
    const int fd = ::openat(path.dir, path.name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // Ours alone: its writes may wait in the stream's steps.
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return interruptiblestream(fd);
    }
    // A FIFO without a reader yet gives ENXIO (so does a device that is
    // not there, which no wait mends).
    const int error = errno;
    struct stat st {};
    if (error != ENXIO || ::fstatat(path.dir, path.name.c_str(), &st, 0) != 0 || !S_ISFIFO(st.st_mode)) {
      errno = error;
      return File();
    }
    if (interrupted()) {
      errno = EINTR;
      return File();
    }
    ::poll(nullptr, 0, waitstep);
  }
}
