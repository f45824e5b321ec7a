// A file mapped for the threads: its bytes as they stand, nothing for what
// is no regular file with bytes, and the bytes still there after their
// pages are given back.
#include "platform/mappedfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/memorysource.h"
#include "platform/textfile.h"
#include "testsupport/workfiles.h"

TEST(MappedFile, GivesTheFilesBytesAndKeepsThemAfterARelease) {
  TestFiles t;
  std::string text;
  for (int i = 0; i < 5000; ++i) text += ",node" + std::to_string(i) + ",L,S\r\n";
  TextReader reader;
  ASSERT_TRUE(reader.open(t.writefile("nodelist.001", text)));
  MappedFile mapped = reader.mapfile();
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped.bytes(), text);
  for (const std::size_t offset : {std::size_t{0}, std::size_t{5000}, text.size() / 2, text.size(), text.size() + 1}) {
    mapped.release(offset, 4096);
    EXPECT_EQ(mapped.bytes(), text) << offset;
  }
  // Moved, the mapping goes with it.
  MappedFile moved = std::move(mapped);
  EXPECT_FALSE(mapped);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(moved.bytes(), text);
}

TEST(MappedFile, NothingForAnEmptyFileAPipeOrASource) {
  TestFiles t;
  TextReader reader;
  ASSERT_TRUE(reader.open(t.writefile("empty", "")));
  EXPECT_FALSE(reader.mapfile());
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_FALSE(MappedFile(fds[0]));
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_FALSE(MappedFile(-1));
  reader.open(std::make_unique<MemorySource>(std::make_shared<const std::string>("Zone,1\r\n")));
  EXPECT_FALSE(reader.mapfile());
}
