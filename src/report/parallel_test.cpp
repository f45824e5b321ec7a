// The work after the last line on threads: every piece of a range once,
// the sort that must leave equal elements where std::sort leaves them, and
// buffers freed on the jobs' threads.
#include "report/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// A key and the place it came from: equal keys told apart by the place.
using Tagged = std::pair<int, std::size_t>;

std::vector<Tagged> tagged(const std::vector<int>& keys) {
  std::vector<Tagged> out;
  out.reserve(keys.size());
  for (std::size_t k = 0; k < keys.size(); ++k) out.emplace_back(keys[k], k);
  return out;
}

// Looks at the key alone. The pair's own comparison would go on to the place and leave no equal
// elements, so the test could no longer see where they end up.
bool keybefore(const Tagged& a, const Tagged& b) { return a.first < b.first; }

struct SortCase {
  const char* name;
  std::size_t size;
  int distinct;  // 0: the shape below alone
  int shape;     // 0 random, 1 rising, 2 falling, 3 rising then falling
};

class SameSort : public ::testing::TestWithParam<SortCase> {};

}  // namespace

TEST_P(SameSort, LeavesEqualKeysWhereStdSortLeavesThem) {
  const SortCase& c = GetParam();
  // Seeded from the case itself, so a failing case gets the same keys on the next run.
  std::mt19937 random(static_cast<std::uint32_t>(c.size) + static_cast<std::uint32_t>(c.shape));
  std::vector<int> keys(c.size);
  for (std::size_t k = 0; k < c.size; ++k) {
    const int at = static_cast<int>(k);
    const int half = static_cast<int>(c.size / 2);
    // Dividing by distinct turns a shape into groups of equal keys: falling by 2 gives 0, 0, -1,
    // -1, -2 and so on, as the division rounds towards zero. The organ pipe of 150000 climbs to
    // 75000 in the middle and falls back to 1 before it is divided by 3.
    int key = c.shape == 1 ? at : c.shape == 2 ? -at : c.shape == 3 ? (at < half ? at : 2 * half - at) : 0;
    if (c.distinct > 0)
      key = c.shape == 0 ? static_cast<int>(random() % static_cast<unsigned>(c.distinct)) : key / c.distinct;
    keys[k] = key;
  }
  std::vector<Tagged> expected = tagged(keys);
  std::sort(expected.begin(), expected.end(), keybefore);
  for (const bool threaded : {false, true}) {
    std::vector<Tagged> sorted = tagged(keys);
    samesort(sorted.begin(), sorted.end(), threaded, keybefore);
    // Compares the places as well as the keys, so two equal keys that changed places fail here.
    EXPECT_EQ(sorted, expected) << (threaded ? "threaded" : "one thread");
  }
}

// 16 elements go straight to the insertion sort, while 17 are partitioned first. Threads start
// only where both sides of a partition have at least 16384 elements, so just the cases of 100000
// and more can reach them.
INSTANTIATE_TEST_SUITE_P(Shapes, SameSort,
                         ::testing::Values(SortCase{"Empty", 0, 0, 0}, SortCase{"One", 1, 0, 0},
                                           SortCase{"Sixteen", 16, 3, 0}, SortCase{"Seventeen", 17, 3, 0},
                                           SortCase{"SmallFewKeys", 1000, 7, 0}, SortCase{"AllEqual", 100000, 1, 0},
                                           SortCase{"LargeFewKeys", 200000, 50, 0},
                                           SortCase{"LargeManyKeys", 200000, 150000, 0},
                                           SortCase{"Rising", 100000, 0, 1}, SortCase{"FallingInPairs", 100000, 2, 2},
                                           SortCase{"OrganPipe", 150000, 3, 3}),
                         [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

TEST(ForPieces, EveryPlaceOnceAndWhatABodyThrowsLeaves) {
  for (const bool threaded : {false, true}) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{100000}}) {
      // Atomic, since the pieces may count from several threads at once.
      std::vector<std::atomic<int>> seen(size);
      // With a grain of 1000, size 5 makes no full piece and runs whole on this thread, size 0
      // never calls the body, and 100000 makes at most 100 pieces.
      forpieces(threaded, size, 1000, [&](std::size_t begin, std::size_t end) {
        EXPECT_LE(end, size);
        for (std::size_t k = begin; k < end; ++k) ++seen[k];
      });
      EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const std::atomic<int>& n) { return n == 1; }));
    }
    EXPECT_THROW(forpieces(threaded, 100000, 1000,
                           [](std::size_t, std::size_t end) {
                             // The last piece ends at 100000 however the range is cut, so at least
                             // one piece throws, also when there is only one.
                             if (end > 50000) throw std::runtime_error("stop");
                           }),
                 std::runtime_error);
  }
}

TEST(Besides, BothRunAndWhatEitherThrowsLeaves) {
  for (const bool threaded : {false, true}) {
    int first = 0;
    int second = 0;
    besides(
        threaded, [&] { first = 1; }, [&] { second = 2; });
    // The sum is 3 only if both have run by the time besides returns; each writes a variable of
    // its own, so they do not race.
    EXPECT_EQ(first + second, 3);
    EXPECT_THROW(besides(
                     threaded, [] {}, [] { throw std::runtime_error("stop"); }),
                 std::runtime_error);
  }
}

TEST(Disposal, FreesWhatItIsGivenAndLeavesItEmpty) {
  for (const bool threaded : {false, true}) {
    Disposal disposal(threaded);
    std::vector<std::uint64_t> numbers(std::size_t{3} << 20, 7);  // 24 MiB: pieces for several threads
    std::string text(std::size_t{5} << 20, 'x');
    std::vector<int> none;
    disposal.give(std::move(numbers));
    disposal.give(std::move(text));
    // A vector without a buffer has no pages to give back, so no task is started for it.
    disposal.give(std::move(none));
    EXPECT_EQ(numbers.capacity(), 0u);  // NOLINT(bugprone-use-after-move): left empty, as said
    EXPECT_TRUE(text.empty());          // NOLINT(bugprone-use-after-move)
    disposal.wait();
    // The second wait finds nothing running and must return at once.
    disposal.wait();
    // Given again after a wait, and waited for by the destructor, also
    // aside.
    disposal.give(std::vector<char>(std::size_t{2} << 20, 'y'));
    std::vector<int> aside(std::size_t{1} << 20, 3);
    // Threaded, this is freed on a thread of its own, which the destructor at the end of the
    // loop's body waits for; otherwise it is freed within the call.
    disposal.giveaside(std::move(aside));
    EXPECT_EQ(aside.capacity(), 0u);  // NOLINT(bugprone-use-after-move)
  }
}

TEST(ForPageTables, EveryByteOnceAndNoTableInTwoPieces) {
  constexpr std::uintptr_t table = std::uintptr_t{1} << 21;
  // Room for the furthest case: 3 MiB in, plus 16 MiB and 7 bytes.
  std::vector<unsigned char> buffer(std::size_t{20} << 20);
  for (const std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{3} << 20}) {
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{100}, std::size_t{5} << 20, (std::size_t{16} << 20) + 7}) {
      std::vector<std::atomic<int>> seen(size);
      // 20 MiB fill ten tables, but a buffer that starts inside a table touches an eleventh.
      std::vector<std::atomic<int>> tables(buffer.size() / table + 2);
      unsigned char* const data = buffer.data() + from;
      const auto base = reinterpret_cast<std::uintptr_t>(buffer.data()) & ~(table - 1);
      forpagetables(data, size, [&](unsigned char* at, std::size_t bytes) {
        // Size 0 at an address inside a table still yields one table to look at, whose piece is
        // empty and must not reach the body.
        ASSERT_GT(bytes, 0u);
        for (std::size_t k = 0; k < bytes; ++k) ++seen[static_cast<std::size_t>(at - data) + k];
        const auto first = (reinterpret_cast<std::uintptr_t>(at) - base) / table;
        // The table of the last byte, hence the 1 taken off: a piece that ends right at a boundary
        // does not touch the next table.
        const auto last = (reinterpret_cast<std::uintptr_t>(at) + bytes - 1 - base) / table;
        for (auto t = first; t <= last; ++t) ++tables[t];
      });
      EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const std::atomic<int>& n) { return n == 1; }))
          << from << " " << size;
      // At most 1, not exactly 1, as the smaller sizes leave tables untouched. One piece may cover
      // several tables, but no table may be shared by two.
      EXPECT_TRUE(std::all_of(tables.begin(), tables.end(), [](const std::atomic<int>& n) { return n <= 1; }))
          << from << " " << size;
    }
  }
}

TEST(FreeInPieces, LeavesTheVectorEmpty) {
  for (const bool threaded : {false, true}) {
    std::vector<std::uint64_t> keys(std::size_t{2} << 20, 9);
    freeinpieces(threaded, keys);
    EXPECT_EQ(keys.capacity(), 0u);
    // Freed again while empty: zero bytes make zero tables, so nothing is discarded.
    freeinpieces(threaded, keys);
    EXPECT_TRUE(keys.empty());
  }
}
