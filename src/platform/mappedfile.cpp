/*
 * Maps a regular file privately for reading and owns that mapping until destruction or a move. A
 * null data_ means there is no mapping, and the destructor, the move assignment and release all
 * test for it. released_ marks how far from the start pages were given back, and within one
 * mapping it only grows.
 */
#include "platform/mappedfile.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {

std::size_t pagesize() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

MappedFile::MappedFile(int fd) {
  struct stat st {};
  // An empty file stops here too, since mmap refuses a length of 0.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return;
  const auto size = static_cast<std::size_t>(st.st_size);
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) return;
  data_ = static_cast<const char*>(data);
  size_ = size;
}

MappedFile::~MappedFile() {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): munmap takes the address it gave
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      released_(std::exchange(other.released_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): munmap takes the address it gave
    if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    released_ = std::exchange(other.released_, 0);
  }
  return *this;
}

void MappedFile::release(std::size_t offset, std::size_t step) {
  // Rounded down to a page boundary: with pages of 4096 bytes, offset 10000 gives 8192, so the
  // page holding the offset stays.
  const std::size_t upto = offset / pagesize() * pagesize();
  // The minimum of 1 makes a step of 0 still wait for a new whole page, as upto equal to released_
  // leaves nothing to give back.
  if (data_ == nullptr || upto < released_ + std::max(step, std::size_t{1}) || upto > size_) return;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): the mapping's own pages
  ::madvise(const_cast<char*>(data_) + released_, upto - released_, MADV_DONTNEED);
  released_ = upto;
}
