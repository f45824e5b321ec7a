// End-to-end runs of the program in a throw-away program directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/crc16.h"
#include "platform/archivewriter.h"
#include "testsupport/programdir.h"

namespace {

// Every section present, so the log holds only the run's own lines.
const char* const minimalconfig =
    "[general]\n[checks]\n[baud rates]\n300\n[modem flags]\nV34\n[modem user flags]\nX\n"
    "[isdn flags]\nX75\n[isdn user flags]\nX\n[internet flags]\nIBN\n[internet user flags]\nX\n"
    "[other flags]\nCM\n[other user flags]\nU\n[rules]\n";

// Tests after fatal and normal ends alike call this, since the work files must go on either path.
// It stops at the first name it finds, and a work file that is not in this list would stay
// unnoticed.
bool workfilesgone(const TempProgramDir& dir) {
  for (const char* name : {"Result", "Aka.tmp", "Phone.tmp", "Sysop.tmp", "HoldDown.tmp"})
    if (dir.exists(name)) return false;
  return true;
}

}  // namespace

// The log is compared as a whole, with maskstamps putting fixed letters in place of the time
// stamps. A run's block opens with an empty line, and the blank after "program." is part of the
// expected text.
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
  for (const auto& line : splitlines(out.console)) {
    // Started at position 0, rfind can match nowhere but at the start of the line, so this is a
    // prefix test.
    if (line.rfind(" *", 0) != 0) continue;
    EXPECT_EQ(line.size(), 49u) << line;
    ++framed;
  }
  // Without this count the loop would also pass on a console that shows no framed line at all.
  EXPECT_EQ(framed, 8);
}

// The list is good and Zorvane.cfg is left out, so the configuration alone can stop the run.
TEST(MainRun, MissingConfigurationIsFatal) {
  TempProgramDir dir;
  dir.write("list", ",1,N,L,S,1-1-1,300,CM\n");
  const RunOutput out = dir.run({"list"});
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_NE(out.console.find(" Could not open configuration file.\n"), std::string::npos);
  const auto log = splitlines(maskstamps(dir.log()));
  // The four lines are the empty one, the start, the error and the end. ASSERT leaves the test
  // here if there are fewer, before log[3] would read past the end of the vector.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2], "!  DD.MM.YYYY HH:MM:SS Could not open configuration file. " + dir.path() + "Zorvane.cfg");
  EXPECT_EQ(log[3], "*  DD.MM.YYYY HH:MM:SS Zorvane ended.");
  EXPECT_TRUE(workfilesgone(dir));
}

// With a configuration in place the run gets as far as opening the list. Unlike the missing
// configuration, this error is expected to show the usage as well.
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

// An illegal entry ends the run with exit code 8 instead of becoming a finding in the report. The
// messages show the keyword in lower case (Boss as boss) and the number as it was written.
// 4294967299 is 2^32 + 3 and would turn into 3 if cut to 32 bits; 2147483648 is one more than a
// signed 32-bit number can hold.
TEST(MainRun, IllegalEntriesEndTheRun) {
  struct Case {
    const char* line;
    const char* console;
  } cases[] = {
      {"Boss,1,N,L,S,1-1-1,300,CM", " Entry has illegal keyword (boss)\n"},
      {",0,N,L,S,1-1-1,300,CM", " Entry has illegal number (0)\n"},
      {" ,1,N,L,S,1-1-1,300,CM", " Entry has illegal keyword ( )\n"},
      // Beyond 32 bits: as written, and no zone 2147483647 to be listed twice.
      {"Zone,4294967299,N,L,S,1-1-1,300,CM", " Entry has illegal number (4294967299)\n"},
      {"Zone,2147483648,N,L,S,1-1-1,300,CM", " Entry has illegal number (2147483648)\n"},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case, so that the log and any work files left over come from this
    // case alone.
    TempProgramDir dir;
    dir.write("Zorvane.cfg", minimalconfig);
    // A good entry comes first, so the run breaks off in the middle of a list and has to clean up
    // after work already begun.
    dir.write("list", std::string(",1,Good,L,S,1-1-1,300,CM\n") + c.line + "\n");
    const RunOutput out = dir.run({"list"});
    EXPECT_EQ(out.exitcode, 8) << c.line;
    EXPECT_NE(out.console.find(c.console), std::string::npos) << out.console;
    // The closing thanks belong to a run that reached its end, so they must be missing here.
    EXPECT_EQ(out.console.find("Thanks for using"), std::string::npos);
    EXPECT_EQ(out.console.find("Duplicate AKA"), std::string::npos) << out.console;
    const std::string log = dir.log();
    EXPECT_NE(log.find("!  "), std::string::npos);
    EXPECT_NE(log.find("Zorvane ended."), std::string::npos);
    EXPECT_TRUE(workfilesgone(dir)) << c.line;
  }
}

// Puts what real lists contain into one: CR LF ends, a comment, an empty line, very long flag
// fields and a Ctrl-Z with no line end after it. The loops stop at exactly 300 and 5000
// characters, as 3 divides the one and 4 the other. The CRC of 1 in the first line raises nothing,
// because the [checks] section of minimalconfig is empty.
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
  const auto log = splitlines(maskstamps(dir.log()));
  // One line more than for a list without an identification line: empty, started, checking, the
  // identification line, ended.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[2], "*  DD.MM.YYYY HH:MM:SS Checking nodelist nodelist.007");
  EXPECT_EQ(log[3], "*  DD.MM.YYYY HH:MM:SS ;A Test Nodelist for Friday, January 7, 2000 -- Day number 007 : 1 ");
  EXPECT_TRUE(workfilesgone(dir));
  EXPECT_TRUE(dir.exists("results"));
}

// A list without any entry is no error: no bytes at all, comments, a lone Ctrl-Z or empty lines
// must all give exit code 0 and leave no work file.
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
  const auto log = splitlines(maskstamps(dir.log()));
  // This list has no identification line, so a run logs four lines: empty, started, checking,
  // ended. Two runs make eight, and index 4 is the empty line that opens the second block.
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[4], "");
  EXPECT_EQ(log[5], "*  DD.MM.YYYY HH:MM:SS Zorvane started.");
}

// The checks of the list as a whole, end to end: a list wrong in every way
// they look at, its report with and without their switches.
TEST(MainRun, ListIntegrityFindingsFormTheirOwnBlock) {
  const std::string rest =
      ";S comment \r\n"
      "Zone,1,Z,L,S,1-1-1,,CM\n"
      "Zone,2,Z,L,S,1-1-1,,CM\r\n";
  const std::string idline = ";A Test Nodelist for Thursday, April 9, 1999 -- Day number 099 : 1";
  // The two bytes after the Ctrl-Z are the CR LF that the report counts as text after it.
  const std::string list = idline + "\r\n" + rest + "\x1a\r\n";
  const std::string crlfrest = ";S comment \r\nZone,1,Z,L,S,1-1-1,,CM\r\nZone,2,Z,L,S,1-1-1,,CM\r\n";
  const std::string config = "[general]\nkeepresult\nresultrange 2\n[checks]\ncheckbaudfieldempty\n";
  const std::string listchecks = "checkcrc\ncheckdaynumber\nchecklineends\n";
  // Cuts the two leading section names off minimalconfig, because config brings its own. As config
  // ends inside [checks], listchecks has to be put directly after it and before these sections.
  const std::string others = std::string(minimalconfig).substr(std::string("[general]\n[checks]\n").size());
  // Builds the report head, in which the total alone differs between the runs: 6 findings on the
  // list and 2 on entries make 8, and with the list checks off 2 remain.
  const auto head = [&](int total) {
    return "----------------------------------------\n"
           "Report file Zorvane - FTN Nodelist Auditor\n"
           "----------------------------------------\n"
           "\n"
           "Date/Time:   <masked>\n"
           "Nodelist:    nodelist.100\n"
           "Nodelist-ID: " +
           idline +
           "\n"
           "\n"
           "Total number of errors in nodelist: " +
           std::to_string(total) +
           "\n"
           "----------------------------------------\n"
           "\n"
           "\n";
  };
  // Zone 1 has the same fault but is missing here because of resultrange 2. The total in the head
  // still counts it, hence 2 there and 1 error here.
  const std::string entries =
      "Report for Zone 2:    1 errors.\n"
      "\n"
      "Errors: \n"
      "\n"
      "----\n"
      "Zone 2\n"
      "2:2/0 Empty baud field. \n";

  TempProgramDir on;
  on.write("Zorvane.cfg", config + listchecks + others);
  on.write("nodelist.100", list);
  ASSERT_EQ(on.run({"nodelist.100"}).exitcode, 0);
  EXPECT_EQ(maskstamps(on.read("results/nodelist.100.0")),
            head(8) +
                "Nodelist as a whole:    6 errors.\n"
                "\n"
                "CRC mismatch: the identification line says 1, the list has " +
                std::to_string(crc16(0, crlfrest)) +
                ".\n"
                "Weekday Thursday does not match the date April 9, 1999 (a Friday).\n"
                "Day number 99 does not match the file name nodelist.100.\n"
                "Not ended by CR LF: line 3.\n"
                "Trailing blanks: line 2.\n"
                "Text after the Ctrl-Z: 2 bytes.\n"
                "\n" +
                entries);
  EXPECT_EQ(on.log().find("Ctrl-Z"), std::string::npos);

  // Switched off, the same list gives the report of before.
  TempProgramDir off;
  off.write("Zorvane.cfg", config + others);
  off.write("nodelist.100", list);
  ASSERT_EQ(off.run({"nodelist.100"}).exitcode, 0);
  EXPECT_EQ(maskstamps(off.read("results/nodelist.100.0")), head(2) + entries);

  // Without a Ctrl-Z: a notice in the log, no finding.
  TempProgramDir noz;
  noz.write("Zorvane.cfg", config + listchecks + others);
  const std::string fine = ";A Test Nodelist for Friday, April 9, 1999 -- Day number 099";
  // The CRC covers the one entry with its CR LF, and weekday, day number and file name agree, so
  // the missing Ctrl-Z is all there is to notice.
  noz.write("nodelist.099",
            fine + " : " + std::to_string(crc16(0, ",1,N,L,S,1-1-1,300,CM\r\n")) + "\r\n,1,N,L,S,1-1-1,300,CM\r\n");
  ASSERT_EQ(noz.run({"nodelist.099"}).exitcode, 0);
  EXPECT_NE(noz.read("results/nodelist.099.0").find("Total number of errors in nodelist: 0\n"), std::string::npos);
  const auto log = splitlines(maskstamps(noz.log()));
  // The two notices stand between the identification line at index 3 and the closing line at index
  // 6.
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[4], "*  DD.MM.YYYY HH:MM:SS No Ctrl-Z at the end of the nodelist. ");
  // Its one entry stands above any zone: outside resultrange 2.
  EXPECT_EQ(log[5], "*  DD.MM.YYYY HH:MM:SS The range (Zone 2) holds no entry of the list. ");
}

// A line beyond 16 MiB ends the run where it stands, whatever the jobs
// and the source: nothing reported, the history as it was.
TEST(MainRun, LineBeyond16MiBEndsTheRunAndLeavesTheHistory) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", sourcefile("config/Zorvane.cfg"));
  const std::string list = sourcefile("examples/nodelist.352");
  dir.write("nodelist.352", list);
  // A normal run first, so that there are a report and history files which the failing runs could
  // damage.
  ASSERT_EQ(dir.run({"nodelist.352"}).exitcode, 0);
  const std::vector<std::string> results = dir.list("results");
  const std::string holddown = dir.read("HoldDown.dat");
  const std::string lastrun = dir.read("LastRun.dat");

  std::size_t at = 0;
  for (int line = 0; line < 9; ++line) at = list.find('\n', at) + 1;
  const std::string longer =
      list.substr(0, at) + ",9999,N," + std::string(20'000'000, 'L') + ",S,1-1-1,300,CM\r\n" + list.substr(at);
  // 20,000,000 characters in one field are well over 16 MiB, which is 16,777,216 bytes. The plain
  // file and the gzip hold the same text, so both sources must fail at the same line.
  dir.write("nodelist.352", longer);
  ASSERT_TRUE(writearchive(dir.path() + "nodelist.352.gz", ArchiveFormat::gz, {{"nodelist.352", longer}}));
  for (const char* name : {"nodelist.352", "nodelist.352.gz"}) {
    for (const char* jobs : {"1", "4"}) {
      SCOPED_TRACE(std::string(name) + " --jobs " + jobs);
      // The streams are kept apart so that the error output can be compared whole: this one
      // message and nothing else.
      const RunOutput out = dir.run({"--jobs", jobs, name}, "", Streams::apart);
      EXPECT_EQ(out.exitcode, 8);
      EXPECT_EQ(out.errors, " Nodelist line 10 is longer than 16 MiB.\n");
      EXPECT_NE(dir.log().find("Nodelist line 10 is longer than 16 MiB. " + std::string(name)), std::string::npos);
      EXPECT_EQ(dir.list("results"), results);
      EXPECT_EQ(dir.read("HoldDown.dat"), holddown);
      EXPECT_EQ(dir.read("LastRun.dat"), lastrun);
    }
  }
}

// A list too small for threads sets up nothing of the thread library: not
// its allocator, which it loads when first asked anything (about 0.3 ms of
// such a run); --jobs asks it, and shows that the dynamic loader's trace
// would tell.
TEST(MainRun, SmallListSetsUpNothingOfTheThreadLibrary) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", minimalconfig);
  dir.write("nodelist.007",
            ";A Test Nodelist for Friday, January 7, 2000 -- Day number 007 : 1\r\n"
            "Zone,2,Z,L,S,1-1-1,300,CM\r\nHost,240,H,L,S,1-1-1,300,CM\r\n,1,N,L,S,1-1-1,300,CM\r\n");
  // Runs with the loader's trace switched on and looks for the allocator's name in the console
  // output. The exit code is checked too, as a run that broke off early would show no trace
  // either.
  const auto loadsallocator = [&](const std::vector<std::string>& options) {
    std::vector<std::string> args = options;
    args.push_back("nodelist.007");
    const RunOutput out = dir.run(args, "export LD_DEBUG=libs");
    EXPECT_EQ(out.exitcode, 0) << out.console;
    return out.console.find("libtbbmalloc") != std::string::npos;
  };
  // The counter-check comes first: if the name does not show up even with two jobs, its absence
  // below would prove nothing, so the test is skipped.
  if (!loadsallocator({"--jobs", "2"})) GTEST_SKIP() << "the dynamic loader shows no trace of the library's allocator";
  EXPECT_FALSE(loadsallocator({}));
  EXPECT_FALSE(loadsallocator({"--jobs", "1"}));
}
