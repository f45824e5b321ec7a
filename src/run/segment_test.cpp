// End-to-end runs with --segment: a Zone, Region, Host or Hub part checked
// inside the list it joins, replacing its part or added as a new one; only
// the findings of its entries are reported, nothing lasting is written, and
// a segment that cannot be placed ends the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/programdir.h"

namespace {

// Builds small nodelists and segments as text, runs the program on them in a temporary directory
// and compares what it prints and writes. entry makes one line, lines joins them, joinedlist is
// the list the tests share and prepare puts it on disk beside the configuration; findinglines then
// cuts a report down to what the tests compare. The entries share one running counter, so two
// calls of joinedlist give different texts. The tests rely on the order of joinedlist's lines and
// on its parts, so a change there also changes expected places, findings and line counts.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs on through the whole process and is not set back between tests, so phones and sysop names
// stay distinct between a list and a segment made later.
int counter = 0;

// An entry with a phone of its own; baud 1234 is no baud rate, a finding.
std::string entry(const std::string& keyword, int number, const std::string& baud = "9600",
                  const std::string& phone = "") {
  // The first call without a phone gives 49-30-5550001. The fixed phone 49-30-5559999 used below
  // has the same form and would be met by chance once the counter reached 9999 here.
  const std::string own = phone.empty() ? "49-30-55" + std::to_string(50000 + ++counter) : phone;
  // An empty keyword leaves the line starting with a comma, which is how an ordinary node is
  // written. The counter moves on a second time here, so a generated phone and the sysop's number
  // in the same line differ by one.
  return keyword + "," + std::to_string(number) + ",System_" + std::to_string(number) + ",Berlin,Sysop_" +
         std::to_string(++counter) + "," + own + "," + baud + ",CM,XA,V34";
}

std::string lines(const std::vector<std::string>& list) {
  std::string text;
  // The last line gets its CRLF too, so joinedlist can put the end-of-file character straight
  // behind it and the diff test can cut the text at the first CRLF.
  for (const std::string& line : list) text += line + "\r\n";
  return text;
}

// Two zones; net 101 stands in both. The CRC is wrong, which a segment's
// check does not look at; 1:101/2 and 2:250/1 have findings of their own.
std::string joinedlist() {
  return lines({";A SegNet Nodelist for Friday, April 9, 2027 -- Day number 99 : 1",
                ";S Header comment",
                entry("Zone", 1),
                entry("Region", 10),
                entry("Host", 101),
                entry("", 1),
                entry("", 2, "1234"),
                entry("Zone", 2),
                entry("Region", 24),
                entry("Host", 240),
                entry("", 1, "1234"),
                entry("Hub", 100),
                entry("", 2),
                entry("", 3),
                entry("Hub", 200),
                entry("", 4),
                entry("Host", 241),
                entry("", 1, "9600", "49-30-5559999"),
                entry("Region", 25),
                entry("Host", 250),
                entry("", 1, "1234"),
                entry("Host", 101),
                entry("", 1)}) +
         "\x1a";
}

void prepare(const TempProgramDir& dir) {
  dir.write("Zorvane.cfg", sourcefile("config/Zorvane.cfg"));
  // Makes a new list at each call, with other phones than the one before. A test that needs the
  // exact text must keep its own copy.
  dir.write("NODELIST.099", joinedlist());
}

// The report's lines that name a part or a finding.
std::vector<std::string> findinglines(const std::string& report) {
  // Stays empty for a report without an "Errors:" line, which is also what a case expecting no
  // findings compares with.
  std::vector<std::string> found;
  bool errors = false;
  for (const std::string& line : splitlines(report)) {
    // Once set, the flag stays set to the end of the report, so text after the findings would be
    // returned too. The heading itself and the ruled lines are dropped by the next condition.
    if (line.starts_with("Errors:")) errors = true;
    if (errors && !line.empty() && !line.starts_with("-") && !line.starts_with("Errors:")) found.push_back(line);
  }
  return found;
}

TEST(Segment, APartReplacesItsOwnOrJoinsThePartAboveIt) {
  // The headers expected in report come from the merged list, not from the segment: a Hub 200
  // segment has no Zone line, yet its findings stand under Zone 2, Region 2:24 and Host 2:24:240.
  // A Host directly under its Zone is headed with region 0, as in Host 3:0:300.
  struct Case {
    const char* what;
    std::vector<std::string> segment;
    std::vector<std::string> options;
    std::string shown;
    std::vector<std::string> report;  // the findings of the segment, under the headers the merged list gives
  } cases[] = {
      {"a Host replacing its net, after comments",
       {";S Net 240's own comment", entry("Host", 240), entry("", 1), entry("", 7, "1234")},
       {},
       "(Host 2:240)",
       {"Zone 2", "Region 2:24", "Host 2:24:240", "2:240/7 Illegal baud rate 1234"}},
      {"a new Host in the only region its zone would take: named by --zone",
       {entry("Host", 242), entry("", 1, "1234")},
       {"--zone", "2:25"},
       "(Host 2:242)",
       {"Zone 2", "Region 2:25", "Host 2:25:242", "2:242/1 Illegal baud rate 1234"}},
      {"a Hub replacing its hub",
       {entry("Hub", 200), entry("", 5, "1234")},
       {},
       "(Hub 2:240/200)",
       {"Zone 2", "Region 2:24", "Host 2:24:240", "Hub 2:24:240:200", "2:240/5 Illegal baud rate 1234",
        "2:240/200 No entry in Hub redundant to Hub. "}},
      {"a new Hub in the net --zone names",
       {entry("Hub", 300), entry("", 6, "1234")},
       {"--zone", "2:24:240"},
       "(Hub 2:240/300)",
       {"Zone 2", "Region 2:24", "Host 2:24:240", "Hub 2:24:240:300", "2:240/6 Illegal baud rate 1234",
        "2:240/300 No entry in Hub redundant to Hub. "}},
      {"a Region replacing its region with its hosts",
       {entry("Region", 25), entry("Host", 250), entry("", 2, "1234"), entry("Host", 251), entry("", 1)},
       {},
       "(Region 2:25)",
       {"Zone 2", "Region 2:25", "Host 2:25:250", "2:250/2 Illegal baud rate 1234"}},
      {"a new Region in the zone --zone names",
       {entry("Region", 26), entry("", 1, "1234")},
       {"--zone", "2"},
       "(Region 2:26)",
       {"Zone 2", "Region 2:26", "2:26/1 Illegal baud rate 1234"}},
      {"a Host whose --zone names its net too",
       {entry("Host", 241), entry("", 8, "1234")},
       {"--zone", "2:24:241"},
       "(Host 2:241)",
       {"Zone 2", "Region 2:24", "Host 2:24:241", "2:241/8 Illegal baud rate 1234"}},
      {"a Region replacing its own in the zone --zone names",
       {entry("Region", 25), entry("Host", 250), entry("", 1)},
       {"--zone", "2:24"},
       "(Region 2:25)",
       {}},
      {"a Zone replacing its zone",
       {entry("Zone", 1), entry("Region", 11), entry("", 3, "1234")},
       {},
       "(Zone 1)",
       {"Zone 1", "Region 1:11", "1:11/3 Illegal baud rate 1234"}},
      {"a new Zone at the end",
       {entry("Zone", 3), entry("Host", 300), entry("", 1, "1234")},
       {},
       "(Zone 3)",
       {"Zone 3", "Host 3:0:300", "3:300/1 Illegal baud rate 1234"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case keeps reports apart: the report number starts at 0 again and
    // the results directory can be compared as a whole.
    TempProgramDir dir;
    prepare(dir);
    dir.write("seg.txt", lines(c.segment));
    std::vector<std::string> arguments = {"--segment", "seg.txt", "NODELIST.099"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunOutput out = dir.run(arguments);
    // Findings do not change the exit code, so 0 is expected though most cases have some. A
    // failure here leaves the whole test, and the cases after it are not run.
    ASSERT_EQ(out.exitcode, 0) << out.console;
    // The leading line break ties the message to the start of a console line. The log is searched
    // without it, so there the message may follow other text on its line.
    EXPECT_TRUE(contains(out.console, "\n Checking segment seg.txt " + c.shown + " in NODELIST.099\n")) << out.console;
    EXPECT_TRUE(contains(dir.log(), " Checking segment seg.txt " + c.shown + " in NODELIST.099\n"));
    // Comparing the whole directory also shows that no report was named after NODELIST.099.
    EXPECT_EQ(dir.list("results"), std::vector<std::string>{"seg.txt.0"});
    // Replaced, not added twice: no address of it listed twice. The rest of
    // the list's findings (1:101/2, 2:250/1 or 2:240/1) and its CRC are left out.
    EXPECT_EQ(findinglines(dir.read("results/seg.txt.0")), c.report) << dir.read("results/seg.txt.0");
  }
}

TEST(Segment, FindsWhatTheRestOfTheListAlreadyUsesAndWritesNothingLasting) {
  TempProgramDir dir;
  prepare(dir);
  // An ordinary run comes first so that there are histories to compare with; both must be read
  // before the segment's run, or a change made by it would go unseen.
  ASSERT_EQ(dir.run({"-q", "NODELIST.099"}).exitcode, 0);
  const std::string holddown = dir.read("HoldDown.dat");
  const std::string lastrun = dir.read("LastRun.dat");
  // Hub 200 again, with a phone net 241 lists and 2:240/2, which hub 100
  // lists before it: the repeat is the segment's entry.
  dir.write("seg.txt", lines({entry("Hub", 200), entry("", 4, "9600", "49-30-5559999"), entry("", 2)}));
  const RunOutput out = dir.run({"--segment", "seg.txt", "--json", "out.json", "--split-nets", "NODELIST.099"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  const std::string report = dir.read("results/seg.txt.0");
  EXPECT_EQ(findinglines(report),
            (std::vector<std::string>{"Zone 2", "Region 2:24", "Host 2:24:240", "Hub 2:24:240:200",
                                      "2:240/2 Duplicate AKA. ", "2:240/4 Phone also listed in net 2:241 (/1) ",
                                      "2:240/200 No entry in Hub redundant to Hub. "}))
      << report;
  // The three findings are the duplicate address, the shared phone and the hub's redundancy; the
  // headers that findinglines returns with them are not counted.
  EXPECT_TRUE(contains(out.console, " Errors found: 3.")) << out.console;
  // The JSON Lines and the net reports hold the same findings; the
  // segment's entries are named by their lines in the segment file.
  const std::vector<std::string> json = splitlines(dir.read("out.json"));
  ASSERT_EQ(json.size(), 4U) << dir.read("out.json");
  EXPECT_TRUE(contains(json[0], "\"line\":3")) << json[0];
  EXPECT_TRUE(contains(json[1], "\"line\":2")) << json[1];
  // The phone finding mentions net 2:241, but it belongs to the entry in 2:240, so no file for
  // 2:241 is expected.
  EXPECT_EQ(dir.list("results/seg.txt.0.nets"), (std::vector<std::string>{"2-240.txt", "index.csv", "index.txt"}));
  EXPECT_TRUE(contains(dir.read("results/seg.txt.0.nets/2-240.txt"), "\nTotal number of errors in net 2:240: 3\n"));
  // Neither history was read for the segment nor written.
  EXPECT_EQ(dir.read("HoldDown.dat"), holddown);
  EXPECT_EQ(dir.read("LastRun.dat"), lastrun);

  // The first half shows that existing histories stay as they were; this one, in a directory
  // without an ordinary run before it, shows that missing ones are not created.
  TempProgramDir fresh;
  prepare(fresh);
  fresh.write("seg.txt", lines({entry("Host", 240), entry("", 1)}));
  ASSERT_EQ(fresh.run({"--segment", "seg.txt", "NODELIST.099"}).exitcode, 0);
  EXPECT_FALSE(fresh.exists("HoldDown.dat"));
  EXPECT_FALSE(fresh.exists("LastRun.dat"));
}

TEST(Segment, ASegmentThatCannotBePlacedEndsTheRun) {
  struct Case {
    const char* what;
    std::vector<std::string> segment;
    std::vector<std::string> options;
    // Joined in this order with line breaks between them, so the message and its detail must
    // follow each other directly on the console.
    std::vector<std::string> console;
  } cases[] = {
      {"an entry before the part line",
       {";S comment", entry("", 1), entry("Host", 240)},
       {},
       {" Segment has no part line (seg.txt line 2)",
        " Line 2 of seg.txt is an entry before any Zone, Region, Host or Hub line."}},
      {"no part line at all",
       {";S only a comment"},
       {},
       {" Segment has no part line (seg.txt)", " seg.txt holds no Zone, Region, Host or Hub line."}},
      {"a second part of its level",
       {entry("Host", 240), entry("", 1), entry("Host", 241)},
       {},
       {" Segment holds a second part (seg.txt line 3)",
        " Line 3 of seg.txt is a Host line; a segment is one part (its Host line is line 1)."}},
      {"a part above its own",
       {entry("Hub", 100), entry("", 2), entry("Region", 24)},
       {},
       {" Segment holds a second part (seg.txt line 3)",
        " Line 3 of seg.txt is a Region line; a segment is one part (its Hub line is line 1)."}},
      {"a net of two zones",
       {entry("Host", 101), entry("", 1)},
       {},
       {" Segment has no unique place (seg.txt)",
        " Host 101 stands in NODELIST.099 as Host 1:101, Host 2:101: name it with --zone Z[:R[:H]]."}},
      {"a new net of several regions",
       {entry("Host", 999), entry("", 1)},
       {},
       {" Segment has no unique place (seg.txt)",
        " NODELIST.099 has no Host 999, and it could join Region 1:10, Region 2:24, Region 2:25: name it with --zone "
        "Z[:R[:H]]."}},
      {"a --zone of no zone of the list",
       {entry("Host", 101), entry("", 1)},
       {"--zone", "3"},
       {" Zone option names no part of the list (--zone 3)", " NODELIST.099 has no Zone 3."}},
      {"a --zone of no net of the list",
       {entry("Hub", 300), entry("", 1)},
       {"--zone", "2:24:999"},
       {" Zone option names no part of the list (--zone 2:24:999)", " NODELIST.099 has no Host 2:999 in Region 2:24."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempProgramDir dir;
    prepare(dir);
    dir.write("seg.txt", lines(c.segment));
    std::vector<std::string> arguments = {"--segment", "seg.txt", "NODELIST.099"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunOutput out = dir.run(arguments);
    // EXPECT lets the remaining checks and cases go on after a failure, unlike the ASSERT in the
    // tests of runs that succeed.
    EXPECT_EQ(out.exitcode, 8) << out.console;
    std::string expected;
    for (const std::string& line : c.console) expected += line + "\n";
    EXPECT_TRUE(contains(out.console, expected)) << out.console;
    // Looks for the mark of a fatal message alone; the wording is compared on the console.
    EXPECT_TRUE(contains(dir.log(), "! ")) << dir.log();
    EXPECT_TRUE(dir.list("results").empty());
    EXPECT_FALSE(dir.exists("HoldDown.dat"));
    EXPECT_FALSE(dir.exists("LastRun.dat"));
  }
  // An entry the parser refuses is named by its line in the segment.
  TempProgramDir dir;
  prepare(dir);
  // The segment can be placed, since Host 240 has one place in the list, so the run gets as far as
  // parsing. The refused line is the third of seg.txt, after the comment and the Host.
  dir.write("seg.txt", lines({";S comment", entry("Host", 240), "Boss,17,x,y,z,1-1,300,CM"}));
  const RunOutput refused = dir.run({"--segment", "seg.txt", "NODELIST.099"});
  EXPECT_EQ(refused.exitcode, 8);
  EXPECT_TRUE(contains(refused.console, "\n Segment line 3: Boss,17,x,y,z,1-1,300,CM\n")) << refused.console;
  // Zone 2 does stand in the list, so the refusal comes from the missing --segment and not from
  // the value.
  const RunOutput alone = dir.run({"--zone", "2", "NODELIST.099"});
  EXPECT_EQ(alone.exitcode, 8);
  EXPECT_TRUE(contains(alone.console, "Option needs --segment (--zone).")) << alone.console;
  const RunOutput help = dir.run({"--help"});
  EXPECT_TRUE(contains(help.console, "--segment FILE")) << help.console;
  EXPECT_TRUE(contains(help.console, "--zone Z[:R[:H]]")) << help.console;
}

TEST(Segment, IsCheckedInsideTheListADiffMakes) {
  TempProgramDir dir;
  prepare(dir);
  // A second list with other phones than the NODELIST.099 prepare has just written. That file
  // would not pass for the list the diff makes in the last comparison.
  const std::string old = joinedlist();
  // Last week's list is the same text with another first line; the + 2 steps over the CRLF that
  // ends the old one.
  dir.write("NODELIST.092",
            ";A SegNet Nodelist for Friday, April 2, 2027 -- Day number 92 : 1\r\n" + old.substr(old.find("\r\n") + 2));
  // The diff opens with the first line of the list it applies to, deletes that line (D1), adds the
  // new one (A1) and copies the other 22 (C22). 1 + 22 are the 23 lines of joinedlist, so a line
  // added there needs a higher count here.
  dir.write("NODEDIFF.099", ";A SegNet Nodelist for Friday, April 2, 2027 -- Day number 92 : 1\r\nD1\r\nA1\r\n" +
                                old.substr(0, old.find("\r\n")) + "\r\nC22\r\n\x1a");
  dir.write("seg.txt", lines({entry("Host", 240), entry("", 1, "1234")}));
  // Puts the directory lists in place before --write-list names it.
  dir.write("lists/.keep", "");
  const RunOutput out =
      dir.run({"--diff", "NODEDIFF.099", "--segment", "seg.txt", "--write-list", "lists", "NODELIST.092"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  EXPECT_TRUE(
      contains(out.console, "\n Checking segment seg.txt (Host 2:240) in NODELIST.099 (NODELIST.092 + NODEDIFF.099)\n"))
      << out.console;
  // The list's own 2:240/1 has the same illegal baud rate, so a net added beside the old one
  // instead of replacing it would show in this comparison.
  EXPECT_EQ(findinglines(dir.read("results/seg.txt.0")),
            (std::vector<std::string>{"Zone 2", "Region 2:24", "Host 2:24:240", "2:240/1 Illegal baud rate 1234"}));
  // The list written is the one the diff made, without the segment.
  EXPECT_EQ(dir.read("lists/NODELIST.099"), old);
}

}  // namespace
