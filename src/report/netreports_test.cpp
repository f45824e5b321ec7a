// The report's items split by net: names, range words and runs.
#include "report/netreports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SplitByNet, OnePartPerNetInReportOrder) {
  const auto at = [](std::int32_t zone, std::int32_t region, std::int32_t host, std::int32_t hub) {
    ReportItem item;
    item.position = EntryPosition{Level::none, Keyword::node, zone, region, host, hub, host, 1};
    return item;
  };
  // In report order: zone level, region level, hosts with their hubs; a
  // host number standing twice in zone 2 (regions 24 and 25), zone 0 for
  // entries before any Zone line.
  const std::vector<ReportItem> items = {
      at(0, 0, 0, 0),    at(0, 0, 240, 0),  at(2, 0, 0, 0),      at(2, 0, 0, 0),
      at(2, 24, 0, 0),   at(2, 24, 240, 0), at(2, 24, 240, 100), at(2, 24, 240, 200),
      at(2, 24, 241, 0), at(2, 25, 240, 0), at(3, 30, 300, 0),
  };
  const std::vector<NetPart> parts = splitbynet(items);
  struct Expected {
    std::string name;
    std::string range;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
  };
  const std::vector<Expected> expected = {
      {"0.txt", "Zone 0: ", {{0, 1}}},
      {"0-240.txt", "Zone 0, Host 240: ", {{1, 2}}},
      {"2.txt", "Zone 2: ", {{2, 4}}},
      {"2-24.txt", "Zone 2, Region 24: ", {{4, 5}}},
      {"2-240.txt", "Zone 2, Host 240: ", {{5, 8}, {9, 10}}},
      {"2-241.txt", "Zone 2, Host 241: ", {{8, 9}}},
      {"3-300.txt", "Zone 3, Host 300: ", {{10, 11}}},
  };
  ASSERT_EQ(parts.size(), expected.size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i].name, expected[i].name);
    EXPECT_EQ(parts[i].range, expected[i].range);
    EXPECT_EQ(parts[i].runs, expected[i].runs) << parts[i].name;
    total += parts[i].count;
  }
  EXPECT_EQ(total, items.size());
  EXPECT_TRUE(splitbynet({}).empty());
}
