/*
 * Adjusts glibc's allocator; with another C library both functions do nothing.
 */
#include "platform/mappedmemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void mapbuffersapart() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(mappedfrom));
#endif
}

void releasefreememory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}
