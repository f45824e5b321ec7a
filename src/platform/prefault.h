// The pages of a large buffer taken from the system before it is first
// written, so that several threads can take them at once: a buffer that is
// filled on one thread (a vector's elements made one after another) takes
// each of its pages on that thread, at the cost of a fault each (about 2 µs
// a page on the machine the figures come from).
#pragma once

#include <cstddef>

// The size of a page of memory.
std::size_t memorypagesize();

// Takes from the system the pages that lie whole in [data, data + bytes),
// which must be memory the caller allocated; what they hold stays as it was
// (zeros: the pages have never been touched). Only a speed-up: nothing
// happens where the system cannot do it.
void prefault(void* data, std::size_t bytes);

// The pages that lie whole in [data, data + bytes) given back to the
// system, for a buffer about to be freed: what they held is gone (they read
// as zeros), and the buffer's freeing then unmaps no page of them. Pieces of
// one buffer can be given back on several threads at once. Only a speed-up:
// nothing happens where the system cannot do it.
void discardpages(void* data, std::size_t bytes);
