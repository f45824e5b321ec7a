#include "platform/fileinfo.h"

#include <fcntl.h>
#include <sys/stat.h>

bool isregularfile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool pathexists(const AtPath& path) {
  struct stat st {};
  return ::fstatat(path.dir, path.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool issymboliclink(const AtPath& path) {
  struct stat st {};
  return ::fstatat(path.dir, path.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

std::optional<std::int64_t> regularfilesize(std::FILE* file) {
  struct stat st {};
  if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(st.st_size);
}

void makedirectory(const AtPath& path) { ::mkdirat(path.dir, path.name.c_str(), 0777); }
