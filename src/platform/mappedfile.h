// A regular file's bytes mapped read-only, so that threads may cut it into
// lines where it lies, each its own part, without a copy and without a
// reader ahead of them. Pages the run is done with are given back as it
// goes (a file's mapped pages count in the resident memory), the file's
// cached pages stay with the system.
#pragma once

#include <cstddef>
#include <string_view>

class MappedFile {
 public:
  MappedFile() = default;
  // The whole file of fd as it is now; nothing when it is no regular file,
  // is empty or cannot be mapped. fd is not kept.
  explicit MappedFile(int fd);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;

  explicit operator bool() const { return data_ != nullptr; }
  std::string_view bytes() const { return {data_, size_}; }
  // The pages wholly before offset leave the resident memory, once they
  // are step bytes or more; read again, they come back from the file.
  // Each release interrupts every thread of the process (its mappings
  // change), so it is worth a few megabytes at once.
  void release(std::size_t offset, std::size_t step = 0);

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t released_ = 0;
};
