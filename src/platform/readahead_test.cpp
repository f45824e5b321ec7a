/*
 * Checks that reading ahead changes nothing the reader can see: bytes, size, end, failure and
 * exception arrive as the source gives them, and the thread ends when its reader leaves early.
 * Pieces plays the source with uneven reads, textof makes the expected text, and takeall drains a
 * source with reads of varying size.
 */
#include "platform/readahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

namespace {

// A text given in pieces of a few sizes; then the end, a failure or an
// exception where asked.
class Pieces : public ByteSource {
 public:
  enum class End { end, failure, exception };
  Pieces(std::string text, End end) : text_(std::move(text)), end_(end) {}
  std::ptrdiff_t read(char* data, std::size_t size) override {
    // The ending comes in a read of its own, after the last byte, and repeats if asked again.
    if (given_ == text_.size()) {
      if (end_ == End::exception) throw std::bad_alloc();
      if (end_ == End::failure) {
        failure_ = "Broken.";
        return -1;
      }
      return 0;
    }
    // The piece size depends on the position alone, so runs repeat exactly: 1 byte at position 0,
    // then up to 7920 at position 1, and never more than 70001.
    const std::size_t n = std::min({size, text_.size() - given_, std::size_t{1} + (given_ * 7919) % 70001});
    std::copy_n(text_.data() + given_, n, data);
    given_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  std::string failure() const override { return failure_; }
  // Unrelated to the text's length, so the test sees that the size is passed through and not
  // counted.
  std::optional<std::int64_t> size() const override { return 12345; }

 private:
  std::string text_;
  End end_;
  std::size_t given_ = 0;
  std::string failure_;
};

std::string textof(std::size_t size) {
  std::string text(size, '\0');
  // The letters run a, f, k and so on, repeating after 26. A chunk of 262144 bytes is no multiple
  // of 26 (12 remain), so full chunks swapped or lost would show in the comparison.
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 31) % 26);
  return text;
}

// Everything the reader takes, in reads of changing sizes, up to the
// first read that does not give bytes; that read's result in last.
std::string takeall(ByteSource& source, std::ptrdiff_t& last) {
  std::string taken;
  std::string buffer(100000, '\0');
  for (std::size_t round = 0;; ++round) {
    // Asks for 1 byte, then 4730, and at most the whole buffer, so reads end at varying places
    // within a chunk.
    const std::size_t want = 1 + (round * 104729) % buffer.size();
    last = source.read(buffer.data(), want);
    if (last <= 0) return taken;
    EXPECT_LE(static_cast<std::size_t>(last), want);
    taken.append(buffer.data(), static_cast<std::size_t>(last));
  }
}

}  // namespace

TEST(ReadAhead, GivesTheBytesTheEndAndTheFailureOfItsSource) {
  // Nothing, one byte, one byte short of a chunk, exactly one chunk, and five chunks with 3 bytes
  // more, which is beyond the four that may be queued.
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{262143}, std::size_t{262144}, std::size_t{5 * 262144 + 3}}) {
    for (const Pieces::End end : {Pieces::End::end, Pieces::End::failure}) {
      SCOPED_TRACE(std::to_string(size) + (end == Pieces::End::end ? " end" : " failure"));
      const std::string text = textof(size);
      ReadAheadSource source(std::make_unique<Pieces>(text, end));
      EXPECT_EQ(source.size(), 12345);
      std::ptrdiff_t last = 0;
      // The thread may have met the failure by now, but the reader has not, so the text must still
      // be empty.
      EXPECT_EQ(source.failure(), "");
      const std::string taken = takeall(source, last);
      EXPECT_EQ(taken.size(), text.size());
      EXPECT_TRUE(taken == text);
      EXPECT_EQ(last, end == Pieces::End::end ? 0 : -1);
      EXPECT_EQ(source.failure(), end == Pieces::End::end ? "" : "Broken.");
      // Asked again, the same answer.
      char byte = 0;
      EXPECT_EQ(source.read(&byte, 1), last);
    }
  }
}

TEST(ReadAhead, WhatTheSourceThrowsComesWhereItsReadWouldHave) {
  // Three full chunks and a last one of 17 bytes, which must still be delivered before the
  // exception.
  const std::string text = textof(3 * 262144 + 17);
  ReadAheadSource source(std::make_unique<Pieces>(text, Pieces::End::exception));
  std::string taken;
  std::string buffer(65536, '\0');
  try {
    for (;;) {
      const std::ptrdiff_t n = source.read(buffer.data(), buffer.size());
      // A return of 0 or less would mean that the exception was lost and turned into an end or a
      // failure.
      ASSERT_GT(n, 0);
      taken.append(buffer.data(), static_cast<std::size_t>(n));
    }
  } catch (const std::bad_alloc&) {
  }
  EXPECT_EQ(taken.size(), text.size());
  EXPECT_TRUE(taken == text);
}

TEST(ReadAhead, AReaderThatStopsEarlyEndsItsThread) {
  // Far more than is read ahead: the thread waits for room when the
  // source goes, and must not be left waiting.
  for (const std::size_t taken : {std::size_t{0}, std::size_t{1}, std::size_t{300000}}) {
    // 20 MiB make 80 chunks, so the thread cannot finish while only four may wait.
    auto source = std::make_unique<ReadAheadSource>(std::make_unique<Pieces>(textof(20 << 20), Pieces::End::end));
    std::string buffer(taken, '\0');
    std::size_t got = 0;
    while (got < taken) {
      const std::ptrdiff_t n = source->read(buffer.data() + got, taken - got);
      ASSERT_GT(n, 0);
      got += static_cast<std::size_t>(n);
    }
    EXPECT_TRUE(buffer == textof(20 << 20).substr(0, taken));
    // The destructor joins the thread; were it not woken, the test would hang here.
    source.reset();
  }
}
