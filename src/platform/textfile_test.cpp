#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/workfiles.h"

namespace {
std::vector<std::string> readall(TextReader& r) {
  std::vector<std::string> lines;
  std::string line;
  while (r.readline(line)) lines.push_back(line);
  return lines;
}
}  // namespace

TEST(TextReader, LineEndsAndCtrlZ) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"a\r\n\r\n\x1a"
       "after\r\n",
       {"a", ""}},
      {"a\rb\n", {"a\rb"}},
      {"", {}},
      {"\x1a", {}},
      {"x\x1a", {"x"}},
      {"\n", {""}},
  };
  TestFiles t;
  for (const Case& c : cases) {
    TextReader r;
    ASSERT_TRUE(r.open(t.writefile("f", c.text)));
    EXPECT_EQ(readall(r), c.lines) << c.text;
  }
}

TEST(TextReader, LongLinesAndPositions) {
  TestFiles t;
  const std::string big(300000, 'x');
  TextReader r;
  ASSERT_TRUE(r.open(t.writefile("f", "first\r\n" + big + "\r\nlast")));
  std::string line;
  ASSERT_TRUE(r.readline(line));
  const std::int64_t second = r.tell();
  EXPECT_EQ(second, 7);
  ASSERT_TRUE(r.readline(line));
  EXPECT_EQ(line, big);
  EXPECT_TRUE(r.lastlinehadend());
  ASSERT_TRUE(r.readline(line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(r.lastlinehadend());
  EXPECT_FALSE(r.readline(line));
  // Back to a line far behind, and to one within the buffer.
  r.seek(second);
  ASSERT_TRUE(r.readline(line));
  EXPECT_EQ(line.size(), big.size());
  const std::int64_t third = r.tell();
  ASSERT_TRUE(r.readline(line));
  r.seek(third);
  ASSERT_TRUE(r.readline(line));
  EXPECT_EQ(line, "last");
  r.rewind();
  ASSERT_TRUE(r.readline(line));
  EXPECT_EQ(line, "first");
}

// The configuration check names lines by number: the count follows every
// line end, the last line without one, rewind and a seek that says how
// many lines stand before its offset; the end of the text counts nothing.
TEST(TextReader, CountsTheLinesRead) {
  TestFiles t;
  TextReader r;
  ASSERT_TRUE(r.open(t.writefile("f",
                                 "one\r\n\ntwo\nlast\x1a"
                                 "after\n")));
  EXPECT_EQ(r.linenumber(), 0);
  std::string line;
  std::vector<std::int64_t> numbers;
  std::int64_t third = 0;
  while (r.readline(line)) {
    numbers.push_back(r.linenumber());
    if (line == "") third = r.tell();
  }
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_FALSE(r.readline(line));
  EXPECT_EQ(r.linenumber(), 4);
  r.seek(third, 2);
  ASSERT_TRUE(r.readline(line));
  EXPECT_EQ(line, "two");
  EXPECT_EQ(r.linenumber(), 3);
  r.rewind();
  EXPECT_EQ(r.linenumber(), 0);
  ASSERT_TRUE(r.readline(line));
  EXPECT_EQ(r.linenumber(), 1);
  ASSERT_TRUE(r.open(t.writefile("g", "x\n")));
  EXPECT_EQ(r.linenumber(), 0);
}

TEST(TextReader, DirectoriesAndMissingFilesDoNotOpen) {
  TestFiles t;
  TextReader r;
  EXPECT_FALSE(r.open(t.dir()));
  EXPECT_FALSE(r.open(t.dir() + "missing"));
}
