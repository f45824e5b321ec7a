// The run under faults: full disks, unwritable program files, a busy
// program directory, and nodelists that are no nodelists.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "testsupport/programdir.h"

namespace {

const char* const config = "[general]\n[checks]\n";

bool workfilesgone(const TempProgramDir& dir) {
  for (const char* name : {"Result", "Aka.tmp", "Phone.tmp", "Sysop.tmp", "HoldDown.tmp"})
    if (dir.exists(name)) return false;
  return true;
}

}  // namespace

TEST(Faults, FullDiskEndsTheRunWithoutLosingFindingsSilently) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", "[general]\nkeepresult\n[checks]\n");
  std::string list;
  for (int i = 1; i <= 2000; ++i) list += "," + std::to_string(i) + ",Short_Entry\r\n";  // Too less fields
  dir.write("list", list);
  // Files may grow to 8 KiB. The signal of the limit is left as it is: the
  // program itself makes the write fail, as on a full disk.
  const RunOutput out = dir.run({"list"}, "ulimit -f 16");
  EXPECT_EQ(out.exitcode, 8) << out.console;
  // The findings are kept in memory: the report is what cannot be written.
  EXPECT_NE(out.console.find(" Could not write report file.\n"), std::string::npos) << out.console;
  EXPECT_EQ(out.console.find("Thanks for using"), std::string::npos);
  const std::string log = dir.log();
  EXPECT_NE(log.find("Could not write report file. " + dir.path() + "results/list.0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Zorvane ended."), std::string::npos);
  EXPECT_TRUE(workfilesgone(dir));
  EXPECT_TRUE(dir.list("results").empty());
}

TEST(Faults, LogThatCannotBeOpened) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", config);
  dir.write("list", ",1,N,L,S,1-1-1,300,CM\n");
  dir.write("ZORVN.log/placeholder", "");  // a directory where the log should be
  const RunOutput out = dir.run({"list"});
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_NE(out.console.find("\nCould not open log file.\n"), std::string::npos);
  EXPECT_FALSE(dir.exists("Result"));
}

TEST(Faults, ReadOnlyProgramDirectory) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  TempProgramDir dir;
  dir.write("Zorvane.cfg", config);
  dir.write("list", ",1,N,L,S,1-1-1,300,CM\n");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const RunOutput out = dir.run({"list"});
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_NE(out.console.find("Could not open log file."), std::string::npos);
}

TEST(Faults, SecondRunInTheSameDirectoryTouchesNothing) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", config);
  dir.write("list", ",1,N,L,S,1-1-1,300,CM\n");
  // The first run: this process, holding the lock, with its work files.
  dir.write("ZORVN.log", "");
  dir.write("Result", "1:0:0:0:1/1/5 Finding of the first run \n");
  dir.write("Aka.tmp", std::string(32, '\x01'));
  // The lock is on the program directory itself.
  const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  const RunOutput out = dir.run({"list"});
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_NE(out.console.find(" Another run is using this program directory.\n"), std::string::npos);
  EXPECT_NE(dir.log().find("!  "), std::string::npos);
  EXPECT_NE(dir.log().find(" Another run is using this program directory. \n"), std::string::npos);
  EXPECT_EQ(dir.read("Result"), "1:0:0:0:1/1/5 Finding of the first run \n");
  EXPECT_EQ(dir.read("Aka.tmp"), std::string(32, '\x01'));

  // Once the first run has ended, the directory is free again.
  ::close(held);
  EXPECT_EQ(dir.run({"list"}).exitcode, 0);
}

TEST(Faults, NodelistsThatAreNoNodelists) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", config);
  dir.write("adirectory/file", "");
  RunOutput out = dir.run({"adirectory"});
  EXPECT_EQ(out.exitcode, 8);
  // A directory is no candidate: nothing is chosen, and the message says why.
  EXPECT_NE(out.console.find(" Could not open nodelist (adirectory)\n Is a directory.\n"), std::string::npos)
      << out.console;

  dir.write("empty", "");
  EXPECT_EQ(dir.run({"empty"}).exitcode, 0);

  std::mt19937 random(7);
  for (int round = 0; round < 5; ++round) {
    std::string garbage(20000, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    dir.write("garbage", garbage);
    out = dir.run({"garbage"});
    EXPECT_TRUE(out.exitcode == 0 || out.exitcode == 8) << out.exitcode;
    EXPECT_TRUE(workfilesgone(dir));
  }
}

// The longest line read is 16 MiB (of flags, the costliest kind); one
// byte more ends the run.
TEST(Faults, SixteenMebibyteLineIsCheckedAndOneByteMoreIsNot) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", "[general]\nkeepresult\n[checks]\ncheckascii\n");
  std::string line = ",1,Big,L,S,1-1-1,300";
  line.reserve((16U << 20) + 3);
  while (line.size() + 3 <= (16U << 20)) line += ",XA";
  line.append((16U << 20) - line.size(), 'A');
  for (const bool over : {false, true}) {
    SCOPED_TRACE(over ? "one byte more" : "16 MiB");
    dir.write("big", ";S\r\n" + line + (over ? "B" : "") + "\r\n,2,Next,L,S,1-1-1,300,CM\r\n");
    const RunOutput out = dir.run({"big"});
    EXPECT_EQ(out.exitcode, over ? 8 : 0) << out.console.substr(0, 2000);
    EXPECT_EQ(out.console.find(" Nodelist line 2 is longer than 16 MiB.\n") != std::string::npos, over)
        << out.console.substr(0, 2000);
    EXPECT_TRUE(workfilesgone(dir));
  }
}
