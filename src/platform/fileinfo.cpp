/*
 * Keeps no state: the queries ask the system afresh, so an answer may be stale by the time it is
 * used. A failed yes-or-no query gives false, so a missing path and an unreachable one look alike.
 */
#include "platform/fileinfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool isregularfile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool issamefile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool pathexists(const AtPath& path) {
  struct stat st {};
  return ::fstatat(path.dir, path.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool issymboliclink(const AtPath& path) {
  struct stat st {};
  return ::fstatat(path.dir, path.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

bool isspecialfile(const AtPath& path) {
  struct stat st {};
  // Flag 0 follows links, so a dangling link fails here and does not count as special.
  return ::fstatat(path.dir, path.name.c_str(), &st, 0) == 0 && !S_ISREG(st.st_mode);
}

std::string linkedpath(const std::string& path) {
  std::string at = path;
  // As many as the system follows.
  for (int links = 0; links < 40; ++links) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    // Some links report size 0, as in /proc, hence the 4096; readlink adds no NUL, so its result
    // sets the length below.
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
    const ssize_t size = ::readlink(at.c_str(), target.data(), target.size());
    if (size <= 0) break;
    target.resize(static_cast<std::size_t>(size));
    const std::size_t slash = at.rfind('/');
    if (target.front() == '/' || slash == std::string::npos) {
      at = target;
    } else {
      // Keeps the directory with its slash: a/b linking to ../c becomes a/../c, left unnormalised.
      at.resize(slash + 1);
      at += target;
    }
  }
  return at;
}

std::optional<std::int64_t> regularfilesize(std::FILE* file) {
  struct stat st {};
  if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(st.st_size);
}

void makedirectory(const AtPath& path) { ::mkdirat(path.dir, path.name.c_str(), 0777); }
