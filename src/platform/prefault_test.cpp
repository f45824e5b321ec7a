// Pages taken ahead keep what the buffer holds, whatever its alignment;
// pages given back touch nothing outside the pages that lie whole in the
// range.
#include "platform/prefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(Prefault, KeepsWhatTheBufferHolds) {
  const std::size_t page = memorypagesize();
  EXPECT_GE(page, std::size_t{4096});
  std::vector<char> buffer(64 * page + 3, 'x');
  for (const std::size_t from : {std::size_t{0}, std::size_t{1}, page - 1}) {
    prefault(buffer.data() + from, buffer.size() - from);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == 'x'; })) << from;
  }
  prefault(buffer.data(), 0);
  std::vector<int> fresh;
  fresh.reserve(100000);
  prefault(fresh.data(), fresh.capacity() * sizeof(int));
  fresh.resize(100000);
  EXPECT_TRUE(std::all_of(fresh.begin(), fresh.end(), [](int n) { return n == 0; }));
}

TEST(DiscardPages, TouchesNothingOutsideTheWholePages) {
  const std::size_t page = memorypagesize();
  for (const std::size_t from : {std::size_t{0}, std::size_t{1}, page - 1}) {
    for (const std::size_t size : {std::size_t{0}, page - 2, 5 * page + 7}) {
      std::vector<char> buffer(16 * page, 'x');
      char* const begin = buffer.data() + from;
      discardpages(begin, size);
      // Inside: either as it was or zeros (discarded); outside: as it was.
      for (std::size_t k = 0; k < buffer.size(); ++k) {
        const bool inside = buffer.data() + k >= begin && buffer.data() + k < begin + size;
        if (inside)
          ASSERT_TRUE(buffer[k] == 'x' || buffer[k] == 0) << from << " " << size << " " << k;
        else
          ASSERT_EQ(buffer[k], 'x') << from << " " << size << " " << k;
      }
    }
  }
}
