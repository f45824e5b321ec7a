// A regular file read at any offset, by several threads at once (pread):
// each thread reads its own part of a large list into memory of its own.
// A file that shrinks while it is read gives fewer bytes, never a fault.
#pragma once

#include <cstddef>

class FileAt {
 public:
  FileAt() = default;
  // The file of fd, which stays its owner's and must stay open while this
  // is read; nothing when it is no regular file or is empty.
  explicit FileAt(int fd);

  explicit operator bool() const { return fd_ >= 0; }
  // Its size when this was made.
  std::size_t size() const { return size_; }
  // Up to size bytes from offset into data: how many, fewer only at the
  // end of the file or where it cannot be read.
  std::size_t read(char* data, std::size_t size, std::size_t offset) const;

 private:
  int fd_ = -1;
  std::size_t size_ = 0;
};
