// The work after the last line on the jobs' threads: pieces of a range
// side by side, two pieces of work at once, and std::sort's very order
// from a sort that sorts both sides of each partition at once. Each takes
// whether to use threads at all (threaded): a list that threads do not pay
// for starts none. The handoffs are told to ThreadSanitizer as the
// engine's are (engine/handoff.h).
#pragma once

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <future>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/handoff.h"
#include "platform/prefault.h"

// The handoffs ThreadSanitizer is told of: only their addresses count,
// which a task knows without reading anything the starting thread wrote.
struct ParallelWorkTags {
  char start, end;
};
inline const ParallelWorkTags parallelworktags{};

// body(begin, end) for pieces of [0, size) of at least grain, side by side
// when threaded (a few pieces for each of the jobs); on this thread, in
// one piece, otherwise. What body throws (an interrupt) leaves here once
// the other pieces have stopped. A task group of the library, whose
// handoffs the sanitizer is told of, in place of its parallel_for, whose
// own bookkeeping it cannot follow.
template <typename Body>
void forpieces(bool threaded, std::size_t size, std::size_t grain, const Body& body) {
  constexpr std::size_t piecesperjob = 4;
  // The library is not asked unless threaded: its first question sets up
  // its scheduler (about 0.3 ms of a run on a small list).
  const std::size_t pieces =
      threaded ? std::min(piecesperjob * static_cast<std::size_t>(tbb::this_task_arena::max_concurrency()),
                          size / std::max<std::size_t>(grain, 1))
               : 0;
  if (pieces < 2) {
    if (size > 0) body(std::size_t{0}, size);
    return;
  }
  tbb::task_group group;
  std::vector<tbb::task_handle> tasks;
  tasks.reserve(pieces);
  for (std::size_t p = 0; p < pieces; ++p) {
    tasks.push_back(group.defer([&, p] {
      const Handoff handoff(&parallelworktags.start, &parallelworktags.end);
      body(p * size / pieces, (p + 1) * size / pieces);
    }));
  }
  // Every task made before any starts: what they read is handed over.
  handingover(&parallelworktags.start);
  for (tbb::task_handle& task : tasks) group.run(std::move(task));
  group.wait();
  handedover(&parallelworktags.end);
}

// first() and second() at once when threaded, else one after the other.
template <typename First, typename Second>
void besides(bool threaded, const First& first, const Second& second) {
  if (!threaded) {
    first();
    second();
    return;
  }
  tbb::task_group group;
  tbb::task_handle task = group.defer([&] {
    const Handoff handoff(&parallelworktags.start, &parallelworktags.end);
    second();
  });
  handingover(&parallelworktags.start);
  group.run(std::move(task));
  try {
    first();
  } catch (...) {
    group.cancel();
    group.wait();
    handedover(&parallelworktags.end);
    throw;
  }
  group.wait();
  handedover(&parallelworktags.end);
}

// The bytes of count things made in pieces of piece things on the jobs'
// threads, make(begin, end, bytes) appending those of [begin, end), and
// given to putbatch(pieces) a batch of pieces at a time, in their order: a
// batch is made while the batch before is put, so that two batches at most
// are held.
template <typename Make, typename PutBatch>
void makeinbatches(std::size_t count, std::size_t piece, const Make& make, const PutBatch& putbatch) {
  // 16 kept the peak of a run at 1,000,000 entries 2 MB above one thread's,
  // with LastRun.dat and the report made at once; 8 as fast and no higher.
  constexpr std::size_t batch = 8;
  const std::size_t pieces = (count + piece - 1) / piece;
  std::vector<std::string> made(batch);
  std::vector<std::string> making(batch);
  const auto makebatch = [&](std::vector<std::string>& into, std::size_t first) {
    forpieces(true, std::min(batch, pieces - first), 1, [&](std::size_t begin, std::size_t end) {
      for (std::size_t p = begin; p < end; ++p) {
        into[p].clear();
        make((first + p) * piece, std::min(count, (first + p + 1) * piece), into[p]);
      }
    });
  };
  if (pieces > 0) makebatch(made, 0);
  for (std::size_t first = 0; first < pieces; first += batch) {
    const std::size_t next = first + batch;
    besides(
        true, [&] { putbatch(std::span<const std::string>(made.data(), std::min(batch, pieces - first))); },
        [&] {
          if (next < pieces) makebatch(making, next);
        });
    std::swap(made, making);
  }
}

// The same, each piece given to put(bytes) in turn.
template <typename Make, typename Put>
void makeinpieces(std::size_t count, std::size_t piece, const Make& make, const Put& put) {
  makeinbatches(count, piece, make, [&](std::span<const std::string> pieces) {
    for (const std::string& bytes : pieces) put(std::string_view(bytes));
  });
}

// What the run no longer needs, freed on the jobs' threads while the
// starting thread goes on. A large buffer gives its pages back to the
// system where it is freed, on one thread: the run's last big ones (the
// items, the stored list, the findings' records, 150 MB at 1,000,000
// entries) took about 10 ms so, as long as the lasting files' renames and
// syncs beside them. Given here, each buffer's pages are given back in
// pieces by the jobs' threads (discardpages, forpagetables), then it is
// freed.
// wait() (and the destructor) waits for them. Not threaded: each is freed
// as it is given.
class Disposal {
 public:
  explicit Disposal(bool threaded) : threaded_(threaded) {}
  Disposal(const Disposal&) = delete;
  Disposal& operator=(const Disposal&) = delete;
  ~Disposal() { wait(); }

  // buffer moved out (left empty) and freed; its elements hold nothing that
  // their destruction reads.
  template <typename T>
  void give(std::vector<T>&& buffer) {
    static_assert(std::is_trivially_destructible_v<T>);
    giveheld(std::make_unique<std::vector<T>>(std::move(buffer)));
  }
  void give(std::string&& buffer) { giveheld(std::make_unique<std::string>(std::move(buffer))); }
  // The same while the jobs' threads are busy: freed on a thread of its
  // own, never by a task that a thread waiting for other work (this one)
  // might take up and run in the middle of that (measured: a wait for the
  // report's writing took 7 ms longer so).
  template <typename T>
  void giveaside(std::vector<T>&& buffer) {
    static_assert(std::is_trivially_destructible_v<T>);
    if (!threaded_ || buffer.capacity() == 0) {
      std::vector<T>().swap(buffer);
      return;
    }
    aside_.push_back(std::async(std::launch::async, [held = std::move(buffer)]() mutable {
      // A page table's pages at a time: one unmapping of the whole kept
      // every allocation of the jobs' threads waiting for the system's lock
      // of the address space as long (3 ms for the 50 MB of records). In
      // pieces on the jobs' threads, soon: the tasks of this thread's own
      // arena, which no thread of the run's waits in.
      forpagetables(reinterpret_cast<unsigned char*>(held.data()), held.capacity() * sizeof(T),
                    [](unsigned char* at, std::size_t size) { discardpages(at, size); });
      std::vector<T>().swap(held);
    }));
  }

  void wait() {
    for (std::future<void>& freed : aside_) freed.wait();
    aside_.clear();
    if (!running_) return;
    running_ = false;
    group_.wait();
    handedover(&parallelworktags.end);
  }

 private:
  template <typename Buffer>
  void giveheld(std::unique_ptr<Buffer> held) {
    if (!threaded_ || held->capacity() == 0) return;
    Buffer* const raw = held.get();
    handingover(&parallelworktags.start);
    group_.run([raw] {
      const Handoff handoff(&parallelworktags.start, &parallelworktags.end);
      forpagetables(reinterpret_cast<unsigned char*>(raw->data()), raw->capacity() * sizeof(*raw->data()),
                    [](unsigned char* at, std::size_t size) { discardpages(at, size); });
      delete raw;
    });
    running_ = true;
    static_cast<void>(held.release());
  }

  bool threaded_;
  bool running_ = false;
  tbb::task_group group_;
  std::vector<std::future<void>> aside_;
};

// body(at, size) for pieces of [data, data + bytes) on the jobs' threads,
// cut where the system's page tables are (every 2 MiB of the address space,
// 512 pages of 4 KiB): the pages under one table, whose lock a fault or an
// unmapping takes, all go to one thread, so that no two of them wait for
// one table's lock (the profile of pieces of 1 MiB wherever they fell
// showed the faults of neighbouring pieces spinning on it).
template <typename Body>
void forpagetables(unsigned char* data, std::size_t bytes, const Body& body) {
  constexpr std::uintptr_t table = std::uintptr_t{1} << 21;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t base = start & ~(table - 1);
  const std::size_t tables = static_cast<std::size_t>((start + bytes - base + table - 1) / table);
  forpieces(true, tables, 1, [&](std::size_t begin, std::size_t end) {
    const std::uintptr_t from = std::max<std::uintptr_t>(start, base + begin * table);
    const std::uintptr_t to = std::min<std::uintptr_t>(start + bytes, base + end * table);
    if (to > from) body(data + (from - start), static_cast<std::size_t>(to - from));
  });
}

// Room for count elements reserved in v, its pages taken from the system
// in pieces on the jobs' threads when threaded (platform/prefault.h), so
// that filling it takes no fault. Measured at 1,000,000 entries: making the
// 460,000 report items fell from 25 ms to 8 ms.
template <typename T>
void reserveprefaulted(bool threaded, std::vector<T>& v, std::size_t count) {
  v.reserve(count);
  if (!threaded) return;
  // A page at the seam of two pieces lies whole in one of them.
  forpagetables(reinterpret_cast<unsigned char*>(v.data()), v.capacity() * sizeof(T),
                [](unsigned char* at, std::size_t size) { prefault(at, size); });
}

// v freed (left empty), its pages given back first in pieces on the jobs'
// threads when threaded: its freeing then unmaps no page on this thread
// (the comparison's 14.7 MB of keys at 1,000,000 entries took 1.5 ms so).
template <typename T>
void freeinpieces(bool threaded, std::vector<T>& v) {
  static_assert(std::is_trivially_destructible_v<T>);
  if (threaded)
    forpagetables(reinterpret_cast<unsigned char*>(v.data()), v.capacity() * sizeof(T),
                  [](unsigned char* at, std::size_t size) { discardpages(at, size); });
  std::vector<T>().swap(v);
}

namespace samesortdetail {

// The standard library's pieces left to insertion sort, and the least
// piece whose two sides are worth a thread each (a partition of it takes
// about 0.1 ms).
constexpr std::ptrdiff_t threshold = 16;
constexpr std::ptrdiff_t threadedpiece = std::ptrdiff_t{1} << 14;

// The median of a, b and c swapped to result.
template <typename It, typename Less>
void movemediantofirst(It result, It a, It b, It c, const Less& less) {
  if (less(*a, *b)) {
    if (less(*b, *c))
      std::iter_swap(result, b);
    else if (less(*a, *c))
      std::iter_swap(result, c);
    else
      std::iter_swap(result, a);
  } else if (less(*a, *c)) {
    std::iter_swap(result, a);
  } else if (less(*b, *c)) {
    std::iter_swap(result, c);
  } else {
    std::iter_swap(result, b);
  }
}

// The range split around the median of its first, middle and last but one
// element, moved to its front: the left side not above it, the right not
// below. Returns where the right side starts.
template <typename It, typename Less>
It partitionbymedian(It first, It last, const Less& less) {
  movemediantofirst(first, first + 1, first + (last - first) / 2, last - 1, less);
  const It pivot = first;
  ++first;
  while (true) {
    while (less(*first, *pivot)) ++first;
    --last;
    while (less(*pivot, *last)) --last;
    if (!(first < last)) return first;
    std::iter_swap(first, last);
    ++first;
  }
}

// Each element moved left past those above it only: an element never
// passes its equal.
template <typename It, typename Less>
void insertionsort(It first, It last, const Less& less) {
  if (first == last) return;
  for (It i = first + 1; i != last; ++i) {
    auto held = std::move(*i);
    It at = i;
    for (; at != first && less(held, *(at - 1)); --at) *at = std::move(*(at - 1));
    *at = std::move(held);
  }
}

template <typename It, typename Less>
void introsort(It first, It last, int depth, bool threaded, const Less& less) {
  while (last - first > threshold) {
    if (depth == 0) {
      std::partial_sort(first, last, last, less);
      return;
    }
    --depth;
    const It cut = partitionbymedian(first, last, less);
    if (threaded && cut - first >= threadedpiece && last - cut >= threadedpiece) {
      besides(
          true, [&] { introsort(cut, last, depth, true, less); }, [&] { introsort(first, cut, depth, true, less); });
      return;
    }
    introsort(cut, last, depth, threaded, less);
    last = cut;
  }
  insertionsort(first, last, less);
}

}  // namespace samesortdetail

// Sorts [first, last) by less into the order std::sort of GCC's library
// gives, equal elements included: the same partitions (by the median of
// three moved to the front), the same heap sort where they go too deep, the
// same insertion sort of the pieces of at most 16 left, which never moves an
// element out of its piece. The two sides of a large partition are sorted
// at once when threaded. Outputs that show equal findings apart (their
// lines in the JSON Lines) stay as one sort left them.
template <typename It, typename Less>
void samesort(It first, It last, bool threaded, const Less& less) {
  const auto size = static_cast<std::size_t>(last - first);
  if (size < 2) return;
  samesortdetail::introsort(first, last, 2 * (std::bit_width(size) - 1), threaded, less);
}
