#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/workfiles.h"

namespace {
std::vector<std::string> readall(TextReader& r) {
  std::vector<std::string> lines;
  std::string line;
  while (r.readline(line)) lines.push_back(line);
  return lines;
}

// A text given a few bytes at a time, failing after failat bytes if set.
class ChunkedSource : public ByteSource {
 public:
  ChunkedSource(std::string text, std::size_t chunk, std::size_t failat = std::string::npos)
      : text_(std::move(text)), chunk_(chunk), failat_(failat) {}
  std::ptrdiff_t read(char* data, std::size_t size) override {
    if (given_ == failat_) {
      failure_ = "Broken.";
      return -1;
    }
    std::size_t n = std::min({size, chunk_, text_.size() - given_});
    if (failat_ != std::string::npos) n = std::min(n, failat_ - given_);
    std::copy_n(text_.data() + given_, n, data);
    given_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  std::string failure() const override { return failure_; }
  std::size_t given() const { return given_; }

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t failat_;
  std::size_t given_ = 0;
  std::string failure_;
};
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
    // A source that cannot seek, in pieces of any size, reads the same.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{1000}}) {
      r.open(std::make_unique<ChunkedSource>(c.text, chunk));
      EXPECT_TRUE(r.isopen());
      EXPECT_EQ(readall(r), c.lines) << c.text << " in pieces of " << chunk;
      EXPECT_EQ(r.failure(), "");
    }
  }
}

TEST(TextReader, LastLineIsTheLineAsRead) {
  TestFiles t;
  const std::string big(200000, 'y');
  const std::string text = "First,Line\r\n" + big + "\nlast";
  TextReader file;
  ASSERT_TRUE(file.open(t.writefile("f", text)));
  TextReader source;
  source.open(std::make_unique<ChunkedSource>(text, 4096));
  for (TextReader* r : {&file, &source}) {
    std::string line;
    for (const std::string& expected : {std::string("First,Line"), big, std::string("last")}) {
      ASSERT_TRUE(r->readline(line));
      line.assign("changed by the caller");
      EXPECT_EQ(r->lastline(), expected);
    }
    EXPECT_FALSE(r->readline(line));
  }
}

TEST(TextReader, SourceThatFailsEndsBeforeTheBrokenLine) {
  const std::string text = "one\r\ntwo\r\nthree\r\n\x1a" + std::string(100000, 'z');
  TextReader r;
  r.open(std::make_unique<ChunkedSource>(text, 3, 12));  // within "three"
  EXPECT_EQ(readall(r), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(r.failure(), "Broken.");
  // What follows a Ctrl-Z is read on to the end, unseen, for the source's
  // checks there.
  auto whole = std::make_unique<ChunkedSource>(text, 7);
  const ChunkedSource& seen = *whole;
  r.open(std::move(whole));
  EXPECT_EQ(readall(r), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_LT(seen.given(), text.size());
  EXPECT_EQ(r.readtoend(), "");
  EXPECT_EQ(seen.given(), text.size());
  auto failing = std::make_unique<ChunkedSource>(text, 7, 5000);
  r.open(std::move(failing));
  EXPECT_EQ(readall(r).size(), 3u);
  EXPECT_EQ(r.readtoend(), "Broken.");
  // A file has nothing more to tell.
  TestFiles t;
  ASSERT_TRUE(r.open(t.writefile("f", text)));
  EXPECT_EQ(readall(r).size(), 3u);
  EXPECT_EQ(r.readtoend(), "");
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
