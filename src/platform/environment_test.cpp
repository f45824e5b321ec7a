#include "platform/environment.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <thread>

// The processors counted are those the affinity mask allows: a thread held
// to one of them counts one, and given back its mask counts them all again.
TEST(UsableProcessors, AreThoseOfTheAffinityMask) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  const unsigned usable = usableprocessors();
  EXPECT_EQ(usable, static_cast<unsigned>(CPU_COUNT(&all)));
  EXPECT_GE(usable, 1U);
  EXPECT_LE(usable, std::max(1U, std::thread::hardware_concurrency()));
  std::thread held([&] {
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(usableprocessors(), 1U);
    ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(usableprocessors(), usable);
  });
  held.join();
}
