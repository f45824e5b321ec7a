/*
 * Checks a descriptor once, then serves positioned reads that leave its file offset alone, so
 * concurrent calls do not disturb one another.
 */
#include "platform/fileat.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

FileAt::FileAt(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return;
  // Set only after every check has passed: a refused descriptor leaves -1, and read then returns
  // 0.
  fd_ = fd;
  size_ = static_cast<std::size_t>(st.st_size);
}

std::size_t FileAt::read(char* data, std::size_t size, std::size_t offset) const {
  std::size_t done = 0;
  while (done < size && fd_ >= 0) {
    const ::ssize_t n = ::pread(fd_, data + done, size - done, static_cast<::off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}
