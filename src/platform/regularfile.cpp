#include "platform/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// 0 when fd is a regular file, now blocking; else the errno to give.
int regularproblem(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return notregularfile;
  return ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 ? 0 : errno;
}

}  // namespace

int openregularfile(const AtPath& file, int flags) {
  const int fd = ::openat(file.dir, file.name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    // A socket, or a FIFO opened for writing without a reader, is refused
    // by the open itself.
    struct stat st {};
    if (errno == ENXIO && ::fstatat(file.dir, file.name.c_str(), &st, 0) == 0 && !S_ISREG(st.st_mode))
      errno = notregularfile;
    return -1;
  }
  const int error = regularproblem(fd);
  if (error == 0) return fd;
  ::close(fd);
  errno = error;
  return -1;
}

File readregularfile(const AtPath& file) {
  const int fd = openregularfile(file, O_RDONLY);
  if (fd < 0) return File();
  File stream(::fdopen(fd, "rb"));
  if (!stream) ::close(fd);
  return stream;
}

std::string errortext(int error) {
  if (error == notregularfile) return "Is not a regular file";
  return std::strerror(error);  // NOLINT(concurrency-mt-unsafe): called where the run has one thread
}
