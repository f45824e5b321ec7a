#include "platform/atomicreplace.h"

#include <fcntl.h>
#include <unistd.h>

File createreplacement(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return File();
  File file(::fdopen(fd, "wb"));
  if (!file) ::close(fd);
  return file;
}

bool syncfile(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0; }

namespace {

// A rename reaches the disk with its directory; not every file system can
// sync a directory, so that failure is no failure.
void syncdirectoryof(const std::string& to) {
  const std::size_t slash = to.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : to.substr(0, slash + 1);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

bool replacefile(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  syncdirectoryof(to);
  return true;
}

bool publishfile(const std::string& from, const std::string& to) {
  // A hard link fails where the name is taken, which a rename would not.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  syncdirectoryof(to);
  return true;
}
