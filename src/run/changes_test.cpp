// Week over week, end to end: a short series of lists checked in one
// program directory with checkchanges, and the hold/down backup.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/programdir.h"

namespace {

namespace fs = std::filesystem;

const std::string config =
    "[general]\nkeepresult\nkeepholddownbackup\n[checks]\ncheckchanges\ncheckphonefieldempty\ncheckbaudrates\n"
    "checkholddown\n[baud rates]\n300,9600\n";

std::string idline(int day, const std::string& net = "ChangeNet") {
  return ";A " + net + " Nodelist for Friday, January " + std::to_string(day) + ", 2023 -- Day number " +
         std::to_string(day) + " : 1";
}

// Net 240 with nodes 1 to `nodes`; the changes name what differs from a
// clean node: "n:phone" an empty phone, "n:baud" baud 2400, "n:hold" Hold.
std::string list(int day, int nodes, const std::vector<std::string>& changes, const std::string& net = "ChangeNet") {
  std::string text = idline(day, net) + "\r\nZone,2,Z,L,S,1-1-1,300,CM\r\nHost,240,H,L,S,1-1-1,300,CM\r\n";
  for (int n = 1; n <= nodes; ++n) {
    const auto has = [&](const std::string& what) {
      for (const std::string& c : changes)
        if (c == std::to_string(n) + ":" + what) return true;
      return false;
    };
    text += std::string(has("hold") ? "Hold," : ",") + std::to_string(n) + ",Node_" + std::to_string(n) + ",L,S," +
            (has("phone") ? "" : "1-1-1") + "," + (has("baud") ? "2400" : "300") + ",CM\r\n";
  }
  return text;
}

// The report's text from the range line on.
std::string body(const std::string& report) { return report.substr(report.find("\nReport for ") + 1); }

// The report's header lines after the nodelist's ID.
std::string counts(const std::string& report) {
  const std::size_t at = report.find("Total number");
  return report.substr(at, report.find("------", at) - at);
}

// One program directory; each check writes the list and runs it.
class Week {
 public:
  Week() { dir.write("Zorvane.cfg", config); }
  RunOutput check(const std::string& name, const std::string& text, Streams streams = Streams::merged) {
    return check({}, name, text, streams);
  }
  // With options before the nodelist.
  RunOutput check(std::vector<std::string> options, const std::string& name, const std::string& text,
                  Streams streams = Streams::merged) {
    dir.write(name, text);
    options.push_back(name);
    last = dir.run(options, "", streams);
    return last;
  }
  // The report of the last run.
  std::string report() const {
    const std::size_t at = last.console.find(" Report written to ");
    if (at == std::string::npos) return "";
    const std::size_t start = at + 19 + dir.path().size();
    return maskstamps(dir.read(last.console.substr(start, last.console.find(".\n", start) - start)));
  }

  TempProgramDir dir;
  RunOutput last;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(WeekOverWeek, NewFixedAndUnchangedFindings) {
  Week w;
  RunOutput out = w.check("nodelist.006", list(6, 12, {"1:phone", "2:baud", "4:baud"}));
  ASSERT_EQ(out.exitcode, 0) << out.console;
  EXPECT_TRUE(
      out.console.ends_with("Thanks for using Zorvane!\n\n\n Errors found: 3 (no earlier list to compare with).\n"))
      << out.console;
  EXPECT_EQ(body(w.report()),
            "Report for all Zones, Regions, Hosts and Hubs:    3 errors.\n\n"
            "Errors: \n\n"
            "----\nZone 2\n----\nHost 2:0:240\n"
            "2:240/1 Empty phone field. \n"
            "2:240/2 Illegal baud rate 2400\n"
            "2:240/4 Illegal baud rate 2400\n");
  EXPECT_TRUE(has(w.report(), "Nodelist as a whole:    0 errors.\n\nNo earlier list to compare with.\n\nReport for"));
  EXPECT_EQ(counts(w.report()), "Total number of errors in nodelist: 3\n");

  // Node 1 fixed, node 2 unchanged, node 3 new twice over, node 4 now Hold
  // with the same fault: unchanged.
  out = w.check("nodelist.013", list(13, 12, {"2:baud", "3:phone", "3:baud", "4:baud", "4:hold"}));
  ASSERT_EQ(out.exitcode, 0) << out.console;
  const std::string second = w.report();
  EXPECT_TRUE(out.console.ends_with("Thanks for using Zorvane!\n\n\n Errors found: 4 (2 new, 1 fixed).\n"))
      << out.console;
  EXPECT_EQ(counts(second),
            "Total number of errors in nodelist: 4\n"
            "Compared with the list of January 6, 2023: 2 new, 1 fixed.\n");
  EXPECT_FALSE(has(second, "Nodelist as a whole"));
  EXPECT_EQ(body(second),
            "Report for all Zones, Regions, Hosts and Hubs:    4 errors.\n\n"
            "Errors: \n\n"
            "----\nZone 2\n----\nHost 2:0:240\n"
            "2:240/2 Illegal baud rate 2400\n"
            "+ 2:240/3 Empty phone field. \n"
            "+ 2:240/3 Illegal baud rate 2400\n"
            "2:240/4 Illegal baud rate 2400\n"
            "\n"
            "Fixed since the list of January 6, 2023:    1 errors.\n\n"
            "----\nZone 2\n----\nHost 2:0:240\n"
            "2:240/1 Empty phone field. \n");

  // Checked again, the same list is compared with the same list.
  out = w.check("nodelist.013", list(13, 12, {"2:baud", "3:phone", "3:baud", "4:baud", "4:hold"}));
  EXPECT_TRUE(out.console.ends_with("\n Errors found: 4 (2 new, 1 fixed).\n")) << out.console;
  EXPECT_EQ(w.report().substr(w.report().find("Nodelist:")), second.substr(second.find("Nodelist:")));

  // Without the switch: no comparison, no file touched.
  const std::string stored = w.dir.read("LastRun.dat");
  w.dir.write("Zorvane.cfg",
              "[general]\nkeepresult\n[checks]\ncheckphonefieldempty\ncheckbaudrates\n[baud rates]\n300\n");
  out = w.check("nodelist.020", list(20, 12, {"5:phone"}));
  EXPECT_TRUE(out.console.ends_with("\n Errors found: 1.\n")) << out.console;
  EXPECT_FALSE(has(w.report(), "+ ") || has(w.report(), "Fixed since") || has(w.report(), "Nodelist as a whole"));
  EXPECT_EQ(w.dir.read("LastRun.dat"), stored);
}

TEST(WeekOverWeek, ShrunkListAndSameDateWithOtherEntries) {
  Week w;
  w.check("nodelist.006", list(6, 20, {"1:phone"}));
  w.check("nodelist.013", list(13, 20, {"1:phone"}));
  EXPECT_TRUE(has(w.last.console, "Errors found: 1 (0 new, 0 fixed).")) << w.last.console;

  // Another list of the same date: said so, and still compared with the
  // list of the week before.
  RunOutput out = w.check("nodelist.013", list(13, 20, {"1:phone", "2:phone"}));
  EXPECT_TRUE(has(out.console, "Errors found: 3 (2 new, 0 fixed).")) << out.console;
  EXPECT_TRUE(
      has(w.report(),
          "Total number of errors in nodelist: 3\nCompared with the list of January 6, 2023: 2 new, 0 fixed.\n"));
  EXPECT_TRUE(has(w.report(),
                  "\n\nNodelist as a whole:    1 errors.\n\n+ Same date as the list checked before, but different "
                  "entries. \n\n"
                  "Report for all Zones, Regions, Hosts and Hubs:    2 errors.\n"))
      << w.report();

  // A tenth fewer is allowed (2 of 22 entries); more is reported.
  out = w.check("nodelist.020", list(20, 18, {"1:phone", "2:phone"}));
  EXPECT_TRUE(has(out.console, "Errors found: 2 (0 new, 1 fixed).")) << out.console;
  EXPECT_FALSE(has(w.report(), "fewer"));
  EXPECT_TRUE(has(w.report(),
                  "Fixed since the list of January 13, 2023:    1 errors.\n\n"
                  "Same date as the list checked before, but different entries. \n"));
  // Zone and host lines are entries too: 3 of 20 fewer.
  out = w.check("nodelist.027", list(27, 15, {"1:phone", "2:phone"}));
  EXPECT_TRUE(has(out.console, "Errors found: 3 (1 new, 0 fixed).")) << out.console;
  EXPECT_TRUE(
      has(w.report(),
          "Nodelist as a whole:    1 errors.\n\n+ The list has 17 entries, 3 fewer than the list of January 20, "
          "2023. \n\n"))
      << w.report();
}

TEST(WeekOverWeek, DamagedAndUnwritableComparisonFile) {
  Week w;
  w.check("nodelist.006", list(6, 5, {"1:phone"}));
  std::string stored = w.dir.read("LastRun.dat");
  ASSERT_FALSE(stored.empty());
  stored[stored.size() / 2] ^= 1;
  w.dir.write("LastRun.dat", stored);
  RunOutput out = w.check("nodelist.013", list(13, 5, {"2:phone"}));
  EXPECT_EQ(out.exitcode, 0) << out.console;
  EXPECT_TRUE(has(out.console, "Errors found: 1 (no earlier list to compare with).")) << out.console;
  EXPECT_TRUE(has(w.report(), "Nodelist as a whole:    0 errors.\n\nNo earlier list to compare with.\n"));
  EXPECT_TRUE(
      has(maskstamps(w.dir.log()), "\n*  DD.MM.YYYY HH:MM:SS Comparison data damaged. Comparison data re-created. \n"));
  // Started afresh with this list.
  out = w.check("nodelist.020", list(20, 5, {"2:phone"}));
  EXPECT_TRUE(has(out.console, "Errors found: 1 (0 new, 0 fixed).")) << out.console;

  // A directory where the new file would be written: the old file stays,
  // the report is still written, the run ends with 8 on stderr and without
  // the summary of a complete run.
  const std::string before = w.dir.read("LastRun.dat");
  w.dir.write("LastRun.dat.new/inside", "");
  out = w.check("nodelist.027", list(27, 5, {"3:phone"}), Streams::apart);
  EXPECT_EQ(out.exitcode, 8) << out.console;
  EXPECT_EQ(out.errors, " Could not write comparison data.\n");
  EXPECT_TRUE(has(out.console, "Report written to")) << out.console;
  EXPECT_TRUE(has(w.report(), "Compared with the list of January 20, 2023: 1 new, 1 fixed.\n")) << w.report();
  EXPECT_FALSE(has(out.console, "Errors found")) << out.console;
  EXPECT_FALSE(has(out.console, "Thanks for using"));
  EXPECT_TRUE(has(maskstamps(w.dir.log()), "!  DD.MM.YYYY HH:MM:SS Could not write comparison data. " + w.dir.path() +
                                               "LastRun.dat\n*  DD.MM.YYYY HH:MM:SS Zorvane ended.\n"));
  EXPECT_EQ(w.dir.read("LastRun.dat"), before);
  EXPECT_TRUE(w.dir.exists("LastRun.dat.new/inside"));
  for (const char* name : {"Result", "Aka.tmp", "Phone.tmp", "Sysop.tmp", "HoldDown.tmp"})
    EXPECT_FALSE(w.dir.exists(name)) << name;

  // Once it can be written, the same list is compared with the same list.
  fs::remove_all(w.dir.path() + "LastRun.dat.new");
  out = w.check("nodelist.027", list(27, 5, {"3:phone"}));
  EXPECT_EQ(out.exitcode, 0) << out.console;
  EXPECT_TRUE(has(out.console, "Errors found: 1 (1 new, 1 fixed).")) << out.console;

  // A directory in its place cannot be read: it is kept, nothing is
  // compared, the report says so and the run ends with 8.
  fs::remove(w.dir.path() + "LastRun.dat");
  w.dir.write("LastRun.dat/inside", "");
  out = w.check("nodelist.034", list(34, 5, {"3:phone"}), Streams::apart);
  EXPECT_EQ(out.exitcode, 8) << out.console;
  EXPECT_EQ(out.errors, " Could not read comparison data.\n");
  EXPECT_TRUE(has(w.report(), "Nodelist as a whole:    0 errors.\n\nNo earlier list to compare with.\n")) << w.report();
  EXPECT_FALSE(has(out.console, "Errors found")) << out.console;
  EXPECT_TRUE(has(maskstamps(w.dir.log()), "!  DD.MM.YYYY HH:MM:SS Could not read comparison data. " + w.dir.path() +
                                               "LastRun.dat\n*  DD.MM.YYYY HH:MM:SS Zorvane ended.\n"));
  EXPECT_EQ(w.dir.list("LastRun.dat"), std::vector<std::string>{"inside"});
}

TEST(WeekOverWeek, HoldDownBackupAndConsoleNotice) {
  Week w;
  w.check("nodelist.006", list(6, 5, {"3:hold"}));
  const std::string first = w.dir.read("HoldDown.dat");
  EXPECT_FALSE(w.dir.exists("HoldDown.bak"));
  w.check("nodelist.013", list(13, 5, {"3:hold"}));
  EXPECT_EQ(w.dir.read("HoldDown.bak"), first);
  const std::string second = w.dir.read("HoldDown.dat");

  // Another network's list in the same directory: both lasting files
  // start over, and the console says so for the history.
  RunOutput out = w.check("other.013", list(13, 5, {}, "OtherNet"));
  EXPECT_EQ(out.exitcode, 0) << out.console;
  EXPECT_TRUE(has(out.console, "\n ID mismatch. Hold/down data re-created.\n")) << out.console;
  const std::string log = maskstamps(w.dir.log());
  EXPECT_TRUE(has(log, "*  DD.MM.YYYY HH:MM:SS ID mismatch. Hold/down data re-created. \n")) << log;
  EXPECT_TRUE(has(log, "*  DD.MM.YYYY HH:MM:SS ID mismatch. Comparison data re-created. \n")) << log;
  EXPECT_EQ(w.dir.read("HoldDown.bak"), second);

  // Undone by renaming the backup: the weeks go on. (The comparison
  // starts again from the other network's list.)
  fs::rename(w.dir.path() + "HoldDown.bak", w.dir.path() + "HoldDown.dat");
  out = w.check("nodelist.020", list(20, 5, {"3:hold"}));
  EXPECT_FALSE(has(out.console, "Hold/down data re-created")) << out.console;
  EXPECT_TRUE(has(w.report(), "\n2:240/3 3 Weeks hold\n")) << w.report();

  // Quiet, the list's name and the summary are all: the notice stays in the log.
  out = w.check({"--quiet"}, "other.027", list(27, 5, {}, "OtherNet"));
  EXPECT_EQ(out.console, " Checking nodelist other.027\n Errors found: 0 (no earlier list to compare with).\n");
  const std::string runlog = w.dir.log().substr(w.dir.log().rfind("Zorvane started."));
  EXPECT_TRUE(has(runlog, " ID mismatch. Hold/down data re-created. \n")) << runlog;
}

TEST(WeekOverWeek, OneBlockForTheListAsAWhole) {
  // The integrity checks' findings and the comparison's stand in one block,
  // in the order they were made; the report's findings decide the exit
  // code, the fixed ones do not.
  Week w;
  w.dir.write("Zorvane.cfg", "[general]\nkeepresult\n[checks]\ncheckchanges\nchecklineends\n");
  const auto blank = [](std::string text) {
    const std::string zone = "Zone,2,Z,L,S,1-1-1,300,CM";
    return text.replace(text.find(zone), zone.size(), zone + " ");
  };
  const std::vector<std::string> options = {"-q", "--fail-on-findings"};
  RunOutput out = w.check(options, "nodelist.006", blank(list(6, 20, {})));
  EXPECT_EQ(out.exitcode, 1);
  EXPECT_EQ(out.console, " Checking nodelist nodelist.006\n Errors found: 1 (no earlier list to compare with).\n");
  // Quiet writes no report line: the report is the only one there.
  const auto report = [&](const std::string& name) { return maskstamps(w.dir.read("results/" + name + ".0")); };
  EXPECT_TRUE(has(report("nodelist.006"),
                  "\n\nNodelist as a whole:    1 errors.\n\nTrailing blanks: line 2.\n\n"
                  "No earlier list to compare with.\n\nReport for all Zones, Regions, Hosts and Hubs:    0 errors.\n"))
      << report("nodelist.006");

  out = w.check(options, "nodelist.013", blank(list(13, 15, {})));
  EXPECT_EQ(out.exitcode, 1);
  EXPECT_EQ(out.console, " Checking nodelist nodelist.013\n Errors found: 2 (1 new, 0 fixed).\n");
  EXPECT_TRUE(has(report("nodelist.013"),
                  "\n\nNodelist as a whole:    2 errors.\n\nTrailing blanks: line 2.\n"
                  "+ The list has 17 entries, 5 fewer than the list of January 6, 2023. \n\n"
                  "Report for all Zones, Regions, Hosts and Hubs:    0 errors.\n"))
      << report("nodelist.013");

  out = w.check(options, "nodelist.020", list(20, 15, {}));
  EXPECT_EQ(out.exitcode, 0);
  EXPECT_EQ(out.console, " Checking nodelist nodelist.020\n Errors found: 0 (0 new, 2 fixed).\n");
  const std::string third = report("nodelist.020");
  EXPECT_FALSE(has(third, "Nodelist as a whole")) << third;
  EXPECT_TRUE(has(third,
                  "Report for all Zones, Regions, Hosts and Hubs:    0 errors.\n\n\n"
                  "Fixed since the list of January 13, 2023:    2 errors.\n\n"
                  "The list has 17 entries, 5 fewer than the list of January 6, 2023. \n"
                  "Trailing blanks: line 2.\n"))
      << third;
}

TEST(WeekOverWeek, WithoutReportTheConsoleStillCounts) {
  Week w;
  w.dir.write("Zorvane.cfg", "[general]\n[checks]\ncheckchanges\ncheckphonefieldempty\n");
  w.check("nodelist.006", list(6, 5, {"1:phone", "2:phone"}));
  const RunOutput out = w.check("nodelist.013", list(13, 5, {"2:phone", "3:phone", "4:phone"}));
  EXPECT_EQ(out.exitcode, 0) << out.console;
  EXPECT_TRUE(has(out.console, "\n Errors found: 3 (2 new, 1 fixed).\n")) << out.console;
  EXPECT_FALSE(has(out.console, "Report written"));
  EXPECT_TRUE(w.dir.list("results").empty());
}

TEST(WeekOverWeek, GrowingHoldCountIsNeverNewNorFixed) {
  Week w;
  std::vector<std::string> holds;
  for (int week = 0; week < 5; ++week) {
    const int day = 2 + 7 * week;
    const RunOutput out = w.check("nodelist." + std::to_string(100 + day), list(day, 5, {"3:hold"}));
    ASSERT_EQ(out.exitcode, 0) << out.console;
    const std::string report = w.report();
    const std::size_t at = report.find(" Weeks hold\n");
    if (at == std::string::npos) continue;
    holds.push_back(report.substr(report.rfind('\n', at) + 1, at - report.rfind('\n', at) - 1 + 11));
    // Marked new the first week only, and never fixed.
    EXPECT_EQ(has(out.console, "Errors found: 1 (1 new, 0 fixed)."), holds.size() == 1) << out.console;
    if (holds.size() > 1) {
      EXPECT_TRUE(has(out.console, "Errors found: 1 (0 new, 0 fixed).")) << out.console;
    }
    EXPECT_TRUE(has(report, ", 2023:    0 errors.\n")) << report;
  }
  EXPECT_EQ(holds,
            (std::vector<std::string>{"+ 2:240/3 3 Weeks hold", "2:240/3 4 Weeks hold", "2:240/3 5 Weeks hold"}));
}

TEST(WeekOverWeek, Version1FileOfTheProgramBeforeIsReadAndReplaced) {
  // LastRun.dat and HoldDown.dat as the program before version 2 left them
  // after these two lists of six nodes, the same configuration.
  const std::vector<std::string> week6 = {"1:phone", "2:baud", "3:hold"};
  const std::vector<std::string> week13 = {"1:phone", "3:hold", "4:baud"};
  const std::string v1 = sourcefile("src/run/testdata/LastRun.v1.dat");
  ASSERT_EQ(v1.substr(0, 12), std::string("ZVLASTRN\x01\0\0\0", 12));
  Week w;
  w.dir.write("LastRun.dat", v1);
  w.dir.write("HoldDown.dat", sourcefile("src/run/testdata/HoldDown.v1.dat"));
  // The list of its latest date again: compared with the week before, and
  // its entries the same though the old checksum is no digest.
  RunOutput out = w.check("nodelist.013", list(13, 6, week13));
  EXPECT_TRUE(has(out.console, "\n Errors found: 2 (1 new, 1 fixed).\n")) << out.console;
  EXPECT_FALSE(has(w.report(), "Same date")) << w.report();
  EXPECT_FALSE(w.dir.exists("LastRun.bak"));
  const std::string migrated = w.dir.read("LastRun.dat");
  EXPECT_EQ(migrated.substr(0, 12), std::string("ZVLASTRN\x02\0\0\0", 12));

  // From the file as the old program left it, the next week.
  w.dir.write("LastRun.dat", v1);
  w.dir.write("HoldDown.dat", sourcefile("src/run/testdata/HoldDown.v1.dat"));
  out = w.check({"--json", w.dir.path() + "week.json"}, "nodelist.020", list(20, 6, {"1:phone", "4:baud", "5:phone"}));
  ASSERT_EQ(out.exitcode, 0) << out.console;
  EXPECT_TRUE(has(out.console, "\n Errors found: 3 (1 new, 0 fixed).\n")) << out.console;
  EXPECT_TRUE(has(w.report(), "Compared with the list of January 13, 2023: 1 new, 0 fixed.\n")) << w.report();
  EXPECT_TRUE(has(w.report(),
                  "\n2:240/1 Empty phone field. \n2:240/4 Illegal baud rate 2400\n"
                  "+ 2:240/5 Empty phone field. \n"))
      << w.report();
  // First seen: on the old file's list for what it had, on this one else.
  const std::vector<std::string> json = splitlines(w.dir.read("week.json"));
  ASSERT_EQ(json.size(), 4u);
  EXPECT_TRUE(has(json[0], "\"node\":1,") && has(json[0], "\"new\":false,\"since\":\"2023-01-13\",")) << json[0];
  EXPECT_TRUE(has(json[2], "\"node\":5,") && has(json[2], "\"new\":true,\"since\":\"2023-01-20\",")) << json[2];
  // Replaced by version 2, which the week after compares with.
  EXPECT_EQ(w.dir.read("LastRun.dat").substr(0, 12), std::string("ZVLASTRN\x02\0\0\0", 12));
  out = w.check({"--json", w.dir.path() + "week.json"}, "nodelist.027", list(27, 6, {"1:phone", "5:phone"}));
  EXPECT_TRUE(has(out.console, "\n Errors found: 2 (0 new, 1 fixed).\n")) << out.console;
  EXPECT_TRUE(has(w.dir.read("week.json"),
                  "\"node\":1,\"keyword\":\"node\",\"line\":4,"
                  "\"check\":\"checkphonefieldempty\",\"message\":\"Empty phone field.\","
                  "\"detail\":\"\",\"new\":false,\"since\":\"2023-01-13\","))
      << w.dir.read("week.json");
  EXPECT_TRUE(has(w.dir.read("week.json"),
                  "\"node\":5,\"keyword\":\"node\",\"line\":8,"
                  "\"check\":\"checkphonefieldempty\",\"message\":\"Empty phone field.\","
                  "\"detail\":\"\",\"new\":false,\"since\":\"2023-01-20\","));
}

TEST(WeekOverWeek, DamagedFileAndAnotherSeriesAreKeptAsBackup) {
  Week w;
  w.check("nodelist.006", list(6, 5, {"1:phone"}));
  std::string damaged = w.dir.read("LastRun.dat");
  damaged[damaged.size() / 2] ^= 1;
  w.dir.write("LastRun.dat", damaged);
  RunOutput out = w.check("nodelist.013", list(13, 5, {"2:phone"}));
  EXPECT_TRUE(has(out.console, "Errors found: 1 (no earlier list to compare with).")) << out.console;
  EXPECT_TRUE(w.dir.read("LastRun.bak") == damaged);
  // Whole files of the series: no new backup.
  out = w.check("nodelist.020", list(20, 5, {"2:phone"}));
  EXPECT_TRUE(has(out.console, "Errors found: 1 (0 new, 0 fixed).")) << out.console;
  EXPECT_TRUE(w.dir.read("LastRun.bak") == damaged);
  // Another series starts anew; the file of this one is kept.
  const std::string series = w.dir.read("LastRun.dat");
  out = w.check("other.020", list(20, 5, {}, "OtherNet"));
  EXPECT_TRUE(has(out.console, "Errors found: 0 (no earlier list to compare with).")) << out.console;
  EXPECT_TRUE(w.dir.read("LastRun.bak") == series);
  // Put back, it goes on where it was.
  fs::rename(w.dir.path() + "LastRun.bak", w.dir.path() + "LastRun.dat");
  out = w.check("nodelist.027", list(27, 5, {"3:phone"}));
  EXPECT_TRUE(has(out.console, "Errors found: 1 (1 new, 1 fixed).")) << out.console;
  EXPECT_TRUE(has(w.report(), "Compared with the list of January 20, 2023")) << w.report();
}
