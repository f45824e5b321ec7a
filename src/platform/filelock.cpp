#include "platform/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

DirectoryLock::~DirectoryLock() { release(); }

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void DirectoryLock::release() {
  // Closing the last descriptor of the open directory ends the lock.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

LockResult lockdirectory(DirectoryLock& lock, const AtPath& path) {
  lock.release();
  const int fd = ::openat(path.dir, path.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LockResult::failed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? LockResult::busy : LockResult::failed;
  }
  lock.fd_ = fd;
  return LockResult::taken;
}

LockResult lockdirectory(DirectoryLock& lock, const Directory& dir) {
  // An open of its own: the lock is the open directory's, so it goes
  // with the lock's descriptor.
  return lockdirectory(lock, AtPath(dir, "."));
}
