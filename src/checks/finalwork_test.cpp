#include "checks/finalwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Keys with few values, ordered totally by their number as a tie-breaker.
struct Key {
  std::uint32_t value;
  std::uint32_t number;
};
bool operator==(const Key& a, const Key& b) { return a.value == b.value && a.number == b.number; }
constexpr auto before = [](const Key& a, const Key& b) {
  return a.value != b.value ? a.value < b.value : a.number < b.number;
};
constexpr auto samevalue = [](const Key& a, const Key& b) { return a.value == b.value; };

std::vector<Key> keysof(std::size_t n, std::uint32_t values, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Key> keys;
  for (std::size_t k = 0; k < n; ++k)
    keys.push_back(Key{static_cast<std::uint32_t>(random() % values), static_cast<std::uint32_t>(k)});
  return keys;
}

// Sizes about the runs of the keeping, few values and many, sorted input
// and reversed: on threads the order and the kept keys of one thread.
TEST(FinalWork, SortAndKeepOnThreadsAsOnOne) {
  struct Case {
    std::size_t n;
    std::uint32_t values;
    int order;  // 0 shuffled, 1 sorted, -1 reversed
  };
  const Case cases[] = {{0, 1, 0},
                        {1, 1, 0},
                        {2, 1, 0},
                        {2047, 3, 0},
                        {2048, 3, 0},
                        {8191, 50, 0},
                        {8192, 50, 0},
                        {70000, 2, 0},
                        {70000, 60000, 0},
                        {100000, 7, 1},
                        {100000, 7, -1},
                        {keeprun, 1000, 0},
                        {keeprun + 1, keeprun, 0}};
  for (const Case& c : cases) {
    std::vector<Key> input = keysof(c.n, c.values, static_cast<unsigned>(c.n));
    if (c.order != 0) std::sort(input.begin(), input.end(), before);
    if (c.order < 0) std::reverse(input.begin(), input.end());
    std::vector<Key> expected = input;
    std::sort(expected.begin(), expected.end(), before);
    std::vector<Key> kept;
    std::vector<unsigned char> firsts;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const bool withnext = k + 1 < expected.size() && samevalue(expected[k], expected[k + 1]);
      const bool withlast = k > 0 && samevalue(expected[k - 1], expected[k]);
      if (!withnext && !withlast) continue;
      kept.push_back(expected[k]);
      firsts.push_back(withlast ? 0 : 1);
    }
    for (const std::size_t threads : {1, 4, 15}) {
      std::vector<Key> keys = input;
      sortkeys(keys, before, threads);
      EXPECT_EQ(keys, expected) << c.n << " " << c.values << " " << threads;
      const std::vector<unsigned char> first = keepequal(keys, samevalue, threads);
      EXPECT_EQ(keys, kept) << c.n << " " << c.values << " " << threads;
      EXPECT_EQ(first, firsts) << c.n << " " << c.values << " " << threads;
    }
  }
}

// The ranges of equalranges begin where a key is the first of its equal
// ones, cover every key once and are near the size asked for.
TEST(FinalWork, RangesBeginAtTheFirstOfEqualKeys) {
  const std::vector<std::vector<unsigned char>> firsts = {
      {}, {1}, {1, 0}, {1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0}, std::vector<unsigned char>(9, 1)};
  for (const std::vector<unsigned char>& first : firsts) {
    for (const std::size_t size : {1, 2, 3, 100}) {
      const std::vector<std::size_t> bounds = equalranges(first, size);
      ASSERT_GE(bounds.size(), 2u);
      EXPECT_EQ(bounds.front(), 0u);
      EXPECT_EQ(bounds.back(), first.size());
      for (std::size_t b = 1; b + 1 < bounds.size(); ++b) {
        EXPECT_LT(bounds[b - 1], bounds[b]);
        EXPECT_EQ(first[bounds[b]], 1) << b;
        // No earlier first of its equal ones past the size asked for.
        for (std::size_t k = bounds[b - 1] + size; k < bounds[b]; ++k) EXPECT_EQ(first[k], 0) << k;
      }
    }
  }
}

// Every span of a store read once, whatever the threads, and the reading
// of its records in order within it.
TEST(FinalWork, EverySpanReadOnce) {
  RecordStore run;
  for (int block = 0; block < 300; ++block) {
    RecordStore part;
    for (int k = 0; k <= block % 7; ++k)
      appendentryrecord(part, EntryPosition{Level::host, Keyword::node, 1, 1, block, 0, block, k}, block * 10 + k);
    appendrecords(run, std::move(part));
  }
  for (const std::size_t threads : {1, 4}) {
    std::vector<int> seen(static_cast<std::size_t>(run.count), 0);
    forrecordspans(run, threads, [&](const RecordStart& from, const RecordStart& to) {
      EntryRecordReader reader(run, false, from, to);
      EntryRecord record;
      for (auto k = static_cast<std::size_t>(from.number); reader.next(record); ++k) {
        ASSERT_LT(k, seen.size());
        seen[k] += record.line == record.position.net * 10 + record.position.node ? 1 : 100;
      }
    });
    EXPECT_EQ(seen, std::vector<int>(seen.size(), 1)) << threads;
  }
}

}  // namespace
