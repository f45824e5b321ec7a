// End-to-end runs with --diff and --write-list: the list a diff makes is
// checked as that list given as a file would be, written in its
// distribution form, and a diff that does not apply ends the run before
// anything is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/crc16.h"
#include "platform/archivewriter.h"
#include "testsupport/programdir.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Two runs differ in this line by the clock alone. Both reports go through here before they are
// compared, so the rebuilt line ends are the same on both sides.
std::string withoutdatetime(const std::string& report) {
  std::string body;
  for (const std::string& line : splitlines(report))
    if (!line.starts_with("Date/Time:")) body += line + "\n";
  return body;
}

// A list of the body's lines after its identification line, whose CRC is
// right unless crc is given.
std::string listof(const std::string& date, int daynumber, const std::vector<std::string>& body,
                   const char* end = "\r\n", const std::string& crc = "") {
  // The sum starts at 0 and leaves out the identification line, which has to carry the result.
  std::uint16_t sum = 0;
  std::string text;
  for (const std::string& line : body) {
    // Summed with CR LF whatever end is, so a list written with other line ends still names the
    // CRC of its CR LF form.
    sum = crc16(sum, line + "\r\n");
    text += line + end;
  }
  return ";A DiffNet Nodelist for " + date + " -- Day number " + std::to_string(daynumber) + " : " +
         (crc.empty() ? std::to_string(sum) : crc) + end + text + "\x1a";
}

// The entries of a small net, some with findings, some Hold or Down.
std::vector<std::string> oldbody() {
  // The body has 303 lines: the comment, the zone, the host and 300 nodes. The C and D counts of a
  // diff that applies must add up to 303, as its first line is dealt with separately.
  std::vector<std::string> body = {
      ";S Old news",
      "Zone,2,Zone_Two,Europe,Zed_Sysop,49-30-5550000,9600,CM,XA,V34",
      "Host,240,Net_240,Berlin,Hans_Sysop,49-30-5550001,9600,CM,XA,V34",
  };
  for (int node = 1; node <= 300; ++node) {
    // Hold falls on nodes 7, 57 and so on to 257, Down on 3, 43 and so on to 283; no node meets
    // both conditions. For the others the keyword is empty and the line starts with its comma.
    const std::string keyword = node % 50 == 7 ? "Hold" : node % 40 == 3 ? "Down" : "";
    // Nodes 9, 18 and so on to 297 get the bad rate, which gives the report something to find.
    const std::string baud = node % 9 == 0 ? "1234" : "9600";  // 1234 is no baud rate
    body.push_back(keyword + "," + std::to_string(node) + ",Node_" + std::to_string(node) + ",Berlin,Sysop_" +
                   std::to_string(node) + ",49-30-555" + std::to_string(1000 + node) + "," + baud + ",CM,XA,V34");
  }
  return body;
}

// One step of a hand-made diff body: a command and the lines it adds.
struct Step {
  // A adds lines from the diff, C copies lines of the old list and D skips them.
  char command;
  int count;
  // Filled for A alone, and then with at least count lines, because makediff reads that many
  // without a check.
  std::vector<std::string> added;
};

// The diff taking the old list to the new one (its first line replaced),
// and the new list's body, made by the steps from the old body.
struct MadeDiff {
  std::string diff;
  std::vector<std::string> newbody;
};

// Writes the diff and carries it out at the same time, so the expected new list does not depend on
// the program under test. C and D together must not ask for more lines than old holds, as the
// index is not checked.
MadeDiff makediff(const std::string& oldlist, const std::vector<std::string>& old, const std::string& newidline,
                  const std::vector<Step>& steps) {
  MadeDiff made;
  // A diff opens with the first line of the list it applies to. D1 and A1 then swap that line for
  // the new identification line, so the steps deal with the body alone.
  made.diff = oldlist.substr(0, oldlist.find("\r\n")) + "\r\nD1\r\nA1\r\n" + newidline + "\r\n";
  // The position in the old body. C and D move it on, A leaves it: C100, D3, C200 ends at 303 with
  // 300 lines in the new body.
  std::size_t at = 0;
  for (const Step& step : steps) {
    made.diff += step.command + std::to_string(step.count) + "\r\n";
    for (int i = 0; i < step.count; ++i) {
      if (step.command == 'A') {
        made.diff += step.added[i] + "\r\n";
        made.newbody.push_back(step.added[i]);
      } else if (step.command == 'C') {
        // Copied lines go to the new body but not into the diff, where the command stands for
        // them.
        made.newbody.push_back(old[at++]);
      } else {
        ++at;
      }
    }
  }
  made.diff += "\x1a";
  return made;
}

// Works on lists with CR LF ends. Without a CR LF in the text find gives npos and the whole text
// comes back.
std::string idlineof(const std::string& list) { return list.substr(0, list.find("\r\n")); }

// A diff and the new list it makes, both built by hand from the old list.
struct Week {
  // The three belong together: diff applied to oldlist must give newlist byte for byte, including
  // the CRC in its identification line.
  std::string oldlist;
  std::string diff;
  std::string newlist;
};

// Runs makediff twice, because the new identification line names the CRC of the new body, and that
// body is known only once the steps are done. The first pass has "x" in place of that line; its
// diff is dropped and its body kept. The second pass yields the same body and the real diff.
Week weekof(const std::vector<Step>& steps) {
  Week week;
  const std::vector<std::string> old = oldbody();
  week.oldlist = listof("Friday, April 2, 2027", 92, old);
  // The new body first, for the CRC of the new identification line.
  const MadeDiff draft = makediff(week.oldlist, old, "x", steps);
  week.newlist = listof("Friday, April 9, 2027", 99, draft.newbody);
  week.diff = makediff(week.oldlist, old, idlineof(week.newlist), steps).diff;
  return week;
}

// 100 rounds of C2, D1, A1 and a last C3 make 301 commands and use up all 303 old lines (100 x 3 +
// 3). The first round deletes the third line, which is the Host line, so the nodes then follow the
// zone directly.
std::vector<Step> manysteps() {
  std::vector<Step> steps;
  for (int i = 0; i < 100; ++i) {
    steps.push_back({'C', 2, {}});
    steps.push_back({'D', 1, {}});
    // Numbers 500 to 599 lie above the old nodes 1 to 300, so no added node repeats one that was
    // kept.
    steps.push_back({'A',
                     1,
                     {"," + std::to_string(500 + i) + ",New_" + std::to_string(i) + ",Berlin,New_Sysop_" +
                      std::to_string(i) + ",49-30-556" + std::to_string(1000 + i) + ",9600,CM"}});
  }
  steps.push_back({'C', 3, {}});
  return steps;
}

// The outputs of a run that compare across the two ways of giving a list.
struct Outputs {
  std::string report;
  std::string json;
  std::string holddown;
  std::string lastrun;
  std::string console;
};

// Reads out.json under that fixed name, so the run must have been given --json out.json. The
// report is stripped of its time line here, the other files are taken as they are.
Outputs outputsof(const TempProgramDir& dir, const std::string& report, const RunOutput& out) {
  return Outputs{withoutdatetime(dir.read("results/" + report)), dir.read("out.json"), dir.read("HoldDown.dat"),
                 dir.read("LastRun.dat"), out.console};
}

// Takes the project's own configuration instead of a minimal one, so these runs go through the
// checks it switches on.
void prepare(const TempProgramDir& dir) { dir.write("Zorvane.cfg", sourcefile("config/Zorvane.cfg")); }

// Two directories get the same previous week. One is then given the old list and a diff, the other
// the finished new list, and report, JSON and both history files must agree. In the second case
// D1, C10, D1 and C291 use up the 303 old lines; the second D1 takes out node 9.
TEST(Nodediff, TheListADiffMakesIsCheckedAsThatListGivenAsAFile) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"all copied", {{'C', 303, {}}}},
      {"comment replaced, a node deleted, nodes added at the end",
       {{'D', 1, {}},
        {'A', 2, {";S New news", ";S More news"}},
        {'C', 10, {}},
        {'D', 1, {}},
        {'C', 291, {}},
        {'A',
         2,
         {",901,Far,Berlin,Far_Sysop,49-30-5550901,9600,CM", "Down,902,Gone,Berlin,G_Sysop,-Unpublished-,300,CM"}}}},
      {"several hundred commands", manysteps()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Week week = weekof(c.steps);
    // Last week's run in both, so that the history is carried forward.
    TempProgramDir fromdiff;
    TempProgramDir fromfile;
    for (const TempProgramDir* dir : {&fromdiff, &fromfile}) {
      prepare(*dir);
      dir->write("NODELIST.092", week.oldlist);
      ASSERT_EQ(dir->run({"-q", "NODELIST.092"}).exitcode, 0);
    }
    fromdiff.write("NODEDIFF.099", week.diff);
    fromfile.write("NODELIST.099", week.newlist);
    const RunOutput diffrun = fromdiff.run({"--diff", "NODEDIFF.099", "--json", "out.json", "NODELIST.092"});
    const RunOutput filerun = fromfile.run({"--json", "out.json", "NODELIST.099"});
    ASSERT_EQ(diffrun.exitcode, 0) << diffrun.console;
    ASSERT_EQ(filerun.exitcode, 0) << filerun.console;
    // No file NODELIST.099 exists in this directory: the name is that of the list made, with its
    // two sources in brackets.
    EXPECT_TRUE(contains(diffrun.console, "\n Checking nodelist NODELIST.099 (NODELIST.092 + NODEDIFF.099)\n"))
        << diffrun.console;
    EXPECT_TRUE(contains(fromdiff.log(), " Checking nodelist NODELIST.099 (NODELIST.092 + NODEDIFF.099)\n"));
    const Outputs made = outputsof(fromdiff, "NODELIST.099.0", diffrun);
    const Outputs given = outputsof(fromfile, "NODELIST.099.0", filerun);
    EXPECT_EQ(made.report, given.report);
    EXPECT_EQ(made.json, given.json);
    EXPECT_EQ(made.holddown, given.holddown);
    EXPECT_EQ(made.lastrun, given.lastrun);
    // No CRC finding means that the list put together from the diff has the very sum its new
    // identification line names.
    EXPECT_FALSE(contains(made.report, "CRC")) << made.report;
    EXPECT_TRUE(contains(made.report, "1234")) << made.report;  // the findings are there
  }
}

// The argument is a pattern that fits several files, and the right list is the one whose first
// line the diff repeats. Inside a zip the diff is found by its name among other files. For the
// gzip the expected name is that of the archive without .gz, not the member name given when it was
// written.
TEST(Nodediff, TheListIsChosenByTheDiffsFirstLineAndCanComeZipped) {
  const Week week = weekof({{'C', 100, {}}, {'D', 3, {}}, {'C', 200, {}}});
  struct Case {
    const char* what;
    ArchiveFormat format;
    std::vector<ArchiveFile> members;
    const char* diff;
    const char* shown;
  } cases[] = {
      {"NODEDIFF.Z99 beside a readme",
       ArchiveFormat::zip,
       {{"README", "x"}, {"NODEDIFF.099", week.diff}},
       "lists/NODEDIFF.Z99",
       "lists/NODEDIFF.Z99 (NODEDIFF.099)"},
      {"an othernet's DIFFNET.D99 zipped",
       ArchiveFormat::zip,
       {{"FILE_ID.DIZ", "x"}, {"DIFFNET.D99", week.diff}},
       "lists/DIFFNET.Z99",
       "lists/DIFFNET.Z99 (DIFFNET.D99)"},
      {"the only file of a gzip",
       ArchiveFormat::gz,
       {{"whatever", week.diff}},
       "lists/0diff.gz",
       "lists/0diff.gz (0diff)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempProgramDir dir;
    prepare(dir);
    // The empty file brings the directory lists into being before the archives are written to it.
    dir.write("lists/.keep", "");
    ASSERT_TRUE(writearchive(dir.path() + c.diff, c.format, c.members));
    // The newest list of the pattern is not the one the diff wants; the old
    // list zipped is.
    dir.write("lists/NODELIST.150", listof("Friday, May 30, 2027", 150, {";S other"}));
    ASSERT_TRUE(writearchive(dir.path() + "lists/NODELIST.Z92", ArchiveFormat::zip, {{"NODELIST.092", week.oldlist}}));
    // The pattern takes in the diff, which begins with the same line.
    const RunOutput out = dir.run({"--diff", c.diff, "lists/*"});
    ASSERT_EQ(out.exitcode, 0) << out.console;
    EXPECT_TRUE(
        contains(out.console,
                 std::string("Checking nodelist NODELIST.099 (lists/NODELIST.Z92 (NODELIST.092) + ") + c.shown + ")\n"))
        << out.console;
    EXPECT_EQ(dir.list("results"), std::vector<std::string>{"NODELIST.099.0"});
  }
}

// In an archive the names decide: NODEDIFF.099 fits nodediff.* and OTHER.D99 fits *.Dnn, so the
// second case has two candidates and the run must not pick one. The contents are mere letters, as
// the run ends before they matter.
TEST(Nodediff, AnArchiveWithoutOneNodediffIsNamedWithTheReason) {
  struct Case {
    std::vector<ArchiveFile> members;
    const char* reason;
  } cases[] = {
      {{{"README", "x"}, {"FILE_ID.DIZ", "y"}},
       "Is a zip archive without a nodediff: no file in it is named nodediff.* or *.Dnn."},
      {{{"NODEDIFF.099", "x"}, {"OTHER.D99", "y"}},
       "Is a zip archive that holds several nodediffs: NODEDIFF.099, OTHER.D99."},
  };
  for (const Case& c : cases) {
    TempProgramDir dir;
    prepare(dir);
    // The old list is in place and fits, which leaves the archive as the one reason to fail.
    dir.write("NODELIST.092", weekof({{'C', 303, {}}}).oldlist);
    ASSERT_TRUE(writearchive(dir.path() + "NODEDIFF.Z99", ArchiveFormat::zip, c.members));
    const RunOutput out = dir.run({"--diff", "NODEDIFF.Z99", "NODELIST.092"});
    EXPECT_EQ(out.exitcode, 8);
    EXPECT_TRUE(contains(out.console, std::string(" Could not open nodediff (NODEDIFF.Z99)\n ") + c.reason + "\n"))
        << out.console;
    EXPECT_TRUE(dir.list("results").empty());
  }
}

TEST(Nodediff, WriteListWritesTheDistributionFormAndNeverReplaces) {
  // Old list and diff with LF ends: the list written has CR LF and a Ctrl-Z.
  const Week week =
      weekof({{'C', 50, {}}, {'A', 1, {",999,Added,Berlin,A_Sysop,-Unpublished-,300,CM"}}, {'C', 253, {}}});
  // Drops a CR just where an LF follows; a CR elsewhere stays. The length test comes first so that
  // the last character is not compared with one past the end.
  const auto lf = [](std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
  };
  TempProgramDir dir;
  prepare(dir);
  dir.write("NODELIST.092", lf(week.oldlist));
  dir.write("NODEDIFF.099", lf(week.diff));
  dir.write("lists/.keep", "");
  const RunOutput out = dir.run({"--diff", "NODEDIFF.099", "--write-list", "lists", "NODELIST.092"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  // Byte for byte the CR LF form, although both inputs had bare LF ends. The CRC in the
  // identification line fits it, because listof sums with CR LF.
  EXPECT_EQ(dir.read("lists/NODELIST.099"), week.newlist);
  EXPECT_TRUE(contains(out.console, " Nodelist written to lists/NODELIST.099.\n")) << out.console;
  // The full listing also shows that no temporary file is left beside the new list.
  EXPECT_EQ(dir.list("lists"), (std::vector<std::string>{".keep", "NODELIST.099"}));
  // The LF lines of the list that was made are a finding; the list written is not.
  EXPECT_TRUE(contains(dir.read("results/NODELIST.099.0"), "Not ended by CR LF:"))
      << dir.read("results/NODELIST.099.0");

  // A second run finds the list there: the report is still written, the file kept, exit 8.
  dir.write("lists/NODELIST.099", "mine");
  const RunOutput again = dir.run({"--diff", "NODEDIFF.099", "--write-list", "lists", "NODELIST.092"});
  EXPECT_EQ(again.exitcode, 8) << again.console;
  EXPECT_EQ(dir.read("lists/NODELIST.099"), "mine");
  // The failed write does not cost the report: it is there under the next number, .1, beside the
  // .0 of the first run.
  EXPECT_TRUE(dir.exists("results/NODELIST.099.1"));
  EXPECT_TRUE(contains(again.console, " Could not write nodelist (lists/NODELIST.099)\n File exists.\n"))
      << again.console;
  EXPECT_TRUE(contains(dir.log(), "! ")) << dir.log();
  EXPECT_EQ(dir.list("lists"), (std::vector<std::string>{".keep", "NODELIST.099"}));

  const RunOutput help = dir.run({"--help"});
  EXPECT_TRUE(contains(help.console, "--diff FILE")) << help.console;
  EXPECT_TRUE(contains(help.console, "--write-list DIR")) << help.console;
  // --write-list without --diff is refused as a wrong use of the options, since there is no newly
  // made list to write.
  const RunOutput alone = dir.run({"--write-list", "lists", "NODELIST.092"});
  EXPECT_EQ(alone.exitcode, 8);
  EXPECT_TRUE(contains(alone.console, "Option needs --diff (--write-list).")) << alone.console;
}

TEST(Nodediff, AListWhoseCrcFailsAfterTheDiffIsFoundSo) {
  const Week week = weekof({{'C', 303, {}}});
  TempProgramDir dir;
  prepare(dir);
  dir.write("NODELIST.092", week.oldlist);
  // The diff's new identification line names a CRC the list does not have.
  std::string diff = week.diff;
  const std::string idline = idlineof(week.newlist);
  // Keeps the line up to the colon and the blank after it and puts 1 in place of the CRC, so "Day
  // number 99 : 12345" would become "Day number 99 : 1". The diff still applies; a wrong sum is a
  // finding in the report and the exit code stays 0.
  diff.replace(diff.find(idline), idline.size(), idline.substr(0, idline.rfind(':') + 2) + "1");
  dir.write("NODEDIFF.099", diff);
  const RunOutput out = dir.run({"--diff", "NODEDIFF.099", "NODELIST.092"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  EXPECT_TRUE(contains(dir.read("results/NODELIST.099.0"), "CRC")) << dir.read("results/NODELIST.099.0");
}

TEST(Nodediff, ADiffThatDoesNotApplyEndsTheRunAndTouchesNothing) {
  const Week week = weekof({{'C', 303, {}}});
  const std::string first = idlineof(week.oldlist);
  struct Case {
    const char* what;
    std::string diff;
    std::vector<std::string> console;
  } cases[] = {
      {"no list begins with its first line",
       ";A DiffNet Nodelist for Friday, March 26, 2027 -- Day number 85 : 1\r\nC304\r\n",
       {" No nodelist for nodediff (NODEDIFF.099)",
        " NODEDIFF.099 applies to the nodelist of Friday, March 26, 2027 (day number 85); none of NODELIST.* begins "
        "with its first line."}},
      {"a line that is no command",
       first + "\r\nC3\r\nCopy 4\r\n",
       {" Nodediff line is no command (NODEDIFF.099 line 3)",
        " Line 3 of NODEDIFF.099 reads \"Copy 4\": a command is A, C or D and a count."}},
      {"an add past the diff's end",
       first + "\r\nC304\r\nA2\r\n,1\r\n",
       {" Nodediff adds lines it does not hold (NODEDIFF.099 line 3)",
        " Line 3 of NODEDIFF.099 adds 2 lines; NODEDIFF.099 ends after 1 of them."}},
      {"a copy past the list's end",
       first + "\r\nC300\r\nD5\r\n",
       {" Nodediff runs past the end of nodelist (NODEDIFF.099 line 3)",
        " Line 3 of NODEDIFF.099 deletes 5 lines; NODELIST.092 ends after 4 of them."}},
      {"lines of the list left over",
       first + "\r\nC300\r\n",
       {" Nodediff leaves lines of nodelist (NODEDIFF.099)",
        " NODELIST.092 has 4 lines left after the last command (line 2 of NODEDIFF.099), from line 301 on."}},
      {"an empty diff", "", {" Nodediff is empty (NODEDIFF.099)", " NODEDIFF.099 holds no line."}},
      {"a diff of its first line alone",
       first + "\r\n\x1a",
       {" Nodediff is empty (NODEDIFF.099)", " NODEDIFF.099 holds no command after its first line."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempProgramDir dir;
    prepare(dir);
    dir.write("NODELIST.092", week.oldlist);
    // A good run first, so that there is a report and a history to compare with after the failed
    // one.
    ASSERT_EQ(dir.run({"-q", "NODELIST.092"}).exitcode, 0);
    const std::string holddown = dir.read("HoldDown.dat");
    const std::string lastrun = dir.read("LastRun.dat");
    dir.write("NODEDIFF.099", c.diff);
    dir.write("out/.keep", "");
    const RunOutput out = dir.run({"--diff", "NODEDIFF.099", "--write-list", "out", "NODELIST.*"});
    EXPECT_EQ(out.exitcode, 8) << out.console;
    // Joined into one text, so the message and its explanation must follow each other directly and
    // in this order.
    std::string expected;
    for (const std::string& line : c.console) expected += line + "\n";
    EXPECT_TRUE(contains(out.console, expected)) << out.console;
    EXPECT_TRUE(contains(dir.log(), "! ")) << dir.log();
    // The one report is that of the first run; the failed run must not add its own, nor leave
    // anything in the output directory.
    EXPECT_EQ(dir.list("results"), std::vector<std::string>{"NODELIST.092.0"});
    EXPECT_EQ(dir.read("HoldDown.dat"), holddown);
    EXPECT_EQ(dir.read("LastRun.dat"), lastrun);
    EXPECT_EQ(dir.list("out"), std::vector<std::string>{".keep"});
  }
}

}  // namespace
