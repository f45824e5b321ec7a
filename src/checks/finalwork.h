// What the final steps of the cross-entry checks share: work cut into runs
// done on the threads, the records of a store read span by span
// (output/recordstore.h), their keys sorted, and the sorted keys kept
// where a neighbour is equal. With one thread everything runs in order on
// the calling thread; on more, the result is the same.
#pragma once

#include <tbb/parallel_sort.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "common/handoff.h"
#include "output/recordstore.h"

// What the runs hand over (common/handoff.h): what the calling thread did
// before they start, what they did before it goes on.
struct FinalWorkTags {
  char start, end;
};
inline const FinalWorkTags finalworktags{};

// work(r) for every r in [0, runs): on up to threads threads, each once,
// in tasks of a task group, whose handoffs the sanitizer is told of. What
// work throws leaves here once the other runs have stopped.
template <typename Work>
void forruns(std::size_t runs, std::size_t threads, const Work& work) {
  if (threads <= 1 || runs <= 1) {
    for (std::size_t r = 0; r < runs; ++r) work(r);
    return;
  }
  tbb::task_group group;
  std::vector<tbb::task_handle> tasks;
  tasks.reserve(runs);
  for (std::size_t r = 0; r < runs; ++r)
    tasks.push_back(group.defer([&work, r] {
      const Handoff handoff(&finalworktags.start, &finalworktags.end);
      work(r);
    }));
  // Every task made before any starts: what they read is handed over.
  handingover(&finalworktags.start);
  for (tbb::task_handle& task : tasks) group.run(std::move(task));
  group.wait();
  handedover(&finalworktags.end);
}

// read(from, to) for every span of the store (recordspans): the starts it
// reads between, from.number the number of its first record.
template <typename Read>
void forrecordspans(const RecordStore& records, std::size_t threads, const Read& read) {
  const std::vector<RecordStart> spans = recordspans(records);
  const RecordStart end = recordsend(records);
  // A few runs of spans for each thread (a store of 1,000,000 records has
  // about 1,000 spans): the keys of the benchmark's 1,000,000 AKAs and
  // 640,000 phones read at once in 3 to 5 ms, where a task per span took
  // 7 to 9 ms (5 runs each).
  constexpr std::size_t runsperthread = 4;
  const std::size_t runs = std::min(spans.size(), runsperthread * threads);
  forruns(runs, threads, [&](std::size_t r) {
    for (std::size_t s = r * spans.size() / runs; s < (r + 1) * spans.size() / runs; ++s)
      read(spans[s], s + 1 < spans.size() ? spans[s + 1] : end);
  });
}

// Sorts keys by before, a total order (no two keys alike), on up to
// threads threads: the order of one sort. The library's sort: a sort in
// buckets made here (splitters from a sample, each bucket sorted on its
// own) sorted the 1,000,000 AKA keys and the 640,000 phone keys of the
// benchmark at once in 7.7 and 8.2 ms against 9.8 and 10.8, but the final
// steps ended 1.8 ms later (27.9 against 26.2 ms, medians of 25
// alternated runs), the room for the buckets taken and given back.
template <typename Key, typename Before>
void sortkeys(std::vector<Key>& keys, const Before& before, std::size_t threads) {
  if (threads > 1)
    tbb::parallel_sort(keys.begin(), keys.end(), before);
  else
    std::sort(keys.begin(), keys.end(), before);
}

// Keys compared with their neighbour in one run of keepequal: enough that
// a run costs little beside its comparisons, few enough for the threads
// to share them (31 runs for the 1,000,000 phones of the benchmark, 6 to
// 8 ms in all against 12 to 17 ms on one thread; other sizes not
// measured).
constexpr std::size_t keeprun = std::size_t{1} << 15;

// Keeps the keys (sorted) that are the same as a neighbour (same(a, b)
// of neighbours a, b), in their order, and gives per kept key whether it
// is the first of its equal ones.
template <typename Key, typename Same>
std::vector<unsigned char> keepequal(std::vector<Key>& keys, const Same& same, std::size_t threads) {
  const std::size_t n = keys.size();
  std::vector<unsigned char> first;
  if (n < 2) {
    keys.clear();
    keys.shrink_to_fit();
    return first;
  }
  // nextsame[k]: key k is the same as key k + 1.
  std::vector<unsigned char> nextsame(n, 0);
  const std::size_t runs = (n + keeprun - 1) / keeprun;
  const auto from = [&](std::size_t r) { return r * keeprun; };
  const auto to = [&](std::size_t r) { return std::min(from(r + 1), n); };
  forruns(runs, threads, [&](std::size_t r) {
    for (std::size_t k = from(r); k < std::min(to(r), n - 1); ++k) nextsame[k] = same(keys[k], keys[k + 1]) ? 1 : 0;
  });
  const auto kept = [&](std::size_t k) { return nextsame[k] != 0 || (k > 0 && nextsame[k - 1] != 0); };
  const auto starts = [&](std::size_t k) { return static_cast<unsigned char>(k == 0 || nextsame[k - 1] == 0); };
  if (threads <= 1 || runs <= 1) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < n; ++k)
      if (kept(k)) {
        keys[at++] = keys[k];
        first.push_back(starts(k));
      }
    keys.resize(at);
    keys.shrink_to_fit();
    return first;
  }
  // Counted per run, then copied behind the runs before.
  std::vector<std::size_t> before(runs + 1, 0);
  forruns(runs, threads, [&](std::size_t r) {
    std::size_t count = 0;
    for (std::size_t k = from(r); k < to(r); ++k) count += kept(k) ? 1 : 0;
    before[r + 1] = count;
  });
  for (std::size_t r = 0; r < runs; ++r) before[r + 1] += before[r];
  std::vector<Key> keep(before[runs]);
  first.resize(before[runs]);
  forruns(runs, threads, [&](std::size_t r) {
    std::size_t at = before[r];
    for (std::size_t k = from(r); k < to(r); ++k)
      if (kept(k)) {
        keep[at] = keys[k];
        first[at++] = starts(k);
      }
  });
  keys = std::move(keep);
  return first;
}

// Cuts the kept keys (first as keepequal gave it) into ranges of about
// size keys that begin where a key is the first of its equal ones: the
// ranges' bounds, the first 0 and the last first.size().
inline std::vector<std::size_t> equalranges(const std::vector<unsigned char>& first, std::size_t size) {
  std::vector<std::size_t> bounds{0};
  for (std::size_t at = size; at < first.size(); at += size) {
    while (at < first.size() && first[at] == 0) ++at;
    if (at >= first.size()) break;
    if (at > bounds.back()) bounds.push_back(at);
  }
  bounds.push_back(first.size());
  return bounds;
}
