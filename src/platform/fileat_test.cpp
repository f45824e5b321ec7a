// A regular file read at any offset: its bytes wherever asked, fewer at its
// end and when it has shrunk since, nothing for what is no regular file
// with bytes.
#include "platform/fileat.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/memorysource.h"
#include "platform/textfile.h"
#include "testsupport/workfiles.h"

TEST(FileAt, ReadsAtEveryOffsetAndFewerAtTheEnd) {
  TestFiles t;
  std::string text;
  for (int i = 0; i < 5000; ++i) text += ",node" + std::to_string(i) + ",L,S\r\n";
  const std::string path = t.writefile("nodelist.001", text);
  TextReader reader;
  ASSERT_TRUE(reader.open(path));
  const FileAt file = reader.fileat();
  ASSERT_TRUE(file);
  EXPECT_EQ(file.size(), text.size());
  std::string got(100, '\0');
  for (const std::size_t offset : {std::size_t{0}, std::size_t{1}, text.size() / 2, text.size() - 100}) {
    ASSERT_EQ(file.read(got.data(), got.size(), offset), got.size());
    EXPECT_EQ(got, text.substr(offset, got.size()));
  }
  EXPECT_EQ(file.read(got.data(), got.size(), text.size() - 30), 30u);
  EXPECT_EQ(file.read(got.data(), got.size(), text.size()), 0u);
  // Shrunk while it is read: what it has, no fault.
  ASSERT_EQ(::truncate(path.c_str(), 1000), 0);
  EXPECT_EQ(file.read(got.data(), got.size(), 950), 50u);
  EXPECT_EQ(file.read(got.data(), got.size(), 5000), 0u);
}

TEST(FileAt, NothingForAnEmptyFileAPipeOrASource) {
  TestFiles t;
  TextReader reader;
  ASSERT_TRUE(reader.open(t.writefile("empty", "")));
  EXPECT_FALSE(reader.fileat());
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_FALSE(FileAt(fds[0]));
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_FALSE(FileAt(-1));
  reader.open(std::make_unique<MemorySource>(std::make_shared<const std::string>("Zone,1\r\n")));
  EXPECT_FALSE(reader.fileat());
}
