/*
 * Checks that reading ahead neither loses, repeats nor reorders bytes. A fake source gives a text
 * in pieces, a PeekedSource is built on it, and the test compares first the kind, then all the
 * bytes read back.
 */
#include "platform/peekedsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace {

// A text given at most chunk bytes at a time, as a pipe gives it.
class PipeLike : public ByteSource {
 public:
  PipeLike(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}
  std::ptrdiff_t read(char* data, std::size_t size) override {
    // The smallest of three limits; once the text is used up the last one is 0, which the caller
    // takes as the end.
    const std::size_t n = std::min({size, chunk_, text_.size() - given_});
    std::copy_n(text_.data() + given_, n, data);
    given_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  std::string failure() const override { return {}; }

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t given_ = 0;
};

std::string readall(ByteSource& source, std::size_t size) {
  std::string all;
  std::string buffer(size, '\0');
  for (std::ptrdiff_t n = 0; (n = source.read(buffer.data(), size)) > 0;)
    all.append(buffer.data(), static_cast<std::size_t>(n));
  return all;
}

}  // namespace

TEST(PeekedSource, TellsTheKindAndGivesEveryByteAgain) {
  // With pieces of 100 bytes the mark at 257 arrives in the third, so a kind judged on the first
  // read would be wrong.
  std::string tar(1024, '\0');
  tar.replace(0, 12, "NODELIST.099");
  tar.replace(257, 6, std::string("ustar\0", 6));
  struct Case {
    std::string text;
    FileKind kind;
  } cases[] = {
      {"", FileKind::text},
      {";A list\r\n,1,N,L,S,1-1-1,300,CM\r\n", FileKind::text},
      {std::string("PK\x03\x04", 4) + std::string(3000, 'x'), FileKind::zip},
      {tar, FileKind::tar},  // its mark lies beyond the first pieces of a pipe
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{100}, std::size_t{1 << 16}}) {
      // Size 3 empties a 512-byte head in 170 full reads and one of 2 bytes; size 4096 asks for
      // more than the head holds and gets a short read where the inner source takes over.
      for (const std::size_t size : {std::size_t{3}, std::size_t{4096}}) {
        PeekedSource source(std::make_unique<PipeLike>(c.text, chunk));
        EXPECT_EQ(source.kind(), c.kind);
        EXPECT_EQ(readall(source, size), c.text);
      }
    }
  }
}
