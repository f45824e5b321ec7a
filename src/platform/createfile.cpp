#include "platform/createfile.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/regularfile.h"

namespace {

File streamof(int fd, const char* mode) {
  if (fd < 0) return File();
  File file(::fdopen(fd, mode));
  if (!file) ::close(fd);
  return file;
}

}  // namespace

File createnewfile(const AtPath& path) {
  return streamof(::openat(path.dir, path.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666),
                  "w+b");
}

File createworkfile(const AtPath& path) {
  // Whatever stops the removal (a directory of that name) stops the
  // exclusive creation as well, so its failure needs no look of its own.
  ::unlinkat(path.dir, path.name.c_str(), 0);
  return createnewfile(path);
}

File openforwriting(const std::string& path) {
  return streamof(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), "wb");
}

File openappendfile(const AtPath& path) {
  return streamof(openregularfile(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW), "a");
}
