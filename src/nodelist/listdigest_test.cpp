/*
 * Checks the digest of a list's entry lines against lists that differ in one detail, and against a
 * hash put together the long way. digestof feeds whole lines through addentryline, while the
 * second test also feeds ready hashes through addhash; both routes must reach the same sum. Sums
 * are compared with one another, so no fixed digest value is written down here.
 */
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

TEST(ListDigest, IsTheHashOfTheLinesHashesHoweverMany) {
  // Past the batch in which the hashes are collected, and hashed apart.
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i) lines.push_back("," + std::to_string(i) + ",N,L,S,1-1-1,300,CM");
  // No hash and a single one are the small cases; 63, 64 and 65 step across a multiple of 64, and
  // 300 goes well past it.
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65}, lines.size()}) {
    const std::vector<std::string> part(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
    std::string hashes;
    HashSequence apart;
    for (const std::string& line : part) {
      const std::uint64_t h = xxh3(line);
      // Lowest byte first, whatever the machine's own order: a hash of 0x0102 gives the bytes 02
      // 01 and then six zeros.
      for (int b = 0; b < 8; ++b) hashes += static_cast<char>((h >> (8 * b)) & 0xff);
      apart.addhash(h);
    }
    EXPECT_EQ(digestof(part).lines.sum(), xxh3(hashes)) << count;
    EXPECT_EQ(apart.sum(), xxh3(hashes)) << count;
  }
}
