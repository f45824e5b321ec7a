// A directory held open, and the names in it. Files reached through its
// descriptor stay in the directory that was opened (and locked) whatever
// becomes of its path meanwhile: renamed, or another directory put there.
#pragma once

#include <fcntl.h>

#include <string>
#include <string_view>

struct AtPath;

class Directory {
 public:
  Directory() = default;
  ~Directory();
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  Directory(Directory&& other) noexcept;
  Directory& operator=(Directory&& other) noexcept;

  bool isopen() const { return fd_ >= 0; }
  int fd() const { return fd_; }                     // -1 when none is open
  const std::string& path() const { return path_; }  // as messages show it, ends in "/"

 private:
  friend Directory opendirectory(const std::string& path);
  friend Directory opensubdirectory(const AtPath& path);
  int fd_ = -1;
  std::string path_;
};

// The directory at path, as a path given is taken (links followed); not
// open, with errno, when it cannot be opened. Held as a place (O_PATH):
// for the *at calls, not to be read, synced or locked itself.
Directory opendirectory(const std::string& path);

// A file's name for the file functions of this layer: name relative to the
// directory descriptor dir, or a path taken from the current directory
// (AT_FDCWD), as a std::string converts. path is what messages show.
struct AtPath {
  int dir = AT_FDCWD;
  std::string name;
  std::string path;

  AtPath() = default;
  AtPath(const std::string& given) : name(given), path(given) {}  // NOLINT(google-explicit-constructor)
  // name in a directory held open; one that is not open fails every call.
  AtPath(const Directory& in, std::string_view name) : dir(in.fd()), name(name), path(in.path() + std::string(name)) {}
};

// The directory at path, never through a link at that name (errno ELOOP
// or ENOTDIR then).
Directory opensubdirectory(const AtPath& path);

// The directory itself, "." in it, shown without its last "/": what
// inpath takes.
AtPath heldpath(const Directory& dir);
// name in the directory at dir (a path or heldpath's).
AtPath inpath(const AtPath& dir, std::string_view name);
// The same name with suffix appended: "HoldDown.dat" -> "HoldDown.dat.new".
AtPath withsuffix(const AtPath& file, std::string_view suffix);
// Another name in the same directory as file.
AtPath besidefile(const AtPath& file, std::string_view name);
// The backup beside a lasting file: its name with ".dat" (if it ends so)
// replaced by ".bak": "HoldDown.dat" -> "HoldDown.bak".
AtPath backupbeside(const AtPath& file);
// The directory that holds file, open; for a name in a held directory a
// new descriptor of it, so the caller may close it.
int opendirectoryof(const AtPath& file);
