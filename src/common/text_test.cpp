#include "common/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

// In "- 3" the blank after the sign ends the reading before any digit. The byte 0x80 is not white
// space, so the 5 behind it is never reached.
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

// Beyond 32 bits nothing, at the bounds the bound, never a clamp.
TEST(TextHelpers, ExactIntegerIsNeverClamped) {
  const struct {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"+0002147483647x", INT_MAX},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967299", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {" 12abc", 12},
      {"abc", 0},
      {"-7", -7},
  };
  for (const auto& c : cases) EXPECT_EQ(readexactinteger(c.text), c.value) << c.text;
}

TEST(TextHelpers, CaseAndWhiteSpace) {
  // 0xC4 has the low seven bits of 'D', and '[' comes right after 'Z'; neither may change.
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
  // Every byte value at every offset of the sixteen- and eight-at-a-time loops.
  for (int offset = 0; offset < 17; ++offset) {
    std::string text(static_cast<std::size_t>(offset), '.');
    for (int c = 0; c < 256; ++c) text += static_cast<char>(c);
    std::string expected = text;
    for (char& c : expected)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    lowercase(text);
    EXPECT_EQ(text, expected) << offset;
  }
}

TEST(Latin1ToUtf8, EveryByteBecomesTheCharacterOfItsNumber) {
  EXPECT_EQ(latin1toutf8(""), "");
  EXPECT_EQ(latin1toutf8("M\xFCller, K\xF6ln\t\x7F"), "M\xC3\xBCller, K\xC3\xB6ln\t\x7F");
  // Both lengths are given because the texts start with a zero byte.
  EXPECT_EQ(latin1toutf8(std::string("\0\x80\xBF\xC0\xFF", 5)), std::string("\0\xC2\x80\xC2\xBF\xC3\x80\xC3\xBF", 9));
  // Every byte: one or two bytes of UTF-8 that decode to its number.
  for (int b = 0; b < 256; ++b) {
    const std::string utf8 = latin1toutf8(std::string(1, static_cast<char>(b)));
    const auto u = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    // Undoes the encoding: five bits from the first byte, six from the second.
    const int decoded = utf8.size() == 1 ? u(0) : ((u(0) & 0x1F) << 6) | (u(1) & 0x3F);
    EXPECT_EQ(utf8.size(), b < 128 ? 1u : 2u) << b;
    EXPECT_EQ(decoded, b);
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
    // The distance must be the same both ways, since an insertion one way is a deletion the other.
    EXPECT_EQ(editdistance(c.b, c.a), c.distance) << c.b << " " << c.a;
  }
}

// What the console shows of a text from input: no byte that steers a
// terminal, cut with a mark, and the same when shown again.
TEST(TextHelpers, ShowableTextCannotSteerTheTerminal) {
  const struct {
    std::string text;
    std::size_t most;
    std::string shown;
  } cases[] = {
      {"plain text", shownmax, "plain text"},
      {"tab\tshown", shownmax, "tab?shown"},
      {"\x1b]0;title\x07\x1b[31m", shownmax, "?]0;title??[31m"},
      {std::string("\x00\x1f\x7f\x80\x9b\x9f\xa0\xff", 8), shownmax, "??????\xa0\xff"},
      {std::string(200, 'x'), shownmax, std::string(200, 'x')},
      {std::string(201, 'x'), shownmax, std::string(200, 'x') + " ..."},
      {"abcdef", 3, "abc ..."},
      {"abc\ndef", std::string::npos, "abc?def"},
  };
  for (const auto& c : cases) {
    const std::string shown = showabletext(c.text, c.most);
    EXPECT_EQ(shown, c.shown) << c.text;
    EXPECT_EQ(showabletext(shown, c.most), shown) << c.text;
  }
}
