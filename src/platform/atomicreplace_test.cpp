// The disk's writing begun early (startwriteback) leaves the file as written, buffered
// bytes included.
#include "platform/atomicreplace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(StartWriteback, FileStaysAsWritten) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string text(100000, 'z');
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
  ASSERT_GE(std::fputs("tail", file), 0);
  EXPECT_TRUE(startwriteback(file));
  std::rewind(file);
  std::string back(text.size() + 4, '\0');
  EXPECT_EQ(std::fread(back.data(), 1, back.size(), file), back.size());
  EXPECT_EQ(back, text + "tail");
  std::fclose(file);
}
