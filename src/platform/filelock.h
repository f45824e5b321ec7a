// The lock that keeps a second run out of a program directory: an exclusive
// advisory lock on the open directory itself, so that moving or removing a
// file in it, the log included, cannot let a second run in.
#pragma once

#include <string>

#include "platform/directory.h"

enum class LockResult {
  taken,
  busy,    // another process holds it
  failed,  // the directory cannot be opened or locked at all
};

class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;

  bool held() const { return fd_ >= 0; }
  // Lets the lock go and closes the directory.
  void release();

 private:
  friend LockResult lockdirectory(DirectoryLock& lock, const AtPath& path);
  int fd_ = -1;
};

// Takes the lock on the directory at path without waiting; it is held until
// lock is released or destroyed.
LockResult lockdirectory(DirectoryLock& lock, const AtPath& path);
// The same on a directory held open: the one opened, wherever its path
// has gone since.
LockResult lockdirectory(DirectoryLock& lock, const Directory& dir);
