/*
 * Opens directories as descriptors and derives from them the names that the *at calls take. An
 * AtPath carries two strings, name for the system and path for messages, and the helpers here edit
 * both alike. It only borrows the descriptor, so the Directory must outlive each AtPath made from
 * it.
 */
#include "platform/directory.h"

#include <unistd.h>

#include <utility>

Directory::~Directory() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor closes nothing and the descriptor has one owner.
Directory::Directory(Directory&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

Directory& Directory::operator=(Directory&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

namespace {

std::string withslash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

}  // namespace

Directory opendirectory(const std::string& path) {
  Directory dir;
  dir.path_ = withslash(path);
  // O_PATH: a directory that may be searched but not listed serves as well.
  dir.fd_ = ::open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return dir;
}

Directory opensubdirectory(const AtPath& path) {
  Directory dir;
  dir.path_ = withslash(path.path);
  dir.fd_ = ::openat(path.dir, path.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return dir;
}

AtPath heldpath(const Directory& dir) {
  AtPath self(dir, ".");
  self.path = dir.path();
  // The size check keeps the root as "/" instead of an empty string.
  if (self.path.size() > 1 && self.path.back() == '/') self.path.pop_back();
  return self;
}

AtPath inpath(const AtPath& dir, std::string_view name) {
  AtPath file = dir;
  // The "." of heldpath is replaced, giving "list.0"; any other name is extended, "out" to
  // "out/list.0".
  if (file.name == ".")
    file.name = name;
  else
    (file.name += '/') += name;
  (file.path += '/') += name;
  return file;
}

AtPath withsuffix(const AtPath& file, std::string_view suffix) {
  AtPath other = file;
  other.name += suffix;
  other.path += suffix;
  return other;
}

AtPath besidefile(const AtPath& file, std::string_view name) {
  AtPath other = file;
  // Without a slash everything is cut: "week.json" becomes just the new name.
  const std::size_t namecut = other.name.rfind('/');
  other.name.resize(namecut == std::string::npos ? 0 : namecut + 1);
  other.name += name;
  const std::size_t pathcut = other.path.rfind('/');
  other.path.resize(pathcut == std::string::npos ? 0 : pathcut + 1);
  other.path += name;
  return other;
}

AtPath backupbeside(const AtPath& file) {
  constexpr std::string_view dat = ".dat";
  const std::size_t slash = file.name.rfind('/');
  std::string last = file.name.substr(slash == std::string::npos ? 0 : slash + 1);
  // Other endings stay: "a.txt" gives "a.txt.bak".
  if (last.ends_with(dat)) last.resize(last.size() - dat.size());
  return besidefile(file, last + ".bak");
}

int opendirectoryof(const AtPath& file) {
  const std::size_t slash = file.name.rfind('/');
  // Keeping the slash makes "/x" yield "/", not an empty name, which openat refuses.
  const std::string dir = slash == std::string::npos ? "." : file.name.substr(0, slash + 1);
  return ::openat(file.dir, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
