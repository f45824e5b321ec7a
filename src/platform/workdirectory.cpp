#include "platform/workdirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

bool createnewdirectory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool removeworkdirectory(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // A directory in it is left, and so is the directory.
    ::unlinkat(fd, entry->d_name, 0);
  }
  ::closedir(dir);
  return ::rmdir(path.c_str()) == 0;
}

void syncdirectory(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool publishdirectory(const std::string& from, const std::string& to) {
  // renameat2's RENAME_NOREPLACE fails where the name is taken, which a
  // plain rename over an empty directory would not.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) return false;
  const std::size_t slash = to.rfind('/');
  syncdirectory(slash == std::string::npos ? "." : to.substr(0, slash + 1));
  return true;
}
