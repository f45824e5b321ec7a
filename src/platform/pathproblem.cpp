#include "platform/pathproblem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The system's own words for the rarer errors, as a sentence.
std::string sentence(int error) {
  std::string text = std::strerror(error);  // NOLINT(concurrency-mt-unsafe): one thread
  return text + ".";
}

}  // namespace

std::string readproblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int error = errno;
    // ENOTDIR means that an earlier part of the path is a file, as in "list.txt/a", so nothing can
    // exist there.
    if (error == ENOENT || error == ENOTDIR) return "No such file.";
    if (error == EACCES) return "Permission denied.";
    return sentence(error);
  }
  if (S_ISDIR(st.st_mode)) return "Is a directory.";
  // Decided before the open, since opening a device can have effects of its own.
  if (!S_ISREG(st.st_mode)) return "Is not a regular file.";
  // O_NONBLOCK: nothing here may wait, whatever the path turns into.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    return error == EACCES || error == EPERM ? "Permission denied." : sentence(error);
  }
  ::close(fd);
  return {};
}

std::string makeprivatedirectory(const std::string& path) {
  for (std::size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && path[end] != '/') continue;
    const std::string part = path.substr(0, end);
    if (::mkdir(part.c_str(), 0700) == 0) {
      // Whatever the umask takes away, the owner can work in it.
      ::chmod(part.c_str(), 0700);
      continue;
    }
    const int error = errno;
    // What is there already is judged at the end; a missing or refused
    // part shows in the parts after it.
    if (error == EEXIST) continue;
    if (error == EACCES) return "Permission denied.";
    if (error == ENOTDIR) return "Is not a directory.";
    if (error != ENOENT) return sentence(error);
  }
  return directoryproblem(path);
}

std::string directoryproblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int error = errno;
    if (error == ENOENT) return "No such directory.";
    // Here an earlier part of the path is no directory; the check after stat covers path itself.
    if (error == ENOTDIR) return "Is not a directory.";
    if (error == EACCES) return "Permission denied.";
    return sentence(error);
  }
  if (!S_ISDIR(st.st_mode)) return "Is not a directory.";
  return {};
}
