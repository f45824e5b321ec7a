#include "platform/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

std::size_t memorypagesize() {
  static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

void prefault([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const std::uintptr_t page = memorypagesize();
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t last = (start + bytes) & ~(page - 1);
  // A system without it (before Linux 5.14) says EINVAL: the pages are then
  // taken as they are first written.
  if (last > first) madvise(static_cast<unsigned char*>(data) + (first - start), last - first, MADV_POPULATE_WRITE);
#endif
}
