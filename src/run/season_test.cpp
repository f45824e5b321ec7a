// A season of lists in one program directory, end to end: input that
// cannot carry the history on leaves the lasting files byte for byte, a
// misdated list of the series is told once and then as checked before,
// --fail-on-new and --no-update.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testsupport/programdir.h"

namespace {

const std::string config =
    "[general]\nkeepresult\nkeepholddownbackup\n[checks]\ncheckchanges\ncheckphonefieldempty\ncheckholddown\n";

const char* const lasting[] = {"HoldDown.dat", "HoldDown.bak", "LastRun.dat"};

struct Date {
  int year, month, day, daynumber;
  const char* weekday;
};

const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                              "July",    "August",   "September", "October", "November", "December"};

std::string idline(const Date& d) {
  return ";A SeasonNet Nodelist for " + std::string(d.weekday) + ", " + months[d.month - 1] + " " +
         std::to_string(d.day) + ", " + std::to_string(d.year) + " -- Day number " + std::to_string(d.daynumber) +
         " : 1\r\n";
}

// Net 240 with nodes 1 to `nodes`, node 3 on Hold unless not held; those
// in emptyphone without a phone.
std::string entries(int nodes, const std::vector<int>& emptyphone = {}, bool held = true) {
  std::string text = "Zone,2,Z,L,S,1-1-1,300,CM\r\nHost,240,H,L,S,1-1-1,300,CM\r\n";
  for (int n = 1; n <= nodes; ++n) {
    bool empty = false;
    for (const int e : emptyphone) empty = empty || e == n;
    text += std::string(n == 3 && held ? "Hold," : ",") + std::to_string(n) + ",N,L,S," + (empty ? "" : "1-1-1") +
            ",300,CM\r\n";
  }
  return text;
}

const Date jan6{2023, 1, 6, 6, "Friday"};
const Date jan13{2023, 1, 13, 13, "Friday"};
const Date jan20{2023, 1, 20, 20, "Friday"};
const Date jan27{2023, 1, 27, 27, "Friday"};
// A year ahead of the series.
const Date misdated{2024, 1, 12, 12, "Friday"};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Season {
 public:
  Season() { dir.write("Zorvane.cfg", config); }
  RunOutput check(const std::string& name, const std::string& text, std::vector<std::string> options = {}) {
    dir.write(name, text);
    options.push_back(name);
    last = dir.run(options);
    return last;
  }
  // The report of the last run, from its header's total on.
  std::string report() const {
    const std::size_t at = last.console.find(" Report written to ");
    if (at == std::string::npos) return "";
    const std::size_t start = at + 19 + dir.path().size();
    const std::string text = dir.read(last.console.substr(start, last.console.find(".\n", start) - start));
    return text.substr(text.find("Total number"));
  }
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> bytes;
    for (const char* name : lasting)
      if (dir.exists(name)) bytes[name] = dir.read(name);
    return bytes;
  }
  // The log lines of the last run.
  std::string runlog() const { return dir.log().substr(dir.log().rfind("Zorvane started.")); }
  bool newfilesleft() const {
    for (const std::string& name : dir.list())
      if (name.ends_with(".new")) return true;
    return false;
  }

  TempProgramDir dir;
  RunOutput last;
};

}  // namespace

TEST(Season, InputThatCannotCarryTheHistoryLeavesItByteForByte) {
  struct Case {
    const char* what;
    std::string name;  // of the list; "-": standard input, empty
    std::string text;
    std::string kept;  // the console's line
    bool noentries;    // the finding "The list has no entries."
  } cases[] = {
      {"empty standard input", "-", "", " History kept: standard input has no identification line.\n", true},
      {"a 0-byte file", "nodelist.020", "", " History kept: nodelist.020 has no identification line.\n", true},
      {"a net's segment that starts with its Host line", "net240.020",
       "Host,240,H,L,S,1-1-1,300,CM\r\nHold,3,N,L,S,1-1-1,300,CM\r\n",
       " History kept: net240.020 has no identification line.\n", false},
      {"a list of comments alone", "nodelist.020", idline(jan20) + ";S nothing here\r\n",
       " History kept: nodelist.020 has no entries.\n", true},
      {"an older list", "nodelist.006", idline(jan6) + entries(12),
       " History kept: nodelist.006 is older than the list of January 13, 2023.\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Season s;
    ASSERT_EQ(s.check("nodelist.006", idline(jan6) + entries(12)).exitcode, 0) << s.last.console;
    ASSERT_EQ(s.check("nodelist.013", idline(jan13) + entries(12, {5})).exitcode, 0) << s.last.console;
    const auto before = s.files();
    ASSERT_EQ(before.size(), 3u);

    if (c.name == "-")
      s.last = s.dir.run({"-"}, "exec </dev/null");
    else
      s.check(c.name, c.text);
    EXPECT_EQ(s.last.exitcode, 0) << s.last.console;
    // Checked and reported as any list.
    EXPECT_TRUE(has(s.last.console, " Report written to ")) << s.last.console;
    EXPECT_TRUE(has(s.last.console, c.kept)) << s.last.console;
    EXPECT_FALSE(has(s.last.console, "re-created")) << s.last.console;
    // A list without entries is a finding of its own, counted.
    EXPECT_EQ(has(s.report(), "The list has no entries. \n"), c.noentries) << s.report();
    const std::string log = s.runlog();
    EXPECT_TRUE(has(log, c.kept.substr(1, c.kept.size() - 2) + " \n")) << log;
    EXPECT_FALSE(has(log, "re-created")) << log;
    EXPECT_EQ(s.files(), before);
    EXPECT_FALSE(s.newfilesleft()) << testing::PrintToString(s.dir.list());

    // The next list goes on from the last good one: node 3 held a third
    // week, node 5's phone fixed since January 13.
    ASSERT_EQ(s.check("nodelist.020", idline(jan20) + entries(12)).exitcode, 0) << s.last.console;
    const std::string report = s.report();
    EXPECT_TRUE(has(report, "Compared with the list of January 13, 2023: 1 new, 1 fixed.\n")) << report;
    EXPECT_TRUE(has(report, "+ 2:240/3 3 Weeks hold\n")) << report;
    EXPECT_TRUE(has(report, "Fixed since the list of January 13, 2023:    1 errors.")) << report;
    EXPECT_EQ(s.dir.read("HoldDown.bak"), before.at("HoldDown.dat"));
  }
}

TEST(Season, WithoutTheHistoriesNothingIsSaidOfThem) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", "[general]\nkeepresult\n[checks]\ncheckphonefieldempty\n");
  const RunOutput out = dir.run({"-"}, "exec </dev/null");
  EXPECT_EQ(out.exitcode, 0) << out.console;
  EXPECT_FALSE(has(out.console, "History")) << out.console;
  EXPECT_FALSE(has(dir.log(), "History")) << dir.log();
}

TEST(Season, MisdatedListIsToldOnceThenCheckedBefore) {
  Season s;
  s.dir.write("Zorvane.cfg", config + "checkdaynumber\n");
  const std::string pattern = "nodelist.*";
  const auto week = [&](const std::string& name, const Date& date, const std::vector<std::string>& options = {}) {
    s.dir.write(name, idline(date) + entries(12));
    std::vector<std::string> args = options;
    args.push_back(pattern);
    s.last = s.dir.run(args, "export ZORVANE_TODAY=2023-01-13");
    return s.last;
  };
  week("nodelist.006", jan6);
  week("nodelist.013", jan13);
  EXPECT_FALSE(has(s.report(), "Dated")) << s.report();
  // The list a year ahead arrives: picked as the newest, told by its gap to
  // the series and to today.
  RunOutput out = week("nodelist.012", misdated, {"--fail-on-new"});
  EXPECT_EQ(out.exitcode, 1) << out.console;
  const std::string first = s.report();
  EXPECT_TRUE(has(first, "\n+ Dated 364 days after today. \n")) << first;
  EXPECT_TRUE(has(first, "\n+ Dated 364 days after the list of January 13, 2023. \n")) << first;
  EXPECT_FALSE(has(out.console, "checked before")) << out.console;

  // Every later week the pattern picks it again: said so, also quiet; the
  // report is that of any rerun, and the list brings nothing new.
  const std::string again = " nodelist.012 was checked before (January 12, 2024, same entries): no new list.\n";
  int rerun = 0;
  for (const auto& [name, date] : {std::pair{"nodelist.020", jan20}, std::pair{"nodelist.027", jan27}}) {
    SCOPED_TRACE(name);
    out = week(name, date, {"--quiet", "--fail-on-new"});
    EXPECT_EQ(out.exitcode, 0) << out.console;
    EXPECT_EQ(out.console, " Checking nodelist nodelist.012\n" + again + " Errors found: 3 (3 new, 0 fixed).\n");
    EXPECT_TRUE(has(s.runlog(), again.substr(1, again.size() - 2) + " \n")) << s.runlog();
    // Quiet names no report: the rerun's is the list's next.
    const std::string report = s.dir.read("results/nodelist.012." + std::to_string(++rerun));
    EXPECT_EQ(report.substr(report.find("Total number")), first);
  }
  // A list of the series with other entries under the same date is no rerun.
  s.dir.write("nodelist.012", idline(misdated) + entries(13));
  out = s.dir.run({"--fail-on-new", pattern}, "export ZORVANE_TODAY=2023-01-13");
  EXPECT_EQ(out.exitcode, 1) << out.console;
  EXPECT_FALSE(has(out.console, "checked before")) << out.console;
}

TEST(Season, DateGapFollowsMaxdategap) {
  const struct {
    const char* config;
    bool told;
  } cases[] = {{"", false}, {"maxdategap 6\n", true}, {"maxdategap 7\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    Season s;
    s.dir.write("Zorvane.cfg", "[general]\nkeepresult\n" + std::string(c.config) + "[checks]\ncheckchanges\n");
    s.check("nodelist.006", idline(jan6) + entries(4));
    s.check("nodelist.013", idline(jan13) + entries(4));
    EXPECT_EQ(has(s.report(), "\n+ Dated 7 days after the list of January 6, 2023. \n"), c.told) << s.report();
  }
  // The default of 28 days lets a missed week or three pass, not four.
  Season s;
  s.dir.write("Zorvane.cfg", "[general]\nkeepresult\n[checks]\ncheckchanges\n");
  s.check("nodelist.006", idline(jan6) + entries(4));
  s.check("nodelist.034", idline(Date{2023, 2, 3, 34, "Friday"}) + entries(4));
  EXPECT_FALSE(has(s.report(), "Dated")) << s.report();
  s.check("nodelist.069", idline(Date{2023, 3, 10, 69, "Friday"}) + entries(4));
  EXPECT_TRUE(has(s.report(), "\n+ Dated 35 days after the list of February 3, 2023. \n")) << s.report();
}

TEST(Season, FailOnNewExitsWithOneOnlyForNewFindings) {
  Season s;
  const std::vector<std::string> onnew = {"--fail-on-new"};
  // The first list has nothing to be new against.
  EXPECT_EQ(s.check("nodelist.006", idline(jan6) + entries(12, {5}, false), onnew).exitcode, 0);
  // The same findings a week later, and the same list again.
  EXPECT_EQ(s.check("nodelist.013", idline(jan13) + entries(12, {5}, false), onnew).exitcode, 0);
  EXPECT_EQ(s.check("nodelist.013", idline(jan13) + entries(12, {5}, false), onnew).exitcode, 0);
  // A new finding, however the report is limited, gives 1; a fixed one does not.
  EXPECT_EQ(s.check("nodelist.020", idline(jan20) + entries(12, {5, 7}, false), onnew).exitcode, 1) << s.last.console;
  EXPECT_EQ(s.check("nodelist.027", idline(jan27) + entries(12, {7}, false), onnew).exitcode, 0) << s.last.console;
  // With --fail-on-findings too either gives 1.
  EXPECT_EQ(s.check("nodelist.027", idline(jan27) + entries(12, {7}, false), {"--fail-on-new", "--fail-on-findings"})
                .exitcode,
            1);
  // A fatal error stays 8.
  EXPECT_EQ(s.check("nodelist.034", "Zone,x\r\n", onnew).exitcode, 8);
  // Without checkchanges nothing is new.
  s.dir.write("Zorvane.cfg", "[general]\nkeepresult\n[checks]\ncheckphonefieldempty\n");
  EXPECT_EQ(s.check("nodelist.041", idline(Date{2023, 2, 10, 41, "Friday"}) + entries(12, {8}, false), onnew).exitcode,
            0);
}

TEST(Season, NoUpdateComparesAndWritesNothingLasting) {
  for (const char* option : {"--no-update", "-n"}) {
    SCOPED_TRACE(option);
    Season s;
    // Nothing there yet: nothing is created.
    RunOutput out = s.check("nodelist.006", idline(jan6) + entries(12), {option});
    EXPECT_EQ(out.exitcode, 0) << out.console;
    EXPECT_TRUE(s.files().empty());
    EXPECT_TRUE(has(out.console, "\n History not updated (--no-update).\n")) << out.console;
    EXPECT_TRUE(has(s.runlog(), " History not updated (--no-update). \n")) << s.runlog();

    s.check("nodelist.006", idline(jan6) + entries(12));
    s.check("nodelist.013", idline(jan13) + entries(12, {5}));
    const auto before = s.files();
    // Compared as usual, the report and the JSON written, nothing lasting.
    out = s.check("nodelist.020", idline(jan20) + entries(12, {7}), {option, "--json", "out.json"});
    EXPECT_EQ(out.exitcode, 0) << out.console;
    const std::string trial = s.report();
    EXPECT_TRUE(has(trial, "Compared with the list of January 13, 2023: 2 new, 1 fixed.\n")) << trial;
    EXPECT_TRUE(s.dir.exists("out.json"));
    EXPECT_EQ(s.files(), before);
    EXPECT_FALSE(s.newfilesleft());
    // Quiet, the log still says so.
    out = s.check("nodelist.020", idline(jan20) + entries(12, {7}), {option, "-q"});
    EXPECT_FALSE(has(out.console, "History not updated")) << out.console;
    EXPECT_TRUE(has(s.runlog(), " History not updated (--no-update). \n")) << s.runlog();
    EXPECT_EQ(s.files(), before);
    // The real run of that week gives what the trial gave.
    s.check("nodelist.020", idline(jan20) + entries(12, {7}));
    EXPECT_EQ(s.report(), trial);
    EXPECT_NE(s.files(), before);
  }
}
