// Memory that goes back to the system when it is freed: the large buffers a
// run holds from the loop into the final steps (the record stores' parts,
// the sort keys of the cross-entry checks). glibc maps an allocation beyond
// the largest size it takes from its arenas (32 MiB) on its own: its pages
// are taken only as they are filled and are unmapped when it is freed,
// where memory of the arenas would stay with them, and with the threads
// that freed it. Measured at 1,000,000 entries with every check on
// (default jobs): without it the peak is 21 MB (12 %) higher, 9 MB of them
// the sort keys'; with --jobs 1 it costs 4 MB.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// A buffer of mappedfrom bytes or more is reserved mappedsize bytes at
// least, so that it is mapped on its own.
constexpr std::size_t mappedfrom = std::size_t{1} << 20;
constexpr std::size_t mappedsize = std::size_t{64} << 20;

// Reserves room for count elements in v, mapped on its own from mappedfrom
// bytes on.
template <typename T>
void reservemapped(std::vector<T>& v, std::size_t count) {
  v.reserve(count * sizeof(T) < mappedfrom ? count : std::max(count, mappedsize / sizeof(T)));
}
