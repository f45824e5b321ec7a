#include "common/threadedsort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

namespace {

// Few distinct values, broken by a unique number: the ties a wrong slice
// bound or merge would put out of place.
struct Item {
  std::uint32_t value;
  std::uint32_t number;
  bool operator==(const Item&) const = default;
};
bool before(const Item& a, const Item& b) { return std::tie(a.value, a.number) < std::tie(b.value, b.number); }

std::vector<Item> shuffled(std::size_t count, std::uint32_t values) {
  std::mt19937 random(static_cast<std::uint32_t>(count));
  std::vector<Item> items;
  for (std::size_t k = 0; k < count; ++k)
    items.push_back(Item{static_cast<std::uint32_t>(random() % values), static_cast<std::uint32_t>(k)});
  std::shuffle(items.begin(), items.end(), random);
  return items;
}

struct Case {
  std::size_t count;
  std::size_t threads;
  std::uint32_t values;
};

}  // namespace

TEST(ThreadedSort, GivesWhatStdSortGives) {
  constexpr std::size_t slice = threadedsortslice;
  // Below two slices one thread sorts; then odd sizes, thread counts that
  // are not powers of two, more threads than slices, a list already sorted
  // and one in reverse.
  const Case cases[] = {
      {0, 8, 1},
      {1, 8, 1},
      {2 * slice - 1, 2, 3},
      {2 * slice, 2, 3},
      {3 * slice + 7, 3, 5},
      {8 * slice + 5, 8, 2},
      // Slices one larger at the front: the left runs hold more than half.
      {8 * slice + 2, 8, 3},
      {8 * slice + 7, 8, 3},
      {5 * slice + 1, 16, 1000},
      {9 * slice, 6, 1},
      {4 * slice, 1, 4},
  };
  for (const Case& c : cases) {
    std::vector<Item> items = shuffled(c.count, c.values);
    std::vector<Item> expected = items;
    std::sort(expected.begin(), expected.end(), before);
    std::vector<Item> scratch(3, Item{7, 7});
    sortonthreads(items, before, c.threads, scratch);
    EXPECT_EQ(items, expected) << c.count << " items, " << c.threads << " threads";

    std::vector<Item> sorted = expected;
    sortonthreads(sorted, before, c.threads, scratch);
    EXPECT_EQ(sorted, expected) << c.count << " sorted items, " << c.threads << " threads";
    std::vector<Item> reversed(expected.rbegin(), expected.rend());
    sortonthreads(reversed, before, c.threads, scratch);
    EXPECT_EQ(reversed, expected) << c.count << " reversed items, " << c.threads << " threads";
  }
}
