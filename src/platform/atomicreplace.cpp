/*
 * Creates, syncs, renames and removes files named relative to a directory, so that a finished file
 * appears under its final name in one step. Content goes through createreplacement and syncfile
 * before the name changes; then replacefile overwrites the target, while publishfile fails if it
 * exists. Both sync the directory afterwards, since the new name is stored there.
 */
#include "platform/atomicreplace.h"

#include <fcntl.h>
#include <unistd.h>

File createreplacement(const AtPath& path) {
  ::unlinkat(path.dir, path.name.c_str(), 0);
  // O_EXCL demands a new file, which is why any leftover of that name is unlinked first.
  const int fd = ::openat(path.dir, path.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return File();
  File file(::fdopen(fd, "wb"));
  // Without a stream nothing owns the descriptor yet, so it is closed by hand.
  if (!file) ::close(fd);
  return file;
}

bool syncfile(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0; }

bool startwriteback(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  // Only a head start: a file system that cannot do it syncs it later all the same.
  ::sync_file_range(::fileno(file), 0, 0, SYNC_FILE_RANGE_WRITE);
  return true;
}

void startwriteback(int descriptor) { ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE); }

int descriptorof(std::FILE* file) { return ::fileno(file); }

// Only pages already written back are dropped; dirty ones stay cached.
void dropcachedpages(std::FILE* file) { ::posix_fadvise(::fileno(file), 0, 0, POSIX_FADV_DONTNEED); }

File reopenwritten(const AtPath& path) {
  const int fd = ::openat(path.dir, path.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return File();
  File file(::fdopen(fd, "rb"));
  if (!file) ::close(fd);
  return file;
}

void syncdirectoryof(const AtPath& path) {
  const int fd = opendirectoryof(path);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool renamefile(const AtPath& from, const AtPath& to) {
  return ::renameat(from.dir, from.name.c_str(), to.dir, to.name.c_str()) == 0;
}

bool replacefile(const AtPath& from, const AtPath& to) {
  if (!renamefile(from, to)) return false;
  syncdirectoryof(to);
  return true;
}

// Both names exist for a moment between the link and the unlink, and a failed unlink still counts
// as success.
bool linkfile(const AtPath& from, const AtPath& to) {
  // A hard link fails where the name is taken, which a rename would not.
  if (::linkat(from.dir, from.name.c_str(), to.dir, to.name.c_str(), 0) != 0) return false;
  ::unlinkat(from.dir, from.name.c_str(), 0);
  return true;
}

bool publishfile(const AtPath& from, const AtPath& to) {
  if (!linkfile(from, to)) return false;
  syncdirectoryof(to);
  return true;
}

bool removefile(const AtPath& path) { return ::unlinkat(path.dir, path.name.c_str(), 0) == 0; }
