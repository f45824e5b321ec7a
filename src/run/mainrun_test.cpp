// End-to-end runs of the program in a throw-away program directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/programdir.h"

namespace {

// Every section present, so the log holds only the run's own lines.
const char* const minimalconfig =
    "[general]\n[checks]\n[baud rates]\n300\n[modem flags]\nV34\n[modem user flags]\nX\n"
    "[isdn flags]\nX75\n[isdn user flags]\nX\n[internet flags]\nIBN\n[internet user flags]\nX\n"
    "[other flags]\nCM\n[other user flags]\nU\n[rules]\n";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

bool workfilesgone(const TempProgramDir& dir) {
  for (const char* name : {"Result", "Aka.tmp", "Phone.tmp", "Sysop.tmp", "HoldDown.tmp"})
    if (dir.exists(name)) return false;
  return true;
}

}  // namespace

TEST(MainRun, WithoutArgumentShowsUsage) {
  TempProgramDir dir;
  const RunOutput out = dir.run({});
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_NE(out.console.find(" usage:   Zorvane <nodelist>\n"), std::string::npos);
  EXPECT_NE(out.console.find("          Zorvane '/fido/nodelist/nodelist.*'\n"), std::string::npos);
  EXPECT_EQ(maskstamps(dir.log()),
            "\n"
            "*  DD.MM.YYYY HH:MM:SS Zorvane started.\n"
            "!  DD.MM.YYYY HH:MM:SS Incorrect use of program. \n"
            "*  DD.MM.YYYY HH:MM:SS Zorvane ended.\n");
}

TEST(MainRun, BannerLinesAreFramed) {
  TempProgramDir dir;
  const RunOutput out = dir.run({});
  int framed = 0;
  for (const auto& line : lines(out.console)) {
    if (line.rfind(" *", 0) != 0) continue;
    EXPECT_EQ(line.size(), 49u) << line;
    ++framed;
  }
  EXPECT_EQ(framed, 8);
}

TEST(MainRun, MissingConfigurationIsFatal) {
  TempProgramDir dir;
  dir.write("list", ",1,N,L,S,1-1-1,300,CM\n");
  const RunOutput out = dir.run({"list"});
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_NE(out.console.find(" Could not open configuration file.\n"), std::string::npos);
  const auto log = lines(maskstamps(dir.log()));
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2], "!  DD.MM.YYYY HH:MM:SS Could not open configuration file. " + dir.path() + "Zorvane.cfg");
  EXPECT_EQ(log[3], "*  DD.MM.YYYY HH:MM:SS Zorvane ended.");
  EXPECT_TRUE(workfilesgone(dir));
}

TEST(MainRun, MissingNodelistIsFatal) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", minimalconfig);
  const RunOutput out = dir.run({dir.path() + "no-such-list"});
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_NE(out.console.find(" Could not open nodelist ("), std::string::npos);
  EXPECT_NE(out.console.find(" usage:"), std::string::npos);
  EXPECT_NE(dir.log().find("Could not open nodelist"), std::string::npos);
  EXPECT_TRUE(workfilesgone(dir));
}

TEST(MainRun, IllegalEntriesEndTheRun) {
  struct Case {
    const char* line;
    const char* console;
  } cases[] = {
      {"Boss,1,N,L,S,1-1-1,300,CM", " Entry has illegal keyword (boss)\n"},
      {",0,N,L,S,1-1-1,300,CM", " Entry has illegal number (0)\n"},
      {" ,1,N,L,S,1-1-1,300,CM", " Entry has illegal keyword ( )\n"},
  };
  for (const Case& c : cases) {
    TempProgramDir dir;
    dir.write("Zorvane.cfg", minimalconfig);
    dir.write("list", std::string(",1,Good,L,S,1-1-1,300,CM\n") + c.line + "\n");
    const RunOutput out = dir.run({"list"});
    EXPECT_EQ(out.exitcode, 8) << c.line;
    EXPECT_NE(out.console.find(c.console), std::string::npos) << out.console;
    EXPECT_EQ(out.console.find("Thanks for using"), std::string::npos);
    const std::string log = dir.log();
    EXPECT_NE(log.find("!  "), std::string::npos);
    EXPECT_NE(log.find("Zorvane ended."), std::string::npos);
    EXPECT_TRUE(workfilesgone(dir)) << c.line;
  }
}

TEST(MainRun, RealNodelistTextRunsToTheEnd) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", minimalconfig);
  std::string flags300, flags5000;
  while (flags300.size() < 300) flags300 += ",XA";
  while (flags5000.size() < 5000) flags5000 += ",V34";
  const std::string list =
      ";A Test Nodelist for Friday, January 7, 2000 -- Day number 007 : 1\r\n"
      ";S comment\r\n"
      "\r\n"
      "Zone,2,Z,L,S,1-1-1,300,CM\r\n"
      "Host,240,H,L,S,1-1-1,300" +
      flags300 +
      "\r\n"
      ",1,N,L,S,1-1-1,300" +
      flags5000 +
      "\r\n"
      ",2,N,L,S,1-1-1,300,CM\r\n"
      "\x1a";
  dir.write("nodelist.007", list);
  const RunOutput out = dir.run({"nodelist.007"});
  EXPECT_EQ(out.exitcode, 0) << out.console;
  EXPECT_NE(out.console.find(" ;A Test Nodelist for Friday, January 7, 2000 -- Day number 007 : 1\n"),
            std::string::npos);
  EXPECT_NE(out.console.find(" Thanks for using Zorvane!\n"), std::string::npos);
  const auto log = lines(maskstamps(dir.log()));
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[2], "*  DD.MM.YYYY HH:MM:SS Checking nodelist nodelist.007");
  EXPECT_EQ(log[3], "*  DD.MM.YYYY HH:MM:SS ;A Test Nodelist for Friday, January 7, 2000 -- Day number 007 : 1 ");
  EXPECT_TRUE(workfilesgone(dir));
  EXPECT_TRUE(dir.exists("results"));
}

TEST(MainRun, EmptyAndCommentOnlyListsRunToTheEnd) {
  for (const char* list : {"", ";A\r\n;comment only\r\n\r\n", "\x1a", "\n\n\n"}) {
    TempProgramDir dir;
    dir.write("Zorvane.cfg", minimalconfig);
    dir.write("list", list);
    EXPECT_EQ(dir.run({"list"}).exitcode, 0);
    EXPECT_TRUE(workfilesgone(dir));
  }
}

TEST(MainRun, ASecondRunAppendsToTheLog) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", minimalconfig);
  dir.write("list", ",1,N,L,S,1-1-1,300,CM\n");
  ASSERT_EQ(dir.run({"list"}).exitcode, 0);
  ASSERT_EQ(dir.run({"list"}).exitcode, 0);
  const auto log = lines(maskstamps(dir.log()));
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[4], "");
  EXPECT_EQ(log[5], "*  DD.MM.YYYY HH:MM:SS Zorvane started.");
}
