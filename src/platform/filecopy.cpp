#include "platform/filecopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

std::string reason(int error) {
  return std::string(std::strerror(error)) + ".";  // NOLINT(concurrency-mt-unsafe): one thread
}

// Closes the descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  explicit Descriptor(int d) : fd(d) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool writeall(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The copy itself into the temporary name; "" when it is whole and synced.
std::string copycontent(const std::string& from, const AtPath& temporary) {
  const Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return reason(errno);
  // A left-over of an interrupted copy goes, a link (hard or symbolic) as a
  // link: nothing planted there is written through.
  ::unlinkat(temporary.dir, temporary.name.c_str(), 0);
  const Descriptor out(
      ::openat(temporary.dir, temporary.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (out.fd < 0) return reason(errno);
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return reason(errno);
    if (n == 0) break;
    if (!writeall(out.fd, buffer.data(), static_cast<std::size_t>(n))) return reason(errno != 0 ? errno : EIO);
  }
  if (::fsync(out.fd) != 0) return reason(errno);
  return {};
}

}  // namespace

std::string copytonewfile(const std::string& from, const AtPath& to) {
  const AtPath temporary = withsuffix(to, ".new");
  std::string problem = copycontent(from, temporary);
  if (problem.empty() && ::linkat(temporary.dir, temporary.name.c_str(), to.dir, to.name.c_str(), 0) != 0) {
    const int error = errno;
    // File systems without hard links: the name was free a moment ago.
    if ((error == EPERM || error == EOPNOTSUPP) &&
        ::renameat(temporary.dir, temporary.name.c_str(), to.dir, to.name.c_str()) == 0)
      return {};
    problem = reason(error);
  }
  ::unlinkat(temporary.dir, temporary.name.c_str(), 0);
  return problem;
}
