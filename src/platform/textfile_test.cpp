#include "platform/textfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testsupport/workfiles.h"

namespace {
// Stops at the first false from readline, which a failing source gives as well as a finished text;
// a caller that must tell them apart asks failure() afterwards.
std::vector<std::string> readall(TextReader& r) {
  std::vector<std::string> lines;
  std::string line;
  while (r.readline(line)) lines.push_back(line);
  return lines;
}

// A text given a few bytes at a time, failing after failat bytes if set.
class ChunkedSource : public ByteSource {
 public:
  // The default failat of npos is never reached, so such a source ends normally.
  ChunkedSource(std::string text, std::size_t chunk, std::size_t failat = std::string::npos)
      : text_(std::move(text)), chunk_(chunk), failat_(failat) {}
  std::ptrdiff_t read(char* data, std::size_t size) override {
    // An exact comparison is enough, because the cap on n below makes given_ stop at failat_ and
    // never step over it.
    if (given_ == failat_) {
      failure_ = "Broken.";
      return -1;
    }
    // At the end of the text the last term is 0, so read returns 0, which the reader takes as the
    // end.
    std::size_t n = std::min({size, chunk_, text_.size() - given_});
    if (failat_ != std::string::npos) n = std::min(n, failat_ - given_);
    std::copy_n(text_.data() + given_, n, data);
    given_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  std::string failure() const override { return failure_; }
  // Lets a test see how far the reader has drawn on the source, which its lines alone do not show.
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
  // A CR without an LF is part of its line, and a Ctrl-Z directly after a line end adds no empty
  // line. The second literal is split after \x1a because a hex escape would swallow the "af" of
  // "after" as further digits.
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
      // The same reader is opened again while it still holds the file or the previous source, so
      // open must drop all earlier state. With pieces of one byte, CR and LF come in separate
      // reads.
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
      // Overwrites the caller's copy, so the check below passes only if lastline() looks at the
      // reader's own bytes.
      line.assign("changed by the caller");
      EXPECT_EQ(r->lastline(), expected);
    }
    EXPECT_FALSE(r->readline(line));
  }
}

TEST(TextReader, SourceThatFailsEndsBeforeTheBrokenLine) {
  const std::string text = "one\r\ntwo\r\nthree\r\n\x1a" + std::string(100000, 'z');
  TextReader r;
  // "one" and "two" with their line ends take 10 bytes, so 12 leaves "th" read; that fragment must
  // not be handed out as a line.
  r.open(std::make_unique<ChunkedSource>(text, 3, 12));  // within "three"
  EXPECT_EQ(readall(r), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(r.failure(), "Broken.");
  // What follows a Ctrl-Z is read on to the end, unseen, for the source's
  // checks there.
  auto whole = std::make_unique<ChunkedSource>(text, 7);
  // Taken before the move: moving the unique_ptr leaves the object where it is, and the reader
  // keeps it alive until the next open.
  const ChunkedSource& seen = *whole;
  r.open(std::move(whole));
  EXPECT_EQ(readall(r), (std::vector<std::string>{"one", "two", "three"}));
  // The Ctrl-Z is at offset 17, so the lines are complete long before the 100000 bytes behind it
  // are drawn.
  EXPECT_LT(seen.given(), text.size());
  EXPECT_EQ(r.readtoend(), "");
  EXPECT_EQ(seen.given(), text.size());
  // The failure at 5000 lies behind the Ctrl-Z: all three lines are read, and readtoend is what
  // must bring it to light.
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
  // Five letters plus CR LF: the offset counts the line end that readline strips.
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
  // The reader has met the end of the file by now, so seek must also clear that state or readline
  // would return false.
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
    // Only the second line is empty, so third becomes 5 + 1 = 6, the offset of "two".
    if (line == "") third = r.tell();
  }
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_FALSE(r.readline(line));
  EXPECT_EQ(r.linenumber(), 4);
  // Two lines stand before that offset, so the next line read is number 3.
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

// A source counts its lines as a file does; a seek, which it cannot make,
// leaves its count as it is too.
TEST(TextReader, SourceCountsItsLinesAndKeepsThemOverASeek) {
  TextReader r;
  r.open(std::make_unique<ChunkedSource>("one\r\ntwo\nthree", 2));
  std::string line;
  ASSERT_TRUE(r.readline(line));
  ASSERT_TRUE(r.readline(line));
  EXPECT_EQ(r.linenumber(), 2);
  // Were the 7 taken over, the next line would be number 8 instead of 3.
  r.seek(0, 7);
  EXPECT_EQ(r.linenumber(), 2);
  ASSERT_TRUE(r.readline(line));
  EXPECT_EQ(line, "three");
  EXPECT_EQ(r.linenumber(), 3);
  EXPECT_FALSE(r.readline(line));
  EXPECT_EQ(r.linenumber(), 3);
}

TEST(TextReader, DirectoriesAndMissingFilesDoNotOpen) {
  TestFiles t;
  TextReader r;
  EXPECT_FALSE(r.open(t.dir()));
  EXPECT_FALSE(r.open(t.dir() + "missing"));
}

TEST(TextReader, TellsHowEachLineAndTheTextEnded) {
  // after counts every byte behind the first Ctrl-Z, line ends and a second Ctrl-Z included:
  // "a\x1a\x1a" gives 1.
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
    // The file, then a source (an archive's member, standard input) in
    // pieces of several sizes, read to its end first by readtoend or not.
    for (const std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{70000}}) {
      for (const bool readtoend : {false, true}) {
        // Chunk 0 stands for the file, for which readtoend does nothing, so one pass is enough.
        if (chunk == 0 && readtoend) continue;
        SCOPED_TRACE(c.text.substr(0, 20) + " in pieces of " + std::to_string(chunk) +
                     (readtoend ? ", read to its end" : ""));
        TextReader r;
        if (chunk == 0) {
          ASSERT_TRUE(r.open(t.writefile("f", c.text)));
        } else {
          r.open(std::make_unique<ChunkedSource>(c.text, chunk));
        }
        std::vector<LineEnd> ends;
        std::string line;
        while (r.readline(line)) {
          ends.push_back(r.lastlineend());
          EXPECT_EQ(r.lastlinehadend(), r.lastlineend() != LineEnd::none);
        }
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(r.endedatctrlz(), c.ctrlz);
        if (readtoend) {
          EXPECT_EQ(r.readtoend(), "");
        }
        EXPECT_EQ(r.bytesafterctrlz(), c.after);
        // The first call may have read the source to its end; a second must return the stored
        // count, neither adding to it nor finding 0.
        EXPECT_EQ(r.bytesafterctrlz(), c.after) << "counted once";
      }
    }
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
  // This line is ended by the Ctrl-Z at offset 200002, so it counts as having no line end.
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
  // Opening a FIFO blocks until its other end is opened too, so the writer needs a thread of its
  // own.
  std::thread writer([&] {
    std::FILE* out = std::fopen(fifo.c_str(), "wb");
    if (out == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  });
  TextReader r;
  // Kept in a variable instead of asserted here: a failed ASSERT returns at once, and destroying a
  // thread not yet joined terminates the program.
  const bool opened = r.open(fifo);
  std::string line;
  std::vector<std::string> lines;
  while (opened && r.readline(line)) lines.push_back(line);
  // Must come before close: the count is made by reading the pipe to its end, which also lets the
  // writer finish its 150000 bytes.
  const std::int64_t after = opened ? r.bytesafterctrlz() : -1;
  r.close();
  writer.join();
  ASSERT_TRUE(opened);
  EXPECT_EQ(lines, std::vector<std::string>{"a"});
  EXPECT_TRUE(r.endedatctrlz());
  EXPECT_EQ(after, 150000);
}

// A pipe read on in bytes from a line read (for the pieces): that line
// again, the bytes as they are up to the Ctrl-Z, what follows it counted
// to the pipe's end, past the reader's first buffer.
TEST(TextReader, BytesReadOnFromALineEndAtTheCtrlZ) {
  TestFiles t;
  const std::string fifo = t.dir() + "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string body = "b\rc\r\n" + std::string(100000, 'd') + "\n";
  const std::string text = "a\r\n" + body + "\x1a" + std::string(150000, 'z');
  std::thread writer([&] {
    std::FILE* out = std::fopen(fifo.c_str(), "wb");
    if (out == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  });
  TextReader r;
  const bool opened = r.open(fifo);
  std::string line;
  std::string bytes;
  if (opened && r.readline(line) && r.readline(line)) {
    r.unreadline();
    std::string chunk(7000, '\0');
    for (std::size_t n = 0; (n = r.readbytes(chunk.data(), chunk.size())) > 0;) bytes.append(chunk, 0, n);
  }
  const std::int64_t after = opened ? r.bytesafterctrlz() : -1;
  r.close();
  writer.join();
  ASSERT_TRUE(opened);
  EXPECT_EQ(line, "b\rc");
  EXPECT_EQ(bytes, body);
  EXPECT_TRUE(r.endedatctrlz());
  EXPECT_EQ(after, 150000);
}

// The run chooses its threads by the size of a plain file before reading
// it; a source has none to tell.
TEST(TextReader, ARegularFileTellsItsSizeAndASourceWhatItKnows) {
  TestFiles t;
  TextReader file;
  EXPECT_EQ(file.knownsize(), std::nullopt);
  ASSERT_TRUE(file.open(t.writefile("f", std::string(12345, 'x') + "\r\n")));
  EXPECT_EQ(file.knownsize(), 12347);
  std::string line;
  ASSERT_TRUE(file.readline(line));
  EXPECT_EQ(file.knownsize(), 12347);
  TextReader source;
  source.open(std::make_unique<ChunkedSource>("a\r\nb\r\n", 2));
  EXPECT_EQ(source.knownsize(), std::nullopt);
}

// A line read without a copy is the line read with one, whatever the
// reader's buffer did in between; it ends where the copy ends.
TEST(TextReader, LinesViewedAreTheLinesCopied) {
  const std::string text = "first\r\nsecond\n\r\n" + std::string(70000, 'l') + "\r\nlast\x1a" + "after";
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{65536}}) {
    TextReader copied;
    TextReader viewed;
    copied.open(std::make_unique<ChunkedSource>(text, chunk));
    viewed.open(std::make_unique<ChunkedSource>(text, chunk));
    std::string line;
    std::string_view view;
    std::size_t lines = 0;
    for (;;) {
      const bool more = copied.readline(line);
      ASSERT_EQ(viewed.readline(view), more) << chunk << " " << lines;
      if (!more) break;
      EXPECT_EQ(view, line) << chunk << " " << lines;
      EXPECT_EQ(viewed.lastlineend(), copied.lastlineend()) << chunk << " " << lines;
      ++lines;
    }
    EXPECT_EQ(lines, 5u) << chunk;
    EXPECT_TRUE(viewed.endedatctrlz());
  }
}

// A line longer than the limit is never read whole: the reader stops
// before it, from a file or a source given in small reads, whatever the
// line end; a line of the limit's length is read. The buffer a long line
// grew goes back, and the lines after it read as before.
TEST(TextReader, LineBeyondTheLimitStopsTheReader) {
  TestFiles t;
  const std::string limit(300000, 'x');
  const struct {
    std::string text;
    std::vector<std::string> lines;  // read before it stops
    bool toolong;
  } cases[] = {
      {"a\r\n" + limit + "\r\nb\r\n", {"a", limit, "b"}, false},
      {"a\n" + limit + "\nb", {"a", limit, "b"}, false},
      {"a\r\n" + limit, {"a", limit}, false},
      {"a\r\n" + limit + "y\r\nb\r\n", {"a"}, true},
      {"a\n" + limit + "y\nb\n", {"a"}, true},
      {"a\r\n" + limit + "y", {"a"}, true},
      {"a\r\n" + limit + limit + "\r\n", {"a"}, true},
  };
  for (const auto& c : cases) {
    for (const bool fromsource : {false, true}) {
      SCOPED_TRACE(std::to_string(c.text.size()) + (fromsource ? " from a source" : " from a file"));
      TextReader r;
      r.limitlines(limit.size());
      if (fromsource) {
        r.open(std::make_unique<ChunkedSource>(c.text, 4096));
      } else {
        ASSERT_TRUE(r.open(t.writefile("f", c.text)));
      }
      EXPECT_EQ(readall(r), c.lines);
      EXPECT_EQ(r.linetoolong(), c.toolong);
      std::string line;
      EXPECT_FALSE(r.readline(line));
    }
  }
  // Without a limit the longest line is read.
  TextReader r;
  ASSERT_TRUE(r.open(t.writefile("f", "a\r\n" + limit + limit + "\r\nb")));
  EXPECT_EQ(readall(r), (std::vector<std::string>{"a", limit + limit, "b"}));
  EXPECT_FALSE(r.linetoolong());
}

// A file that fits the buffer is read from the disk once: read to its end,
// then again from its start and from a line within it, the reader gives
// the text it read, though the file has changed since. One larger than the
// buffer is read again where it must be, and gives the same lines.
TEST(TextReader, AFileReadAgainFromWithinTheBufferIsNotReadAgain) {
  TestFiles t;
  const std::string path = t.writefile("x.txt", "one\ntwo\r\nthree\n");
  TextReader r;
  ASSERT_TRUE(r.open(path));
  EXPECT_EQ(readall(r), (std::vector<std::string>{"one", "two", "three"}));
  t.writefile("x.txt", "ONE\nTWO\r\nTHREE\n");
  r.rewind();
  EXPECT_EQ(readall(r), (std::vector<std::string>{"one", "two", "three"}));
  r.seek(4, 1);
  std::string line;
  ASSERT_TRUE(r.readline(line));
  EXPECT_EQ(line, "two");
  EXPECT_EQ(r.linenumber(), 2);

  std::string large;
  for (int i = 0; i < 20000; ++i) large += "line " + std::to_string(i) + "\n";
  const std::string bigpath = t.writefile("big.txt", large);
  TextReader big;
  ASSERT_TRUE(big.open(bigpath));
  const std::vector<std::string> first = readall(big);
  ASSERT_EQ(first.size(), 20000U);
  big.seek(static_cast<std::int64_t>(large.find("line 10\n")), 10);
  ASSERT_TRUE(big.readline(line));
  EXPECT_EQ(line, "line 10");
  EXPECT_EQ(big.linenumber(), 11);
  big.rewind();
  EXPECT_EQ(readall(big), first);
}
