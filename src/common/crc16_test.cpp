#include "common/crc16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The rule itself, bit by bit: shift each byte in from the top.
std::uint16_t bitwise(std::string_view bytes, unsigned crc = 0) {
  for (const char c : bytes) {
    crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 8;
    for (int bit = 0; bit < 8; ++bit) crc = ((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1) & 0xffff;
  }
  return static_cast<std::uint16_t>(crc);
}

}  // namespace

TEST(Crc16, CheckValueAndEmptyText) {
  EXPECT_EQ(crc16(0, "123456789"), 0x31C3);
  EXPECT_EQ(crc16(0, ""), 0);
  EXPECT_EQ(crc16(0x1234, ""), 0x1234);
}

TEST(Crc16, AgreesWithTheRuleForEveryLengthAndSplit) {
  // Every byte value, lengths around the eight-byte steps, and the text fed
  // in two pieces at every place.
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>((i * 37 + 11) & 0xff);
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string_view part = std::string_view(text).substr(0, length);
    const std::uint16_t expected = bitwise(part);
    EXPECT_EQ(crc16(0, part), expected) << length;
    for (std::size_t cut = 0; cut <= length; ++cut)
      EXPECT_EQ(crc16(crc16(0, part.substr(0, cut)), part.substr(cut)), expected) << length << " " << cut;
  }
  EXPECT_EQ(crc16(0, text), bitwise(text));
}

// Texts of whole sixteen-byte blocks and more are summed another way than
// shorter ones: every length up to 300 from several CRCs so far, each
// byte value among them, and a text that does not start at a block's
// boundary in memory.
TEST(Crc16, AgreesWithTheRuleForLongTextsFromAnyCrc) {
  std::string text;
  for (int i = 0; i < 301; ++i) text += static_cast<char>((i * 91 + 200) & 0xff);
  for (const unsigned start : {0x0000u, 0x0001u, 0x8000u, 0x1234u, 0xffffu}) {
    for (std::size_t length = 0; length <= 300; ++length) {
      const std::string_view part = std::string_view(text).substr(1, length);
      EXPECT_EQ(crc16(static_cast<std::uint16_t>(start), part), bitwise(part, start)) << start << " " << length;
    }
  }
}

namespace {

// Two pieces summed apart and joined give the CRC of the whole, whatever
// the cut, the first's CRC and the second's size (zero, one byte, long).
TEST(Crc16, PiecesSummedApartJoinInOrder) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += static_cast<char>((i * 37 + i / 7) & 0xff);
  for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{15}, std::size_t{16},
                                std::size_t{17}, std::size_t{1000}, std::size_t{4999}, std::size_t{5000}}) {
    const std::string_view whole(text);
    const std::uint16_t first = crc16(0, whole.substr(0, cut));
    const std::uint16_t second = crc16(0, whole.substr(cut));
    EXPECT_EQ(crc16combine(first, second, static_cast<std::int64_t>(whole.size() - cut)), crc16(0, whole)) << cut;
  }
  EXPECT_EQ(crc16combine(0x1234, 0, 0), 0x1234);
  EXPECT_EQ(crc16combine(0, crc16(0, "123456789"), 9), 0x31C3);
}

}  // namespace
