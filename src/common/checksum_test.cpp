#include "common/checksum.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

TEST(Checksum, KnownValuesOfFnv1a64) {
  struct Case {
    std::string bytes;
    std::uint64_t sum;
  } cases[] = {
      {"", 0xcbf29ce484222325u},
      {"a", 0xaf63dc4c8601ec8cu},
      {"foobar", 0x85944171f73967e8u},
      // Bytes above 127 count as unsigned.
      {"\xff", 0xaf64724c8602eb6eu},
  };
  for (const Case& c : cases) EXPECT_EQ(fnv1a64(fnvoffset, c.bytes), c.sum) << c.bytes;
  EXPECT_EQ(fnv1a64(fnv1a64(fnvoffset, "foo"), "bar"), fnv1a64(fnvoffset, "foobar"));
}

namespace {

// The four lanes as their definition says, one byte at a time.
std::uint64_t lanesbydefinition(const std::string& bytes) {
  std::string lanes[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) lanes[i % 4] += bytes[i];
  std::string values;
  const auto put = [&](std::uint64_t v) {
    for (int i = 0; i < 8; ++i) values += static_cast<char>(v >> (8 * i));
  };
  for (const std::string& lane : lanes) put(fnv1a64(fnvoffset, lane));
  put(bytes.size());
  return fnv1a64(fnvoffset, values);
}

}  // namespace

TEST(Checksum, FourLanesAsDefinedWhateverThePieces) {
  std::mt19937 random(4);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(random() % 70, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    Checksum whole;
    whole.add(bytes);
    EXPECT_EQ(whole.sum(), lanesbydefinition(bytes)) << round;
    // The same bytes in random pieces.
    Checksum pieces;
    for (std::size_t at = 0; at < bytes.size();) {
      // Pieces are 0 to 8 bytes long, so empty adds occur too, and a piece can start in the middle
      // of a group of four.
      const std::size_t size = std::min<std::size_t>(random() % 9, bytes.size() - at);
      pieces.add(std::string_view(bytes).substr(at, size));
      at += size;
    }
    EXPECT_EQ(pieces.sum(), whole.sum()) << round;
  }
  // A zero byte more is another input.
  Checksum a, b;
  a.add("abcd");
  // The length 5 is given because a plain C string would end at the zero byte and equal the other
  // input.
  b.add(std::string("abcd\0", 5));
  EXPECT_NE(a.sum(), b.sum());
}

TEST(Checksum, LongPiecesStartedInEveryLane) {
  // Pieces long enough for the steps of eight and four bytes, each started
  // after 0 to 3 bytes, so that every lane comes first in them.
  std::mt19937 random(9);
  std::string bytes(400, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  for (std::size_t lead = 0; lead < 4; ++lead) {
    for (std::size_t size = 0; size <= 40; ++size) {
      const std::string_view input = std::string_view(bytes).substr(0, lead + 3 * size);
      Checksum pieces;
      pieces.add(input.substr(0, lead));
      for (std::size_t at = lead; at < input.size(); at += size) pieces.add(input.substr(at, size));
      EXPECT_EQ(pieces.sum(), lanesbydefinition(std::string(input))) << lead << " " << size;
    }
  }
}
