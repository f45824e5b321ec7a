#include "common/text.h"

#include <gtest/gtest.h>

#include <climits>

TEST(ReadInteger, FollowsTheOneReadingRule) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"12", 12},
      {"  \t-7x", -7},
      {"+5", 5},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"- 3", 0},
      {"\x80"
       "5",
       0},
      {"007", 7},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(readinteger(c.text), c.value) << c.text;
}

TEST(TextHelpers, CaseAndWhiteSpace) {
  std::string s = "AbZ\xC4[";
  lowercase(s);
  EXPECT_EQ(s, "abz\xC4[");
  EXPECT_EQ(skipwhite(" \t\r\nx "), "x ");
  EXPECT_EQ(striptrailingwhite(" x \t"), " x");
  EXPECT_FALSE(iswhite('\xA0'));
  // The longer text is the greater, whatever the letters.
  EXPECT_LT(comparenocase("zz", "aaa"), 0);
  EXPECT_EQ(comparenocase("HuB", "hUb"), 0);
  EXPECT_TRUE(startswithnocase("[General] x", "[general]"));
  EXPECT_FALSE(startswithnocase("[gen", "[general]"));
}

TEST(TextHelpers, LowercaseChangesOnlyAToZAtEveryPosition) {
  // Every byte value at every offset of the eight-at-a-time loop.
  for (int offset = 0; offset < 9; ++offset) {
    std::string text(static_cast<std::size_t>(offset), '.');
    for (int c = 0; c < 256; ++c) text += static_cast<char>(c);
    std::string expected = text;
    for (char& c : expected)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    lowercase(text);
    EXPECT_EQ(text, expected) << offset;
  }
}

TEST(EditDistance, CountsTheTypoOfAKey) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t distance;
  } cases[] = {
      {"checkasci", "checkascii", 1},    // a letter left out
      {"checkasciii", "checkascii", 1},  // one too many
      {"chekcascii", "checkascii", 1},   // two letters swapped
      {"checkascjj", "checkascii", 2},   // two replaced
      {"", "abc", 3},
      {"abc", "", 3},
      {"same", "same", 0},
      {"ca", "abc", 3},  // a swap is not taken twice over one letter
      {"numberfield", "numberfields", 1},
      {"keepresults", "checkascii", 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(editdistance(c.a, c.b), c.distance) << c.a << " " << c.b;
    EXPECT_EQ(editdistance(c.b, c.a), c.distance) << c.b << " " << c.a;
  }
}
