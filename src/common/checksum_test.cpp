#include "common/checksum.h"

#include <gtest/gtest.h>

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
}

TEST(Checksum, CarriesOnAcrossPieces) {
  EXPECT_EQ(fnv1a64(fnv1a64(fnvoffset, "foo"), "bar"), fnv1a64(fnvoffset, "foobar"));
}
