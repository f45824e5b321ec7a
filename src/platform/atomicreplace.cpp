#include "platform/atomicreplace.h"

#include <fcntl.h>
#include <unistd.h>

File createreplacement(const AtPath& path) {
  ::unlinkat(path.dir, path.name.c_str(), 0);
  const int fd = ::openat(path.dir, path.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return File();
  File file(::fdopen(fd, "wb"));
  if (!file) ::close(fd);
  return file;
}

bool syncfile(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0; }

namespace {

// A rename reaches the disk with its directory; not every file system can
// sync a directory, so that failure is no failure.
void syncdirectoryof(const AtPath& to) {
  const int fd = opendirectoryof(to);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

bool replacefile(const AtPath& from, const AtPath& to) {
  if (::renameat(from.dir, from.name.c_str(), to.dir, to.name.c_str()) != 0) return false;
  syncdirectoryof(to);
  return true;
}

bool publishfile(const AtPath& from, const AtPath& to) {
  // A hard link fails where the name is taken, which a rename would not.
  if (::linkat(from.dir, from.name.c_str(), to.dir, to.name.c_str(), 0) != 0) return false;
  ::unlinkat(from.dir, from.name.c_str(), 0);
  syncdirectoryof(to);
  return true;
}

bool removefile(const AtPath& path) { return ::unlinkat(path.dir, path.name.c_str(), 0) == 0; }
