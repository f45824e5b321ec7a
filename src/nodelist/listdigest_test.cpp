#include "nodelist/listdigest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ListDigest digestof(const std::vector<std::string>& lines) {
  ListDigest digest;
  for (const std::string& line : lines) addentryline(digest, line);
  return digest;
}

}  // namespace

TEST(ListDigest, CountsTheLinesAndTellsListsApart) {
  const std::vector<std::string> list = {",1,A,L,S,1-1-1,300,CM", ",2,B,L,S,1-1-1,300,CM"};
  const ListDigest digest = digestof(list);
  EXPECT_EQ(digest.entries, 2);
  EXPECT_EQ(digest.lines.sum(), digestof(list).lines.sum());
  EXPECT_NE(digestof({}).lines.sum(), digest.lines.sum());
  // Each of these differs from the list above in one way only.
  const std::vector<std::vector<std::string>> others = {
      {",2,B,L,S,1-1-1,300,CM", ",1,A,L,S,1-1-1,300,CM"},      // order
      {",1,A,L,S,1-1-1,300,CM,", "2,B,L,S,1-1-1,300,CM"},      // where a line ends
      {",1,A,L,S,1-1-1,300,CM", ",2,B,L,S,1-1-1,300,CM", ""},  // one more, empty
      {",1,A,L,S,1-1-1,300,CM", ",2,b,L,S,1-1-1,300,CM"},      // case
  };
  for (const auto& other : others) EXPECT_NE(digestof(other).lines.sum(), digest.lines.sum()) << other.back();
}
