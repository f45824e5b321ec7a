#include "platform/gzipstream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/archivewriter.h"
#include "testsupport/workfiles.h"

namespace {

// The bytes of a gzip file (one member) holding text.
std::string gzipped(const TestFiles& t, const std::string& text) {
  const std::string path = t.dir() + "member.gz";
  EXPECT_TRUE(writearchive(path, ArchiveFormat::gz, {{"member", text}}));
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Inflated {
  std::string text;
  std::string failure;
};

// Everything the stream gives, in reads of size bytes.
Inflated inflateall(const TestFiles& t, const std::string& bytes, std::size_t size) {
  const std::string path = t.writefile("file.gz", bytes);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  Inflated out;
  {
    GzipStream stream(fd);
    std::string chunk(size, '\0');
    for (;;) {
      const std::ptrdiff_t n = stream.read(chunk.data(), chunk.size());
      if (n <= 0) {
        if (n < 0) out.failure = stream.failure();
        break;
      }
      out.text.append(chunk, 0, static_cast<std::size_t>(n));
    }
    // The end, or the failure, stays.
    EXPECT_EQ(stream.read(chunk.data(), chunk.size()), out.failure.empty() ? 0 : -1);
  }
  ::close(fd);
  return out;
}

std::string flipped(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
  return bytes;
}

}  // namespace

// Members one after the other are one text, an empty member among them;
// every trailer is checked, of the last member too, and what follows the
// last member must be a member.
TEST(GzipStream, MembersInOrderAndEveryTrailerChecked) {
  TestFiles t;
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "," + std::to_string(i) + ",Node,Town,Sysop,1-1-1,300,CM\r\n";
  const std::string one = gzipped(t, big);
  const std::string two = gzipped(t, "second\r\n");
  const std::string empty = gzipped(t, "");
  const struct {
    const char* what;
    std::string bytes;
    std::string text;     // when it is whole
    const char* failure;  // else
  } cases[] = {
      {"one member", one, big, ""},
      {"three members, one empty", one + empty + two, big + "second\r\n", ""},
      {"first member's CRC-32", flipped(one, one.size() - 8) + two, "",
       "the CRC-32 of a member does not match its data"},
      {"last member's length", one + flipped(two, two.size() - 2), "",
       "the length of a member does not match its data"},
      {"garbage after the last member", one + "PK", "", "what follows a member is no gzip member"},
      {"zeros after the last member", one + std::string(512, '\0'), "", "what follows a member is no gzip member"},
      {"cut in the trailer", one.substr(0, one.size() - 3), "", "it is cut short"},
      {"cut in the second header", one + two.substr(0, 5), "", "it is cut short"},
      {"no gzip at all", "plain text\r\n", "", "its format is not recognised"},
  };
  for (const auto& c : cases) {
    for (const std::size_t size : {std::size_t{1} << 16, std::size_t{7}}) {
      SCOPED_TRACE(std::string(c.what) + " in reads of " + std::to_string(size));
      const Inflated out = inflateall(t, c.bytes, size);
      EXPECT_EQ(out.failure, c.failure);
      if (out.failure.empty()) {
        EXPECT_EQ(out.text, c.text);
      }
    }
  }
}
