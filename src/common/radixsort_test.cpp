/*
 * Holds radixsort to the result of std::stable_sort on two-word keys. Each table row fills a
 * vector through add, which numbers the items as they come, and both sorts then start from equal
 * copies. Since the number takes part in the comparison of items, a sort that orders the keys
 * rightly but swaps two equal ones still fails.
 */
#include "common/radixsort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Two words of key and the item's place before the sort, which shows
// whether equal keys kept their order.
struct Item {
  std::uint64_t high;
  std::uint64_t low;
  std::size_t place;
};

bool operator==(const Item& a, const Item& b) { return a.high == b.high && a.low == b.low && a.place == b.place; }

// The keys a table row makes, n of them.
using Make = std::function<void(std::mt19937_64&, std::size_t, std::vector<Item>&)>;

// place is the size before the push, so items must start empty for the numbers to run from 0.
void add(std::vector<Item>& items, std::uint64_t high, std::uint64_t low) {
  items.push_back(Item{high, low, items.size()});
}

}  // namespace

TEST(RadixSort, OrdersAsTheStableSortDoes) {
  struct Case {
    std::string name;
    Make make;
  };
  const std::vector<Case> cases{
      {"random",
       [](std::mt19937_64& r, std::size_t n, std::vector<Item>& v) {
         for (std::size_t i = 0; i < n; ++i) add(v, r(), r());
       }},
      {"all equal",
       [](std::mt19937_64&, std::size_t n, std::vector<Item>& v) {
         // Each byte's count equals n, so radixsort passes over every digit and never fills its
         // buffer.
         for (std::size_t i = 0; i < n; ++i) add(v, 0x8000000180000002u, 7);
       }},
      {"already sorted",
       [](std::mt19937_64&, std::size_t n, std::vector<Item>& v) {
         for (std::size_t i = 0; i < n; ++i) add(v, i / 3, i * 0x0101010101010101u);
       }},
      {"reversed",
       [](std::mt19937_64&, std::size_t n, std::vector<Item>& v) {
         // i is tested before it is lowered, so the unsigned count stops after 0 and n = 0 adds
         // nothing.
         for (std::size_t i = n; i-- > 0;) add(v, ~std::uint64_t{i / 5}, i << 56);
       }},
      {"few distinct",
       [](std::mt19937_64& r, std::size_t n, std::vector<Item>& v) {
         // At most six distinct keys, so the larger sizes are mostly ties.
         for (std::size_t i = 0; i < n; ++i) add(v, (r() % 3) << 40, (r() % 2) * 0xFF00000000000000u);
       }},
      {"one byte differs",
       [](std::mt19937_64& r, std::size_t n, std::vector<Item>& v) {
         // At most one pass moves the items, which leaves the result in the buffer: this covers
         // the final swap back into items.
         for (std::size_t i = 0; i < n; ++i) add(v, 0xFFFFFFFFFFFFFFFFu, 0x1234000000005678u | ((r() & 0xFF) << 24));
       }},
      {"extremes",
       [](std::mt19937_64& r, std::size_t n, std::vector<Item>& v) {
         // A word of all ones must sort after 0, as it would not if words were compared as signed.
         for (std::size_t i = 0; i < n; ++i)
           add(v, (r() & 1) != 0 ? 0 : ~std::uint64_t{0}, (r() & 1) != 0 ? 0 : ~std::uint64_t{0});
       }},
  };
  // The fixed seed gives a failing case the same keys on the next run.
  std::mt19937_64 random(52);
  for (const Case& c : cases)
    for (const std::size_t n : {0, 1, 2, 3, 100, 5000}) {
      std::vector<Item> items;
      c.make(random, n, items);
      // radixsort works in place, so the second check needs the unsorted order kept.
      const std::vector<Item> original = items;
      std::vector<Item> expected = items;
      std::stable_sort(expected.begin(), expected.end(),
                       [](const Item& a, const Item& b) { return std::tie(a.high, a.low) < std::tie(b.high, b.low); });
      radixsort(items, 2, [](const Item& item, std::size_t w) { return w == 0 ? item.high : item.low; });
      EXPECT_EQ(items, expected) << c.name << ", " << n << " keys";
      // By the high word alone: the low words keep their order.
      items = original;
      std::vector<Item> byhigh = items;
      std::stable_sort(byhigh.begin(), byhigh.end(), [](const Item& a, const Item& b) { return a.high < b.high; });
      radixsort(items, 1, [](const Item& item, std::size_t) { return item.high; });
      EXPECT_EQ(items, byhigh) << c.name << ", " << n << " keys, high word";
    }
}
