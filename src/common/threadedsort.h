// Sorting by a strict total order on several threads: slices sorted side
// by side, then merged pairwise. A total order leaves no ties to place, so
// the result is the one of std::sort, whatever the number of threads.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <future>
#include <vector>

// Slices below this many items are not worth a thread.
constexpr std::size_t threadedsortslice = std::size_t{1} << 15;

// Sorts items by less on up to threads threads. scratch is the merges'
// buffer, resized to about half of items and left with unspecified
// contents; the caller chooses where its memory comes from.
template <typename T, typename Less>
void sortonthreads(std::vector<T>& items, Less less, std::size_t threads, std::vector<T>& scratch) {
  const std::size_t count = items.size();
  const std::size_t slices = std::bit_floor(std::min(threads, count / threadedsortslice));
  if (slices < 2) {
    std::sort(items.begin(), items.end(), less);
    return;
  }
  const auto bound = [&](std::size_t k) { return count / slices * k + std::min(k, count % slices); };
  const auto sideby = [](std::size_t n, auto work) {
    std::vector<std::future<void>> running;
    running.reserve(n);
    for (std::size_t k = 1; k < n; ++k) running.push_back(std::async(std::launch::async, work, k));
    // The first share runs here.
    work(0);
    for (std::future<void>& done : running) done.get();
  };
  sideby(slices, [&](std::size_t k) { std::sort(items.begin() + bound(k), items.begin() + bound(k + 1), less); });
  // Each round merges pairs of neighbouring runs in place: the left run is
  // moved aside, then merged with the right one from the front, which never
  // overtakes what is still to be read of the right run; once the left run
  // is used up, the rest of the right one is in its place. Ties go to the
  // left, as in std::merge.
  for (std::size_t width = 1; width < slices; width *= 2) {
    const std::size_t merges = slices / (2 * width);
    const auto leftsize = [&](std::size_t k) { return bound((2 * k + 1) * width) - bound(2 * k * width); };
    std::vector<std::size_t> aside(merges);
    for (std::size_t k = 1; k < merges; ++k) aside[k] = aside[k - 1] + leftsize(k - 1);
    scratch.resize(std::max(scratch.size(), aside.back() + leftsize(merges - 1)));
    sideby(merges, [&, width](std::size_t k) {
      auto out = items.begin() + static_cast<std::ptrdiff_t>(bound(2 * k * width));
      auto right = items.begin() + static_cast<std::ptrdiff_t>(bound((2 * k + 1) * width));
      const auto last = items.begin() + static_cast<std::ptrdiff_t>(bound((2 * k + 2) * width));
      auto left = scratch.begin() + static_cast<std::ptrdiff_t>(aside[k]);
      const auto leftend = std::move(out, right, left);
      while (left != leftend) *out++ = right != last && less(*right, *left) ? std::move(*right++) : std::move(*left++);
    });
  }
}
