// The configuration check end to end: what it shows of a configuration,
// every mistake named with its line, its exit codes, and that it writes
// nothing into the program directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/programdir.h"

namespace {

using Strings = std::vector<std::string>;

// One mistake of each kind, and lines around them that read.
const char* const mistakes =
    "; one mistake of each kind\n"       // 1
    "[general]\n"                        // 2
    "numberfields=8\n"                   // 3
    "numberfieldmin one\n"               // 4
    "keepresult\n"                       // 5
    "[checkz]\n"                         // 6
    "checkascii\n"                       // 7
    "[checks]\n"                         // 8
    "checkasci\n"                        // 9
    "checkncflag\n"                      // 10
    "[accepted]\n"                       // 11
    "2:240/5 Unknown user flag my\n"     // 12
    "2:240 Unknown user flag my\n"       // 13
    "[rules]\n"                          // 14
    "if keyword(hub) then flag(CM)\n"    // 15
    "if keyword(hub) then flag (CM)\n";  // 16

}  // namespace

TEST(CheckConfig, ShippedConfigurationHasNoProblemAndNothingIsWritten) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", sourcefile("config/Zorvane.cfg"));
  const Strings before = dir.list();
  const RunOutput out = dir.run({"--check-config"}, "", Streams::apart);
  EXPECT_EQ(out.exitcode, 0) << out.console << out.errors;
  EXPECT_EQ(out.errors, "");
  EXPECT_TRUE(out.console.starts_with("\n Configuration file " + dir.path() + "Zorvane.cfg\n\n")) << out.console;
  EXPECT_TRUE(out.console.ends_with("\n No problems found.\n")) << out.console;
  for (const char* row :
       {" [general]                  9  12 keys\n", " [phone placeholders]     185  1 item\n",
        " [accepted]               194  0 accepted findings\n", " [rules]                  204  0 rules\n"})
    EXPECT_NE(out.console.find(row), std::string::npos) << row << out.console;
  EXPECT_NE(out.console.find(" Switches on: keepresult, keepholddownbackup, splitmailperiodflags,"), std::string::npos);
  EXPECT_NE(out.console.find("checkredundanthub sysop\n"), std::string::npos);
  // No log, no lock file, no work file, no results directory.
  EXPECT_EQ(dir.list(), before);
  // Quiet and clean: nothing at all.
  const RunOutput quiet = dir.run({"-q", "--check-config"});
  EXPECT_EQ(quiet.exitcode, 0);
  EXPECT_EQ(quiet.console, "");
}

TEST(CheckConfig, NamesEveryMistakeWithItsLine) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", mistakes);
  const std::string cfg = dir.path() + "Zorvane.cfg:";
  const Strings problems = {
      cfg + "3: numberfields=8: key joined to its value by \"=\" (a blank separates them)",
      cfg + "4: numberfieldmin: one is not a number (read as 0)",
      cfg + "6: [checkz]: unknown section, not read ([checks]?)",
      cfg + "9: checkasci: unknown key (checkascii?)",
      cfg + "13: [accepted]: address 2:240 is no zone:net/node pattern",
      cfg + "15: incorrect rule (no blank after the consequence kind \"flag\"): if keyword(hub) then flag(CM)",
  };
  const RunOutput out = dir.run({"--check-config"}, "", Streams::apart);
  EXPECT_EQ(out.exitcode, 1) << out.console;
  EXPECT_EQ(out.errors, "");
  Strings expected = {
      "",
      " Configuration file " + dir.path() + "Zorvane.cfg",
      "",
      " Section                 Line  Holds",
      " [general]                  2  3 keys",
      " [checks]                   8  2 keys",
      " [baud rates]                  not present",
      " [modem flags]                 not present",
      " [modem user flags]            not present",
      " [isdn flags]                  not present",
      " [isdn user flags]             not present",
      " [internet flags]              not present",
      " [internet user flags]         not present",
      " [other flags]                 not present",
      " [other user flags]            not present",
      " [phone placeholders]          not present",
      " [accepted]                11  1 accepted finding",
      " [rules]                   14  1 rule",
      "",
      " Switches on: keepresult, checkncflag",
      "",
      " Rules read: 1",
      "   line 16: if keyword(hub) then flag (CM)",
      "",
  };
  // The same list serves the full text here and the quiet output below, so both forms must word a
  // problem alike.
  expected.insert(expected.end(), problems.begin(), problems.end());
  // The 6 is written out by hand and must match the number of entries in problems.
  expected.insert(expected.end(), {"", " Problems found: 6."});
  EXPECT_EQ(splitlines(out.console), expected);
  // Besides the configuration only the program itself is there, so a log, lock or results
  // directory would fail this.
  EXPECT_EQ(dir.list(), (Strings{"Zorvane.cfg", "zorvane"}));

  // The long option name and the other order of arguments are used on purpose of coverage: the
  // first test has -q in front.
  const RunOutput quiet = dir.run({"--check-config", "--quiet"});
  EXPECT_EQ(quiet.exitcode, 1);
  EXPECT_EQ(splitlines(quiet.console), problems);
}

TEST(CheckConfig, ReadsTheDirectoryOfTheRunAndTakesNoNodelist) {
  TempProgramDir exe;
  TempProgramDir other;
  other.write("Zorvane.cfg", "[checks]\ncheckasci\n");
  // --dir and ZORVANE_DIR choose the file as for a run.
  RunOutput out = exe.run({"--check-config", "--dir", other.path()});
  // exe has no Zorvane.cfg of its own yet, so a result of 1 can only come from the file in other;
  // reading the wrong directory would be fatal and give 8.
  EXPECT_EQ(out.exitcode, 1) << out.console;
  EXPECT_NE(out.console.find(other.path() + "Zorvane.cfg:2: checkasci: unknown key (checkascii?)\n"), std::string::npos)
      << out.console;
  // The second argument is a piece of shell run ahead of the program, hence the quoting of the
  // path.
  out = exe.run({"--check-config"}, "export ZORVANE_DIR=" + shellquoted(other.path()));
  EXPECT_EQ(out.exitcode, 1) << out.console;

  // No file: a run would copy the template into a given directory; the
  // check creates nothing and says so.
  TempProgramDir empty;
  // The program is started from exe, so this directory can do without its copy. Removing it lets
  // the last check ask for an empty directory.
  std::remove((empty.path() + "zorvane").c_str());
  out = exe.run({"--check-config", "-d", empty.path()}, "", Streams::apart);
  // 8 tells a check that could not run from one that found problems, which gives 1.
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_EQ(out.console, "");
  EXPECT_EQ(out.errors, " Could not open configuration file. (" + empty.path() +
                            "Zorvane.cfg)\n A run copies the template Zorvane.cfg here first; this check creates "
                            "nothing.\n");
  EXPECT_TRUE(empty.list().empty());

  // A nodelist beside it is a usage error, as any other.
  exe.write("Zorvane.cfg", sourcefile("config/Zorvane.cfg"));
  // exe has the shipped configuration by now, so the failure can only be due to the extra
  // argument, not to a missing file.
  out = exe.run({"--check-config", "nodelist.352"}, "", Streams::apart);
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_TRUE(out.errors.starts_with(" Option takes no nodelist (--check-config).\n")) << out.errors;
}

// Every run tells that --check-config has something to name, on the
// console (also when quiet) and in the log, and reads on as before.
TEST(CheckConfig, EveryRunCountsTheProblemsOfEachKind) {
  const char* const kinds[] = {
      // Those a new user met: a check silently off, a key misspelt, a
      // number read as 0, a section that is not read.
      "[checks]\n checkascii\n",
      "[checks]\nchecklineend\n",
      "[general]\nnumberfields eight\n",
      "[phone placeholder]\n-Unpublished-\n",
      "stray\n[general]\n",
      "[checks]\ncheckascii\n[CHECKS]\ncheckncflag\n",
      "[general]\ncheckascii\n",
      "[general]\nnumberfields=8\n",
      "[general]\nnumberfieldmax 99999999999\n",
      "[general]\nnumberfields\n",
      "[general]\nnumberfields 300\n",
      "[general]\nresultrange all\n",
      "[general]\nkeepresult no\n",
      "[checks]\ncheckredundanthub sysop,phon\n",
      "[baud rates]\n300, 1200\n",
      "[accepted]\n2:240 Unknown\n",
      "[rules]\nif keyword(hub) then flag(CM)\n",
      "[rules]\nif keyword(boss) then flag (CM)\n",
  };
  const std::string line = "Configuration problems: 1. Run zorvane --check-config to see which.\n";
  for (const char* const config : kinds) {
    SCOPED_TRACE(config);
    TempProgramDir dir;
    dir.write("Zorvane.cfg", config);
    dir.write("list", "Zone,2,Z,L,S,1-1-1,300,CM\r\n");
    // --check-config names one problem.
    EXPECT_EQ(splitlines(dir.run({"--check-config", "-q"}).console).size(), 1u);
    const RunOutput out = dir.run({"list"});
    EXPECT_EQ(out.exitcode, 0) << out.console;
    EXPECT_NE(out.console.find("\n " + line), std::string::npos) << out.console;
    EXPECT_NE(maskstamps(dir.log()).find("\n*  DD.MM.YYYY HH:MM:SS " + line), std::string::npos) << dir.log();
    const RunOutput quiet = dir.run({"-q", "list"});
    EXPECT_EQ(quiet.exitcode, 0) << quiet.console;
    // (A resultrange that does not read may leave a range that holds
    // nothing, which is told as well.)
    EXPECT_TRUE(quiet.console.starts_with(" " + line)) << quiet.console;
    EXPECT_NE(quiet.console.find("\n Errors found: "), std::string::npos) << quiet.console;
  }
  // The count is --check-config's; the run's own lines are those of a
  // clean configuration but for it.
  TempProgramDir dir;
  dir.write("Zorvane.cfg", "[general]\nkeepresult\nnumberfields=8\n[checks]\ncheckasci\n\tcheckncflag\n");
  dir.write("list", "Zone,2,Z,L,S,1-1-1,300,CM\r\n");
  EXPECT_TRUE(dir.run({"--check-config"}).console.ends_with(" Problems found: 3.\n"));
  const RunOutput out = dir.run({"-q", "list"});
  EXPECT_EQ(out.console,
            " Configuration problems: 3. Run zorvane --check-config to see which.\n Checking nodelist list\n Errors "
            "found: 0.\n");
  TempProgramDir clean;
  clean.write("Zorvane.cfg", "[general]\nkeepresult\n[checks]\ncheckncflag\n");
  clean.write("list", "Zone,2,Z,L,S,1-1-1,300,CM\r\n");
  EXPECT_EQ(clean.run({"-q", "list"}).console, " Checking nodelist list\n Errors found: 0.\n");
  EXPECT_EQ(maskstamps(clean.log()).find("Configuration problems"), std::string::npos);
}
