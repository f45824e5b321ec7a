// Memory that goes back to the system when it is freed: the large buffers a
// run holds from the loop into the final steps (the record stores' parts,
// the sort keys of the cross-entry checks), the findings and the report's
// items. glibc maps an allocation beyond a threshold on its own: its pages
// are taken only as they are filled and are unmapped when it is freed,
// where memory of the arenas would stay with them, and with the threads
// that freed it. Left to itself, glibc raises that threshold to the size of
// each mapped buffer freed (up to 32 MiB), so that the buffers of the
// later phases of a run stayed in the arenas once freed: the run fixes it
// at mappedfrom (mapbuffersapart). Measured at 1,000,000 entries with
// every check on (default jobs): without reservemapped the peak was 21 MB
// (12 %) higher, 9 MB of them the sort keys'; with --jobs 1 it cost 4 MB.
// With the findings' records freed after the items, the threshold fixed
// and the workers' arenas given back the peak is 142.1 MB, without the
// fixed threshold 151.5 MB, without giving back 157.1 MB (median of 5
// alternated runs each; the threshold at 256 KiB or 1 MiB alike, at
// 64 KiB higher).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// A buffer of mappedfrom bytes or more is mapped on its own; reservemapped
// reserves one mappedsize bytes at least.
constexpr std::size_t mappedfrom = std::size_t{1} << 20;
constexpr std::size_t mappedsize = std::size_t{64} << 20;

// Reserves room for count elements in v, mapped on its own from mappedfrom
// bytes on.
template <typename T>
void reservemapped(std::vector<T>& v, std::size_t count) {
  v.reserve(count * sizeof(T) < mappedfrom ? count : std::max(count, mappedsize / sizeof(T)));
}

// Every allocation of mappedfrom bytes or more mapped on its own from here
// on, whatever was freed before; called once, at the start of the run.
void mapbuffersapart();

// The free memory the allocator's arenas hold (the worker threads' above
// all, once their blocks are done) given back to the system; their pages
// are taken again only when they are used.
void releasefreememory();
