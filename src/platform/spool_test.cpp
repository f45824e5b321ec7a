#include "platform/spool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A source of fixed text, read in small pieces.
class TextSource : public ByteSource {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  std::ptrdiff_t read(char* data, std::size_t size) override {
    const std::size_t n = std::min({size, std::size_t{7}, text_.size() - at_});
    text_.copy(data, n, at_);
    at_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  std::string failure() const override { return {}; }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

std::string readall(ByteSource& source) {
  std::string all;
  char buffer[5];
  for (std::ptrdiff_t n; (n = source.read(buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(n));
  return all;
}

}  // namespace

// What was read before the keeping was decided is kept too; the source
// passes every byte on unchanged; dropped, nothing is replayed.
TEST(Spool, KeepsWhatPassedBeforeAndAfterItWasAsked) {
  const std::string text = "line one\r\nline two\r\n\x1a after";
  for (const std::size_t before : {std::size_t{0}, std::size_t{3}, std::size_t{12}}) {
    Spool spool;
    auto source = spoolingsource(std::make_unique<TextSource>(text), spool);
    std::string passed(before, '\0');
    std::size_t got = 0;
    while (got < before) got += static_cast<std::size_t>(source->read(passed.data() + got, before - got));
    spool.keep();
    passed += readall(*source);
    EXPECT_EQ(passed, text) << before;
    auto replay = spool.replay();
    ASSERT_NE(replay, nullptr) << before;
    EXPECT_EQ(readall(*replay), text) << before;
  }
  Spool dropped;
  auto source = spoolingsource(std::make_unique<TextSource>(text), dropped);
  dropped.drop();
  EXPECT_EQ(readall(*source), text);
  EXPECT_EQ(dropped.replay(), nullptr);
}

// Left undecided, a long stream is not held in memory: the spool drops
// it once it passes a mebibyte, and asking afterwards keeps nothing.
TEST(Spool, UndecidedLongStreamIsDropped) {
  Spool spool;
  auto source = spoolingsource(std::make_unique<TextSource>(std::string((1 << 20) + 10, 'x')), spool);
  EXPECT_EQ(readall(*source).size(), (1u << 20) + 10);
  spool.keep();
  EXPECT_EQ(spool.replay(), nullptr);
}
