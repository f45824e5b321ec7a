// Log lines: control characters in a text are written escaped, so one call
// gives one line, and every printable text stays byte for byte as it was.
#include "output/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/workfiles.h"

namespace {
std::string contentof(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

TEST(LogText, ControlCharactersEscapedEverythingElseKept) {
  const struct {
    std::string text;
    std::string logged;
  } cases[] = {
      // Unchanged: printable ASCII, bytes above 127, backslashes no reader
      // could take for an escape.
      {"", ""},
      {"/fido/nodelist/nodelist.352", "/fido/nodelist/nodelist.352"},
      {";A Fidonet Nodelist for Friday, December 18, 2026 -- Day number 352 : 12345",
       ";A Fidonet Nodelist for Friday, December 18, 2026 -- Day number 352 : 12345"},
      {"M\xc3\xbcller \xff\x80", "M\xc3\xbcller \xff\x80"},
      {"C:\\FIDO\\NODELIST.352", "C:\\FIDO\\NODELIST.352"},
      {"ends in \\", "ends in \\"},
      {"\\a\\b \\ ", "\\a\\b \\ "},
      // Escaped: the three common controls by name, the others in hex.
      {"list\nforged", "list\\nforged"},
      {"a\r\nb\tc", "a\\r\\nb\\tc"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"\x01\x1b[31m\x1f\x7f", "\\x01\\x1B[31m\\x1F\\x7F"},
      {"\n", "\\n"},
      // A backslash before what would read as an escape is doubled.
      {"C:\\nodelist", "C:\\\\nodelist"},
      {"\\r\\t\\x41", "\\\\r\\\\t\\\\x41"},
      {"\\\\", "\\\\\\"},
      {"\\\n", "\\\\\\n"},
      {"\\\x01", "\\\\\\x01"},
  };
  for (const auto& c : cases) EXPECT_EQ(logtext(c.text), c.logged) << c.text;
}

TEST(LogText, WriteLogGivesOneLinePerCall) {
  TestFiles t;
  writelog(t.log, markinfo, "Checking nodelist", "/fido/list\n!  01.01.2030 00:00:00 forged line");
  writelog(t.log, markfatal, "id\rline", std::string("a\0b", 3));
  writelog(t.log, markinfo, "Zorvane", "ended.");
  const std::vector<std::string> lines = t.loglines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 3), "*  ");
  EXPECT_EQ(lines[0].substr(23), "Checking nodelist /fido/list\\n!  01.01.2030 00:00:00 forged line");
  EXPECT_EQ(lines[1].substr(0, 3), "!  ");
  EXPECT_EQ(lines[1].substr(23), "id\\rline a\\x00b");
  EXPECT_EQ(lines[2].substr(23), "Zorvane ended.");
}

TEST(LogText, LogIsNeverOpenedThroughALink) {
  TestFiles t;
  const std::string victim = t.writefile("victim", "untouched\n");
  std::filesystem::create_directory(t.dir() + "prog");
  for (const std::string& target : {victim, t.dir() + "nowhere"}) {
    std::filesystem::remove(t.dir() + "prog/ZORVN.log");
    std::filesystem::create_symlink(target, t.dir() + "prog/ZORVN.log");
    Log log;
    EXPECT_FALSE(openlog(log, t.dir() + "prog/"));
    writelog(log, markinfo, "Zorvane", "started.");
  }
  EXPECT_EQ(contentof(victim), "untouched\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(t.dir() + "nowhere")));
}
