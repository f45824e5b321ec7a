#include "platform/createfile.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

File openstream(const std::string& path, int flags, const char* mode) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return File();
  File file(::fdopen(fd, mode));
  if (!file) ::close(fd);
  return file;
}

}  // namespace

File createnewfile(const std::string& path) { return openstream(path, O_RDWR | O_CREAT | O_EXCL, "w+b"); }

File createworkfile(const std::string& path) {
  // Whatever stops the removal (a directory of that name) stops the
  // exclusive creation as well, so its failure needs no look of its own.
  ::unlink(path.c_str());
  return createnewfile(path);
}

File openforwriting(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return File();
  File file(::fdopen(fd, "wb"));
  if (!file) ::close(fd);
  return file;
}

File openappendfile(const std::string& path) { return openstream(path, O_WRONLY | O_APPEND | O_CREAT, "a"); }
