#include "platform/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

std::size_t memorypagesize() {
  static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

namespace {

// The whole pages of [data, data + bytes): their first byte and their size.
std::pair<unsigned char*, std::size_t> wholepages(void* data, std::size_t bytes) {
  const std::uintptr_t page = memorypagesize();
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t last = (start + bytes) & ~(page - 1);
  if (last <= first) return {nullptr, 0};
  return {static_cast<unsigned char*>(data) + (first - start), last - first};
}

}  // namespace

void prefault([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const auto [first, size] = wholepages(data, bytes);
  // A system without it (before Linux 5.14) says EINVAL: the pages are then
  // taken as they are first written.
  if (size > 0) madvise(first, size, MADV_POPULATE_WRITE);
#endif
}

void discardpages(void* data, std::size_t bytes) {
  const auto [first, size] = wholepages(data, bytes);
  if (size > 0) madvise(first, size, MADV_DONTNEED);
}
