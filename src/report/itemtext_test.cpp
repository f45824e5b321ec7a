#include "report/itemtext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Texts kept across many pieces, one larger than a piece among them, all
// read back as given, however many came after them.
TEST(ItemTextArena, KeptTextsStayWhereTheyAre) {
  ItemTextArena arena;
  std::vector<std::string> given;
  std::vector<ItemText> kept;
  for (int i = 0; i < 20000; ++i) {
    given.push_back(i == 5000 ? std::string(100000, 'x') : "Finding " + std::to_string(i));
    kept.push_back(arena.keep(given.back()));
  }
  kept.push_back(arena.keep(""));
  for (std::size_t i = 0; i < given.size(); ++i) ASSERT_EQ(kept[i].view(), given[i]) << i;
  EXPECT_TRUE(kept.back().empty());
  EXPECT_EQ(sizeof(ItemText), 12u);
}
