#include "platform/workdirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

bool createnewdirectory(const AtPath& path) { return ::mkdirat(path.dir, path.name.c_str(), 0777) == 0; }

bool removeworkdirectory(const AtPath& path) {
  struct stat st {};
  if (::fstatat(path.dir, path.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(path.dir, path.name.c_str(), 0) == 0;
  const int fd = ::openat(path.dir, path.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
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
  return ::unlinkat(path.dir, path.name.c_str(), AT_REMOVEDIR) == 0;
}

void syncdirectory(const Directory& dir) {
  // Held as a path alone: synced through an open of its own.
  const int fd = ::openat(dir.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool publishdirectory(const AtPath& from, const AtPath& to) {
  // renameat2's RENAME_NOREPLACE fails where the name is taken, which a
  // plain rename over an empty directory would not.
  if (::renameat2(from.dir, from.name.c_str(), to.dir, to.name.c_str(), RENAME_NOREPLACE) != 0) return false;
  const int fd = opendirectoryof(to);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return true;
}
