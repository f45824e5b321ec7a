#include "platform/textfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <thread>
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

TEST(TextReader, DirectoriesAndMissingFilesDoNotOpen) {
  TestFiles t;
  TextReader r;
  EXPECT_FALSE(r.open(t.dir()));
  EXPECT_FALSE(r.open(t.dir() + "missing"));
}

TEST(TextReader, TellsHowEachLineAndTheTextEnded) {
  struct Case {
    std::string text;
    std::vector<LineEnd> ends;
    bool ctrlz;
    std::int64_t after;
  } cases[] = {
      {"a\r\nb\nc", {LineEnd::crlf, LineEnd::lf, LineEnd::none}, false, 0},
      {"a\r\n\x1a", {LineEnd::crlf}, true, 0},
      {"a\r\n\x1a\r\n", {LineEnd::crlf}, true, 2},
      {"a\x1a\x1a", {LineEnd::none}, true, 1},
      {"\r\n\n", {LineEnd::crlf, LineEnd::lf}, false, 0},
      {"a\r\rb\r\n", {LineEnd::crlf}, false, 0},
      {"", {}, false, 0},
      {"\x1a", {}, true, 0},
      // More after the Ctrl-Z than one buffer holds.
      {"a\n\x1a" + std::string(200000, 'x'), {LineEnd::lf}, true, 200000},
  };
  TestFiles t;
  for (const Case& c : cases) {
    TextReader r;
    ASSERT_TRUE(r.open(t.writefile("f", c.text)));
    std::vector<LineEnd> ends;
    std::string line;
    while (r.readline(line)) {
      ends.push_back(r.lastlineend());
      EXPECT_EQ(r.lastlinehadend(), r.lastlineend() != LineEnd::none);
    }
    EXPECT_EQ(ends, c.ends) << c.text.substr(0, 20);
    EXPECT_EQ(r.endedatctrlz(), c.ctrlz) << c.text.substr(0, 20);
    EXPECT_EQ(r.bytesafterctrlz(), c.after) << c.text.substr(0, 20);
    EXPECT_EQ(r.bytesafterctrlz(), c.after) << "counted once";
  }
}

TEST(TextReader, ACtrlZBeyondTheFirstBufferIsFound) {
  TestFiles t;
  const std::string big(100000, 'y');
  TextReader r;
  ASSERT_TRUE(r.open(t.writefile("f", big + "\r\n" + big + "\x1a" + "tail")));
  std::string line;
  ASSERT_TRUE(r.readline(line));
  EXPECT_EQ(r.lastlineend(), LineEnd::crlf);
  ASSERT_TRUE(r.readline(line));
  EXPECT_EQ(line, big);
  EXPECT_EQ(r.lastlineend(), LineEnd::none);
  EXPECT_FALSE(r.readline(line));
  EXPECT_TRUE(r.endedatctrlz());
  EXPECT_EQ(r.bytesafterctrlz(), 4);
  // Going back reads the text again as it was.
  r.rewind();
  ASSERT_TRUE(r.readline(line));
  EXPECT_EQ(line, big);
}

TEST(TextReader, WhatFollowsTheCtrlZInAPipeIsCountedToItsEnd) {
  TestFiles t;
  const std::string fifo = t.dir() + "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string text = "a\r\n\x1a" + std::string(150000, 'z');
  std::thread writer([&] {
    std::FILE* out = std::fopen(fifo.c_str(), "wb");
    if (out == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  });
  TextReader r;
  const bool opened = r.open(fifo);
  std::string line;
  std::vector<std::string> lines;
  while (opened && r.readline(line)) lines.push_back(line);
  const std::int64_t after = opened ? r.bytesafterctrlz() : -1;
  r.close();
  writer.join();
  ASSERT_TRUE(opened);
  EXPECT_EQ(lines, std::vector<std::string>{"a"});
  EXPECT_TRUE(r.endedatctrlz());
  EXPECT_EQ(after, 150000);
}
