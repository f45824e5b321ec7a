// The report file: its header and range line, the numbering of the files,
// the order of the findings, their headings and the report range, and the
// temporary name it is written under until it is whole.
#include "report/report.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "output/fatal.h"
#include "output/findings.h"
#include "platform/signals.h"
#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

namespace {

// The items' texts, kept for the whole test program.
ItemText kept(std::string_view text) {
  // Built on the first call and destroyed at program exit, so an item made with it can be returned
  // from a helper such as reportitem without an arena having to travel along. Tests that make very
  // many texts use a local arena instead.
  static ItemTextArena arena;
  return arena.keep(text);
}

// Reads in binary so that a comparison sees the exact bytes. A file that cannot be opened gives an
// empty string, not an exception, so a missing report shows up as a failed comparison in the
// caller.
std::string readtext(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines after "Errors: " and its blank line.
std::vector<std::string> errorsection(const std::string& report) {
  // The mark includes the blank line, so the first line returned is already a heading or a
  // finding. A report with nothing to list has no such mark and gives an empty vector.
  const std::string mark = "Errors: \n\n";
  const std::size_t at = report.find(mark);
  if (at == std::string::npos) return {};
  // Runs to the end of the file: in a report made with a comparison, the lines of the fixed
  // findings come along too.
  return splitlines(report.substr(at + mark.size()));
}

// Skips "-?[0-9]+" followed by `after`; false when it is not there.
bool skipnumber(std::string_view& text, char after) {
  // A leading minus is allowed, and digits remembers where the first digit has to stand, so a lone
  // "-" is refused because i never moves past it. For "2:240/5 X" and ':' the view is left at
  // "240/5 X"; when false is returned it is unchanged.
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digits || i >= text.size() || text[i] != after) return false;
  text.remove_prefix(i + 1);
  return true;
}

// "zone:net/node text"; headings have no such start.
bool isfinding(std::string_view line) {
  // The view is taken by value, so the three calls eat a local copy from left to right. "1:1/-1
  // Illegal" passes with a negative node; "Host 2:24:240" fails at its first letter, and so does a
  // line marked "+ ", which tests with new findings have to search for themselves.
  return skipnumber(line, ':') && skipnumber(line, '/') && skipnumber(line, ' ');
}

// "Tue Dec 22 16:10:02 2026": names, widths and separators.
bool isasctime(std::string_view t) {
  // The names are packed without separators, three letters each. A hit counts only at a multiple
  // of 3: "Mon" at 3 is a name, while "unM" at 1 only straddles two of them.
  const std::string_view weekdays = "SunMonTueWedThuFriSat";
  const std::string_view months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  // Does not check its index, so it may be called only after the length has been found to be 24.
  auto digit = [&](std::size_t i) { return t[i] >= '0' && t[i] <= '9'; };
  auto named = [](std::string_view names, std::string_view name) {
    const std::size_t at = names.find(name);
    return at != std::string_view::npos && at % 3 == 0;
  };
  if (t.size() != 24) return false;
  if (!named(weekdays, t.substr(0, 3)) || !named(months, t.substr(4, 3))) return false;
  if (t[3] != ' ' || t[7] != ' ' || t[10] != ' ' || t[13] != ':' || t[16] != ':' || t[19] != ' ') return false;
  // The day is padded with a space, not a zero: "Jan  5" passes and "Jan 05" does not. The numbers
  // of the time below are two digits each, zeros included.
  if (!(t[8] == ' ' || (digit(8) && t[8] != '0')) || !digit(9)) return false;
  for (std::size_t i : {11u, 12u, 14u, 15u, 17u, 18u, 20u, 21u, 22u, 23u})
    if (!digit(i)) return false;
  return true;
}

// The finding lines of the error section in the order written, without headings and blank lines.
// Lines with "+ " in front are dropped as well, because isfinding wants a number first.
std::vector<std::string> findings(const std::string& report) {
  std::vector<std::string> out;
  for (const std::string& line : errorsection(report))
    if (isfinding(line)) out.push_back(line);
  return out;
}

// Searching backwards from position 0 can match only at the start, which makes rfind a prefix
// test. The title line begins "Report file", so it is passed over; without a range line the result
// is empty and a comparison fails.
std::string rangeline(const std::string& report) {
  for (const std::string& line : splitlines(report))
    if (line.rfind("Report for ", 0) == 0) return line;
  return {};
}

// Filled by position in braces, so the order of the members matters: {2, 24, 240, 100, 240, 7} is
// 2:240/7 below hub 100. Host and net are separate on purpose: headings are made from the host,
// finding lines from the net.
struct Position {
  std::int32_t zone, region, host, hub, net, node;
};

// Tests collect findings with add, narrow the range with setrange and call report, which writes a
// file and returns its text. The findings, settings and subject stay as they are between calls, so
// one set of findings can be reported several times under different settings.
class Report : public ::testing::Test {
 protected:
  // The path is only a name here: its last part, NODELIST.123, names the report file and the whole
  // of it appears in the header. No nodelist has to exist there.
  void SetUp() override {
    subject.nodelistpath = "/fido/nodelist/NODELIST.123";
    subject.idline = ";A Test Nodelist for Friday, January 7, 2000 -- Day number 007 : 1";
  }

  // Goes through writeerror, the way the checks record a finding, so the text is joined as
  // message, space, detail. An empty detail therefore leaves a space at the end, which is why the
  // expected lines below read "Empty phone field. ".
  void add(const Position& p, std::string_view message, std::string_view detail = "") {
    EntryPosition e;
    e.keyword = Keyword::node;
    e.zone = p.zone;
    e.region = p.region;
    e.host = p.host;
    e.hub = p.hub;
    e.net = p.net;
    e.node = p.node;
    writeerror(t.findings, e, message, detail);
  }

  // Every call makes one more file, since a used number is never given again: a second call in a
  // test writes NODELIST.123.1. The path and the listed count are kept for checks that the text
  // alone does not allow.
  std::string report() {
    const WrittenReport written = writereport(s, subject, t.findings, resultsdir);
    reportpath = written.path;
    listed = written.listed;
    return readtext(reportpath);
  }

  // Forgets the findings only. Settings stay, and so do the reports already written, so the next
  // one takes the next number.
  void clearresult() { t.findings = Findings{}; }

  // A -1 leaves a level open. With zone -1 the other three have no effect, as the range tests
  // below show.
  void setrange(std::int32_t zone, std::int32_t region, std::int32_t host, std::int32_t hub) {
    s.resultzone = zone;
    s.resultregion = region;
    s.resulthost = host;
    s.resulthub = hub;
  }

  // Has to stand before resultsdir, which is built from t.dir() and is initialised in the order of
  // declaration. The directory's path already ends in a slash, so "results" is appended directly.
  TestFiles t;
  const std::string resultsdir = t.dir() + "results";
  Settings s = defaultsettings();
  ReportSubject subject;
  std::string reportpath;    // of the last report
  // No report can list -1 findings, so the value shows that none was written yet.
  std::int64_t listed = -1;  // by the last report
};

// What every report of the fixture's subject starts with after maskstamps has replaced the date
// and time, down to the blank line before the totals. A test that changes the subject cannot use
// it and has to spell its header out.
const std::string header =
    "----------------------------------------\n"
    "Report file Zorvane - FTN Nodelist Auditor\n"
    "----------------------------------------\n"
    "\n"
    "Date/Time:   <masked>\n"
    "Nodelist:    /fido/nodelist/NODELIST.123\n"
    "Nodelist-ID: ;A Test Nodelist for Friday, January 7, 2000 -- Day number 007 : 1\n"
    "\n";

// Spelled out again because the report's own constant has internal linkage and cannot be reached
// from here. Changing the line means changing both, as well as the header above.
const std::string rule = "----------------------------------------\n";

}  // namespace

// With nothing found, the error section and the block on the whole list are left out, but the
// range line stays. Its four spaces before the number are the one that ends rangetext's words and
// three added by the writer.
TEST_F(Report, WithoutErrorsHoldsHeaderAndCountOnly) {
  reportpath = writereport(s, subject, t.findings, resultsdir).path;
  EXPECT_EQ(reportpath, t.dir() + "results/NODELIST.123.0");
  EXPECT_EQ(maskstamps(readtext(reportpath)), header + "Total number of errors in nodelist: 0\n" + rule +
                                                  "\n\n"
                                                  "Report for all Zones, Regions, Hosts and Hubs:    0 errors.\n"
                                                  "\n");
}

// Both findings are on one entry, so the headings come once and the text decides the order. Hub 0
// gets no heading, and the cleared identification line leaves "Nodelist-ID: " with nothing behind
// it.
TEST_F(Report, WholeReport) {
  subject.idline.clear();
  add({2, 24, 240, 0, 240, 5}, "Empty phone field.");
  add({2, 24, 240, 0, 240, 5}, "Illegal baud rate", "14400");
  const std::string text = report();
  EXPECT_EQ(maskstamps(text),
            "----------------------------------------\n"
            "Report file Zorvane - FTN Nodelist Auditor\n"
            "----------------------------------------\n"
            "\n"
            "Date/Time:   <masked>\n"
            "Nodelist:    /fido/nodelist/NODELIST.123\n"
            "Nodelist-ID: \n"
            "\n"
            "Total number of errors in nodelist: 2\n"
            "----------------------------------------\n"
            "\n"
            "\n"
            "Report for all Zones, Regions, Hosts and Hubs:    2 errors.\n"
            "\n"
            "Errors: \n"
            "\n"
            "----\n"
            "Zone 2\n"
            "------\n"
            "Region 2:24\n"
            "----\n"
            "Host 2:24:240\n"
            "2:240/5 Empty phone field. \n"
            "2:240/5 Illegal baud rate 14400\n");
  // 14 is the length of the text searched for: the line feed, the ten characters of "Date/Time:"
  // and three spaces. The bound checked next keeps the 24 characters of the date and the line end
  // behind them inside the text.
  const std::size_t stamp = text.find("\nDate/Time:   ") + 14;
  ASSERT_LT(stamp + 24, text.size());
  EXPECT_TRUE(isasctime(std::string_view(text).substr(stamp, 24))) << text;
  EXPECT_EQ(text[stamp + 24], '\n');
}

// The expected order comes from a plain std::stable_sort over the fields themselves, and
// arrangeitems has to agree with it however it packs its keys.
TEST(ReportOrder, ArrangedAsAStableSortByPositionAndText) {
  // The items are sorted by packed keys: the order must be that of a
  // stable sort by position and text, findings equal in it (other lines,
  // other checks) kept as they came, with signs and extremes in every
  // number and texts alike in their first eight bytes or shorter.
  const std::int32_t numbers[] = {0, 1, -1, 2147483647, -2147483647 - 1};
  // "Illegal ASCII (a)" and "(b)" part only at their 16th character, and "Illegal" is shorter than
  // eight bytes. The strings with a zero byte are built with a length, since a literal alone would
  // end at it: "a" and "a\0" must not count as equal. Bytes from 0x80 up have to sort as unsigned.
  const std::string texts[] = {"",          "a",    "Illegal ASCII (a)",   "Illegal ASCII (b)",    "Illegal",
                               "Illegal A", "\xe4", std::string("a\0", 2), std::string("a\0b", 3), "\x80z"};
  // The seed is fixed and the standard prescribes this generator's sequence, so a round that fails
  // will fail again in the next run.
  std::mt19937 random(11);
  const auto pick = [&](const auto& table) { return table[random() % std::size(table)]; };
  const Settings settings = defaultsettings();
  for (int round = 0; round < 40; ++round) {
    std::vector<ReportItem> items;
    const int count = 1 + static_cast<int>(random() % 300);
    for (int k = 0; k < count; ++k) {
      ReportItem item;
      // About two numbers in three are 0, so many items share a position and the text or the order
      // of arrival has to decide. With all numbers drawn freely, ties would be rare and stability
      // hardly tested.
      const auto number = [&] { return random() % 3 == 0 ? pick(numbers) : 0; };
      item.position =
          EntryPosition{Level::none, Keyword::node, number(), number(), number(), number(), number(), number()};
      item.text = kept(pick(texts));
      // Serves as the item's identity. The comparison below does not look at it, so two items with
      // the same position and text can still be told apart when the orders are compared.
      item.line = k + 1;
      items.push_back(item);
    }
    std::vector<ReportItem> expected = items;
    // std::tie compares the first member that differs, from zone down to node, and the text last.
    // Items equal in all seven keep their order of arrival, which is the rule being tested.
    std::stable_sort(expected.begin(), expected.end(), [](const ReportItem& a, const ReportItem& b) {
      const EntryPosition& p = a.position;
      const EntryPosition& q = b.position;
      return std::tie(p.zone, p.region, p.host, p.hub, p.net, p.node, a.text) <
             std::tie(q.zone, q.region, q.host, q.hub, q.net, q.node, b.text);
    });
    // The default settings name no range, so no item may be dropped. All six numbers of an item
    // can come out 0, and it must still land among the entries for the sizes to agree.
    const ArrangedItems arranged = arrangeitems(settings, items, ReportAccepted{});
    ASSERT_EQ(arranged.entries.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(arranged.entries[k].line, expected[k].line) << k;
  }
}

// Months count from 0 and weekdays from Sunday as 0, as in std::tm. The formatter prints the
// weekday it is given and does not work it out from the date, so the table has to hold the right
// one.
TEST(ReportTimestamp, TwentyFourCharacterForm) {
  struct Case {
    int year, month, day, weekday, hour, minute, second;
    const char* text;
  } cases[] = {
      {2030, 0, 5, 6, 3, 4, 5, "Sat Jan  5 03:04:05 2030\n"},
      {1999, 11, 31, 5, 23, 59, 59, "Fri Dec 31 23:59:59 1999\n"},
      {2026, 6, 10, 5, 0, 0, 0, "Fri Jul 10 00:00:00 2026\n"},
  };
  for (const Case& c : cases) {
    std::tm tm{};
    // std::tm counts years from 1900: 2030 is stored as 130, and the formatter adds 1900 again.
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month;
    tm.tm_mday = c.day;
    tm.tm_wday = c.weekday;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    EXPECT_EQ(reporttimestamp(tm), c.text);
    // Cuts off the line feed and tries isasctime on texts known to be right, so that the test of
    // the whole report can rely on it.
    EXPECT_TRUE(isasctime(std::string_view(c.text).substr(0, 24)));
  }
}

// The one finding lies in zone 2, region 24, host 240, hub 100, so every range but zone 3 holds
// it. A level left open in the middle is skipped in the words: zone 2 with hub 100 reads "Zone 2,
// Hub 100". The word stays "errors" even for one.
TEST_F(Report, RangeLineNamesEveryRestrictedLevel) {
  struct Case {
    std::int32_t zone, region, host, hub;
    const char* line;
  } cases[] = {
      {-1, -1, -1, -1, "Report for all Zones, Regions, Hosts and Hubs:    1 errors."},
      {-1, 24, 240, 100, "Report for all Zones, Regions, Hosts and Hubs:    1 errors."},
      {2, -1, -1, -1, "Report for Zone 2:    1 errors."},
      {2, 24, -1, -1, "Report for Zone 2, Region 24:    1 errors."},
      {2, -1, 240, -1, "Report for Zone 2, Host 240:    1 errors."},
      {2, -1, -1, 100, "Report for Zone 2, Hub 100:    1 errors."},
      {2, 24, 240, -1, "Report for Zone 2, Region 24, Host 240:    1 errors."},
      {2, 24, 240, 100, "Report for Zone 2, Region 24, Host 240, Hub 100:    1 errors."},
      {3, -1, -1, -1, "Report for Zone 3:    0 errors."},
  };
  add({2, 24, 240, 100, 240, 7}, "Empty node field.");
  for (const Case& c : cases) {
    setrange(c.zone, c.region, c.host, c.hub);
    EXPECT_EQ(rangeline(report()), c.line);
  }
}

// Each level given is compared by itself, whether or not the one above it is given: hub 100 of
// zone 2 takes in C below host 240 and D below host 241. F has region 0, so it passes for zone 2
// alone but not for region 24. Region 25 with host 240 lists nothing, although each of them
// occurs.
TEST_F(Report, RangeFiltersEachLevelByItself) {
  add({1, 10, 100, 0, 100, 1}, "A");
  add({2, 24, 240, 0, 240, 1}, "B");
  add({2, 24, 240, 100, 240, 100}, "C");
  add({2, 24, 241, 100, 241, 3}, "D");
  add({2, 25, 250, 0, 250, 1}, "E");
  add({2, 0, 0, 0, 2, 0}, "F");
  struct Case {
    std::int32_t zone, region, host, hub;
    std::vector<std::string> listed;
  } cases[] = {
      {-1, -1, -1, -1, {"1:100/1 A ", "2:2/0 F ", "2:240/1 B ", "2:240/100 C ", "2:241/3 D ", "2:250/1 E "}},
      {-1, 24, 240, -1, {"1:100/1 A ", "2:2/0 F ", "2:240/1 B ", "2:240/100 C ", "2:241/3 D ", "2:250/1 E "}},
      {2, -1, -1, -1, {"2:2/0 F ", "2:240/1 B ", "2:240/100 C ", "2:241/3 D ", "2:250/1 E "}},
      {2, 24, -1, -1, {"2:240/1 B ", "2:240/100 C ", "2:241/3 D "}},
      {2, -1, 240, -1, {"2:240/1 B ", "2:240/100 C "}},
      {2, -1, -1, 100, {"2:240/100 C ", "2:241/3 D "}},
      {2, 24, 241, 100, {"2:241/3 D "}},
      {2, 25, 240, -1, {}},
      {3, -1, -1, -1, {}},
  };
  for (const Case& c : cases) {
    setrange(c.zone, c.region, c.host, c.hub);
    const std::string text = report();
    EXPECT_EQ(findings(text), c.listed) << c.zone << ":" << c.region << ":" << c.host << ":" << c.hub;
    // The colon and spaces are part of the search so that the whole number has to match; "5
    // errors." alone would also be found in "15 errors.".
    EXPECT_NE(rangeline(text).find(":    " + std::to_string(c.listed.size()) + " errors."), std::string::npos);
    EXPECT_EQ(listed, static_cast<std::int64_t>(c.listed.size()));
    // Two truth values are compared: the error section is missing exactly when nothing is listed.
    EXPECT_EQ(text.find("Errors: ") == std::string::npos, c.listed.empty());
    // The header counts the whole list.
    EXPECT_NE(text.find("Total number of errors in nodelist: 6\n"), std::string::npos);
  }
}

// The first part counts runs of one nodelist, the second sets obstacles in the way of another.
TEST_F(Report, NamesAreNumberedAndNeverReused) {
  std::vector<std::string> texts;
  for (int run = 0; run < 3; ++run) {
    // Gives each run a text of its own. Reports written within the same second would otherwise be
    // equal, and one overwritten by the next would not be noticed.
    subject.idline = "run " + std::to_string(run);
    texts.push_back(report());
    EXPECT_EQ(reportpath, t.dir() + "results/NODELIST.123." + std::to_string(run));
  }
  for (int run = 0; run < 3; ++run)
    EXPECT_EQ(readtext(t.dir() + "results/NODELIST.123." + std::to_string(run)), texts[run]);

  // Anything that holds a name keeps it: a file, a directory, a dangling link.
  subject.nodelistpath = "nodelist.352";
  t.writefile("results/nodelist.352.0", "older report");
  ASSERT_EQ(::mkdir((t.dir() + "results/nodelist.352.1").c_str(), 0755), 0);
  // The link's target does not exist, so a test for existence that follows links would call number
  // 2 free. The name itself has to count as taken.
  ASSERT_EQ(::symlink("nowhere", (t.dir() + "results/nodelist.352.2").c_str()), 0);
  report();
  EXPECT_EQ(reportpath, t.dir() + "results/nodelist.352.3");
  EXPECT_EQ(readtext(t.dir() + "results/nodelist.352.0"), "older report");
}

// Choosing a name creates nothing, so each case gets number 0. The number is added to the whole
// last part of the path and replaces no ending: "net.7" becomes "net.7.0". Without a slash, the
// whole path is that part.
TEST_F(Report, NameComesFromTheNodelistsFileName) {
  struct Case {
    const char* nodelist;
    const char* report;
  } cases[] = {
      {"NODELIST.123", "NODELIST.123.0"},
      {"/fido/nodelist/nodelist.352", "nodelist.352.0"},
      {"lists/net.7", "net.7.0"},
      {"/nodelist", "nodelist.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choosereportfilename(resultsdir, c.nodelist), resultsdir + "/" + c.report);
  }
}

// Node 2 comes before node 10 and node -1 before 1, where a comparison as text would put "10"
// before "2". Texts compare by unsigned bytes: 0xe4 is 228 and follows 'a', while as a signed char
// it would be -28 and come first.
TEST_F(Report, SortsNumericallyThenByTextBytes) {
  add({2, 24, 300, 0, 300, 1}, "Empty node field.");
  add({2, 24, 240, 0, 240, 10}, "Empty node field.");
  add({2, 24, 240, 0, 240, 2}, "Illegal ASCII", "(\xe4)");
  add({2, 24, 240, 0, 240, 2}, "Illegal ASCII", "(a)");
  add({2, 24, 240, 0, 240, 2}, "Empty sysop field.");
  add({1, 1, 512, 0, 512, 1}, "Empty node field.");
  add({1, 1, 1, 0, 1, 1}, "Empty node field.");
  add({1, 1, 1, 0, 1, -1}, "Illegal Number", "(-1)");
  EXPECT_EQ(errorsection(report()), (std::vector<std::string>{
                                        "----",
                                        "Zone 1",
                                        "------",
                                        "Region 1:1",
                                        "----",
                                        "Host 1:1:1",
                                        "1:1/-1 Illegal Number (-1)",
                                        "1:1/1 Empty node field. ",
                                        "----",
                                        "Host 1:1:512",
                                        "1:512/1 Empty node field. ",
                                        "----",
                                        "Zone 2",
                                        "------",
                                        "Region 2:24",
                                        "----",
                                        "Host 2:24:240",
                                        "2:240/2 Empty sysop field. ",
                                        "2:240/2 Illegal ASCII (a)",
                                        "2:240/2 Illegal ASCII (\xe4)",
                                        "2:240/10 Empty node field. ",
                                        "----",
                                        "Host 2:24:300",
                                        "2:300/1 Empty node field. ",
                                    }));
}

// A heading is due when its own number changes or when one above it was just written. In the
// second case both items have hub 100, but the new host 241 makes the hub heading due again. A
// level of 0 gets no heading, yet its 0 still appears in the ones below it, as in "Host 3:0:30".
TEST_F(Report, HeadingsFollowTheItemsOwnNumbers) {
  struct Case {
    const char* name;
    std::vector<Position> items;
    std::vector<std::string> section;
  } cases[] = {
      {"the same region number in the next zone",
       {{1, 10, 100, 0, 100, 1}, {2, 10, 100, 0, 100, 1}},
       {"----", "Zone 1", "------", "Region 1:10", "----", "Host 1:10:100", "1:100/1 X ", "----", "Zone 2", "------",
        "Region 2:10", "----", "Host 2:10:100", "2:100/1 X "}},
      {"hub 100 of one host right after hub 100 of another",
       {{2, 24, 240, 100, 240, 100}, {2, 24, 241, 100, 241, 100}},
       {"----", "Zone 2", "------", "Region 2:24", "----", "Host 2:24:240", "----", "Hub 2:24:240:100", "2:240/100 X ",
        "----", "Host 2:24:241", "----", "Hub 2:24:241:100", "2:241/100 X "}},
      {"the same hub number in the next host",
       {{2, 24, 240, 100, 240, 100}, {2, 24, 240, 100, 240, 101}, {2, 24, 241, 100, 241, 100}, {2, 24, 241, 0, 241, 1}},
       {"----", "Zone 2", "------", "Region 2:24", "----", "Host 2:24:240", "----", "Hub 2:24:240:100", "2:240/100 X ",
        "2:240/101 X ", "----", "Host 2:24:241", "2:241/1 X ", "----", "Hub 2:24:241:100", "2:241/100 X "}},
      {"the same host number in the next region",
       {{2, 24, 240, 0, 240, 1}, {2, 25, 240, 0, 240, 2}},
       {"----", "Zone 2", "------", "Region 2:24", "----", "Host 2:24:240", "2:240/1 X ", "------", "Region 2:25",
        "----", "Host 2:25:240", "2:240/2 X "}},
      {"levels of 0 get no heading",
       {{2, 24, 240, 0, 240, 0}, {2, 24, 0, 0, 24, 5}, {2, 0, 0, 0, 2, 0}, {2, 24, 0, 0, 24, 0}},
       {"----", "Zone 2", "2:2/0 X ", "------", "Region 2:24", "2:24/0 X ", "2:24/5 X ", "----", "Host 2:24:240",
        "2:240/0 X "}},
      {"a zone without regions",
       {{3, 0, 30, 0, 30, 1}, {3, 0, 30, 5, 30, 5}, {4, 0, 30, 5, 30, 5}},
       {"----", "Zone 3", "----", "Host 3:0:30", "3:30/1 X ", "----", "Hub 3:0:30:5", "3:30/5 X ", "----", "Zone 4",
        "----", "Host 4:0:30", "----", "Hub 4:0:30:5", "4:30/5 X "}},
  };
  for (const Case& c : cases) {
    // Without this each case would also list the findings of the cases before it.
    clearresult();
    for (const Position& p : c.items) add(p, "X");
    EXPECT_EQ(errorsection(report()), c.section) << c.name;
  }
}

// Random findings, duplicates and levels of 0 among them: none may be lost, merged or written
// twice, and the count in the range line has to agree with the lines.
TEST_F(Report, TotalEqualsFindingLines) {
  const char* const messages[] = {"Empty node field.", "Illegal ASCII", "Duplicate AKA.", "Too less fields"};
  std::mt19937 random(11);
  std::vector<std::string> expected;
  for (int i = 0; i < 500; ++i) {
    // Values in braces are evaluated from left to right, so the random sequence gives the same
    // positions everywhere; as arguments of a function their order would be open. The casts are
    // needed because braces refuse a narrowing conversion.
    const Position p{static_cast<std::int32_t>(random() % 3) + 1, static_cast<std::int32_t>(random() % 3),
                     static_cast<std::int32_t>(random() % 4),     static_cast<std::int32_t>(random() % 3),
                     static_cast<std::int32_t>(random() % 700),   static_cast<std::int32_t>(random() % 300)};
    const std::string message = messages[random() % 4];
    const std::string detail = random() % 2 ? "" : "(" + std::to_string(random() % 10) + ")";
    add(p, message, detail);
    // Joined as writeerror joins them, with the space kept when the detail is empty.
    expected.push_back(std::to_string(p.zone) + ":" + std::to_string(p.net) + "/" + std::to_string(p.node) + " " +
                       message + " " + detail);
  }
  const std::string text = report();
  std::vector<std::string> listed = findings(text);
  EXPECT_EQ(rangeline(text), "Report for all Zones, Regions, Hosts and Hubs:    500 errors.");
  EXPECT_EQ(listed.size(), 500u);
  // Only the contents are compared here, duplicates included; sorting both sides takes the order
  // out of the question, which other tests check.
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
}

TEST_F(Report, FindingsOnTheWholeListHaveABlockOfTheirOwn) {
  // Written as the list checks write them: the position of no entry, in
  // their order, among the entries' findings.
  const auto addlist = [&](std::string_view message, std::string_view detail) {
    // The empty position is what sends a finding to the block on the whole list instead of under
    // the headings.
    writeerror(t.findings, EntryPosition{}, message, detail);
  };
  add({2, 24, 240, 0, 240, 5}, "Empty phone field.");
  addlist("No CRC", "in the identification line.");
  add({1, 10, 100, 0, 100, 1}, "Illegal ASCII", "( )");
  addlist("Day number 198", "does not match the file name tqwnet.226.");
  addlist("CRC mismatch:", "the identification line says 1, the list has 2.");
  const std::string block =
      "Nodelist as a whole:    3 errors.\n"
      "\n"
      "No CRC in the identification line.\n"
      "Day number 198 does not match the file name tqwnet.226.\n"
      "CRC mismatch: the identification line says 1, the list has 2.\n"
      "\n";
  EXPECT_EQ(maskstamps(report()), header + "Total number of errors in nodelist: 5\n" + rule + "\n\n" + block +
                                      "Report for all Zones, Regions, Hosts and Hubs:    2 errors.\n"
                                      "\n"
                                      "Errors: \n"
                                      "\n"
                                      "----\n"
                                      "Zone 1\n"
                                      "------\n"
                                      "Region 1:10\n"
                                      "----\n"
                                      "Host 1:10:100\n"
                                      "1:100/1 Illegal ASCII ( )\n"
                                      "----\n"
                                      "Zone 2\n"
                                      "------\n"
                                      "Region 2:24\n"
                                      "----\n"
                                      "Host 2:24:240\n"
                                      "2:240/5 Empty phone field. \n");
  // No range leaves them out, not even one that leaves out every entry.
  setrange(3, -1, -1, -1);
  // Zone 3 holds no entry with a finding, so the range line says 0 and the error section is
  // missing, while the total of 5 and the block of 3 do not change.
  const std::string text = maskstamps(report());
  EXPECT_EQ(text, header + "Total number of errors in nodelist: 5\n" + rule + "\n\n" + block +
                      "Report for Zone 3:    0 errors.\n"
                      "\n");
}

// Message and detail come to more than 500 bytes, so a fixed buffer of a smaller size on the way
// to the report would cut them. The short finding behind shows that the next record is still read
// from its proper start.
TEST_F(Report, LongTextsAreKeptWhole) {
  const std::string message = "Has keyword field (hub) but has not Flag (" + std::string(300, 'c') + ")";
  const std::string detail(200, 'd');
  add({2, 24, 240, 0, 240, 1}, message, detail);
  add({2, 24, 240, 0, 240, 2}, "Empty node field.");
  EXPECT_EQ(findings(report()),
            (std::vector<std::string>{"2:240/1 " + message + " " + detail, "2:240/2 Empty node field. "}));
}

TEST_F(Report, FileThatCannotBeCreatedIsFatal) {
  add({2, 24, 240, 0, 240, 1}, "A");
  try {
    // The directory does not exist, so every name in it looks free and number 0 is chosen; the
    // failure comes only when the temporary file is to be created.
    writereport(s, subject, t.findings, t.dir() + "missing");
    FAIL() << "no failure";
  } catch (const FatalError& failure) {
    EXPECT_EQ(failure.message, "Could not create report file.");
    // The error names the final path, not the temporary one that could not be made.
    EXPECT_EQ(failure.text, t.dir() + "missing/NODELIST.123.0");
  }
}

// The dot goes behind the last slash, or to the front when there is none, so the temporary file
// lies in the report's own directory, where it can be renamed into place.
TEST_F(Report, TemporaryNameIsNoNumberedName) {
  struct Case {
    const char* report;
    const char* temporary;
  } cases[] = {
      {"results/NODELIST.123.0", "results/.NODELIST.123.0.tmp"},
      {"/fido/results/net.7.12", "/fido/results/.net.7.12.tmp"},
      {"nodelist.0", ".nodelist.0.tmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(temporaryreportpath(c.report), c.temporary);
  // Hidden, and ending in no number: the numbering passes it by.
  t.writefile("results/.NODELIST.123.0.tmp", "");
  EXPECT_EQ(choosereportfilename(resultsdir, subject.nodelistpath), resultsdir + "/NODELIST.123.0");
}

TEST_F(Report, WhatIsAtTheTemporaryNameIsReplacedNotWrittenThrough) {
  // A killed run's cut report, or a link planted there to a file the
  // report would overwrite.
  const std::string temporary = resultsdir + "/.NODELIST.123.0.tmp";
  // Its text shows whether the planted link was followed: opening the link for writing would have
  // emptied or overwritten this file.
  const std::string victim = t.writefile("victim", "untouched");
  // Kept as functions because each must be set up anew after the directory is cleared. An ASSERT
  // inside one leaves only that function, not the test.
  const std::function<void()> plants[] = {
      [&] { t.writefile("results/.NODELIST.123.0.tmp", "cut report of a killed run"); },
      [&] { ASSERT_EQ(::symlink(victim.c_str(), temporary.c_str()), 0); },
  };
  add({2, 24, 240, 0, 240, 1}, "A");
  for (const auto& plant : plants) {
    // Clears what the round before left, so that number 0, and with it the same temporary name, is
    // chosen again. In the first round there is nothing to remove and the failure of std::remove
    // does not matter.
    for (const std::string& name : {std::string("NODELIST.123.0"), std::string(".NODELIST.123.0.tmp")})
      std::remove((resultsdir + "/" + name).c_str());
    plant();
    const std::string text = report();
    EXPECT_EQ(reportpath, resultsdir + "/NODELIST.123.0");
    EXPECT_EQ(findings(text), std::vector<std::string>{"2:240/1 A "});
    EXPECT_EQ(readtext(victim), "untouched");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(resultsdir)) names.push_back(e.path().filename());
    // The report is the only name left: the temporary one went away when the file was put in
    // place.
    EXPECT_EQ(names, std::vector<std::string>{"NODELIST.123.0"});
  }
}

TEST_F(Report, UnfinishedReportLeavesNoFile) {
  // Both a file-size limit and an arrived signal last for the process:
  // each report is written in a child of its own.
  for (std::int32_t node = 0; node < 200000; ++node) add({2, 24, 240, 0, 240, node}, "Too less fields");
  // Worked out before the fork, while the results directory is empty, so it is the name the child
  // will choose for itself. It still holds for the second case because the first has to leave the
  // directory empty again.
  const std::string temporary = temporaryreportpath(choosereportfilename(resultsdir, subject.nodelistpath));
  struct Case {
    const char* name;
    const char* message;
    bool interrupt;  // a SIGTERM once the temporary file is there; else a size limit
  } cases[] = {
      {"a file-size limit", "Could not write report file.", false},
      {"SIGTERM while it is written", "Run interrupted.", true},
  };
  for (const Case& c : cases) {
    // Done before the fork so that the child does not start with a copy of pending output that
    // could be written a second time.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // As the program: the limit's signal ignored, SIGTERM noted.
      catchsignals();
      // Shared by the child's two threads. It ends the signaller's wait when the report is over
      // before the temporary file was ever seen.
      std::atomic<bool> done = false;
      std::thread signaller;
      if (c.interrupt) {
        // Waiting for the file makes the signal arrive after the writing has begun, so there is
        // something to clean up. Once done is set no signal is sent.
        signaller = std::thread([&] {
          while (!done && !std::filesystem::exists(temporary)) std::this_thread::yield();
          if (!done) ::kill(::getpid(), SIGTERM);
        });
      } else {
        // 64 KiB, while the 200000 findings take at least 25 bytes each, about 5 MB, so the limit
        // is met in the middle of the writing. Both the soft and the hard limit are set, and only
        // in this child.
        const rlimit limit{65536, 65536};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(4);
      }
      // The child reports through its exit code: 0 for the expected failure, 2 for a report that
      // was written, 3 for a failure with another message and 4 when the limit could not be set.
      int code = 2;  // the report was written
      try {
        writereport(s, subject, t.findings, resultsdir);
      } catch (const FatalError& failure) {
        code = failure.message == c.message ? 0 : 3;
      }
      // Has to come before the join: with the temporary file already removed, the signaller would
      // otherwise wait for it forever.
      done = true;
      if (signaller.joinable()) signaller.join();
      ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False when a signal ended the child, as an uncaught SIGTERM would; only a child that exited
    // has a code to look at.
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
    // Neither a report under its name nor the temporary one.
    EXPECT_TRUE(std::filesystem::is_empty(resultsdir)) << c.name;
  }
}

// End to end through the program and its configuration file.
TEST(ReportRun, ThreeRunsKeepThreeReports) {
  TempProgramDir dir;
  // Ends in a section of its own, so the callers put [general] and its settings in front. Only 300
  // and 9600 are allowed rates, which makes the 2400 in the list a finding.
  const std::string checks = "[checks]\ncheckascii\ncheckphonefieldempty\ncheckbaudrates\n[baud rates]\n300,9600\n";
  dir.write("list",
            ";A Tiny Nodelist for Friday, January 7, 2000 -- Day number 007 : 1\r\n"
            "Zone,2,Z,L,S,1-1-1,300,CM\r\n"
            "Host,240,H,L,S,1-1-1,300,CM\r\n"
            ",5,My BBS,L,S,,2400,CM\r\n");
  dir.write("Zorvane.cfg", "[general]\n" + checks);
  // Without keepresult the run succeeds but writes no report, and the results directory has
  // nothing in it.
  RunOutput out = dir.run({"list"});
  EXPECT_EQ(out.exitcode, 0) << out.console;
  EXPECT_EQ(out.console.find("Report written"), std::string::npos);
  EXPECT_TRUE(dir.list("results").empty());

  dir.write("Zorvane.cfg", "[general]\nkeepresult\n" + checks);
  for (int run = 0; run < 3; ++run) {
    out = dir.run({"list"});
    // Findings in the list do not make the run fail: the exit code is 0 with three errors
    // reported.
    EXPECT_EQ(out.exitcode, 0) << out.console;
    EXPECT_NE(out.console.find(" Report written to " + dir.path() + "results/list." + std::to_string(run) + ".\n"),
              std::string::npos)
        << out.console;
  }
  EXPECT_EQ(dir.list("results"), (std::vector<std::string>{"list.0", "list.1", "list.2"}));
  EXPECT_FALSE(dir.exists("Result"));
  // All three findings are on node 5: the empty phone field, the space in "My BBS" and the rate
  // 2400. The list has no region line, so the host heading shows a 0 there and no region heading
  // appears. "ASCII" sorts before "baud" because capitals have the lower byte values.
  EXPECT_EQ(maskstamps(dir.read("results/list.0")),
            "----------------------------------------\n"
            "Report file Zorvane - FTN Nodelist Auditor\n"
            "----------------------------------------\n"
            "\n"
            "Date/Time:   <masked>\n"
            "Nodelist:    list\n"
            "Nodelist-ID: ;A Tiny Nodelist for Friday, January 7, 2000 -- Day number 007 : 1\n"
            "\n"
            "Total number of errors in nodelist: 3\n"
            "----------------------------------------\n"
            "\n"
            "\n"
            "Report for all Zones, Regions, Hosts and Hubs:    3 errors.\n"
            "\n"
            "Errors: \n"
            "\n"
            "----\n"
            "Zone 2\n"
            "----\n"
            "Host 2:0:240\n"
            "2:240/5 Empty phone field. \n"
            "2:240/5 Illegal ASCII ( )\n"
            "2:240/5 Illegal baud rate 2400\n");
}

TEST(ReportRun, ReportThatCannotBeCreatedEndsTheRunFatally) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", "[general]\nkeepresult\n[checks]\ncheckphonefieldempty\n");
  dir.write("list", ",5,N,L,S,,300,CM\n");
  // A plain file takes the directory's name, so no report can be created below it.
  dir.write("results", "a file where the directory should be");
  const RunOutput out = dir.run({"list"});
  // A fatal error ends the program with 8, and neither the words about a written report nor the
  // closing line reach the console.
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_NE(out.console.find(" Could not create report file.\n"), std::string::npos) << out.console;
  EXPECT_EQ(out.console.find("Report written"), std::string::npos);
  EXPECT_EQ(out.console.find("Thanks for using"), std::string::npos);
  const std::string log = maskstamps(dir.log());
  // The console gets the message alone; the log adds the path of the report. Its date is masked,
  // so the expected text holds the mask's letters instead of digits.
  EXPECT_NE(log.find("!  DD.MM.YYYY HH:MM:SS Could not create report file. " + dir.path() + "results/list.0\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Zorvane ended."), std::string::npos);
  EXPECT_FALSE(dir.exists("Result"));
}

namespace {

// [accepted] as the reader leaves it, each line correct.
AcceptedList acceptedlist(std::initializer_list<std::pair<const char*, const char*>> lines) {
  // Each pair is an address pattern and a text pattern. They are put in directly and not parsed,
  // so a mistyped line would simply match nothing.
  AcceptedList list;
  for (const auto& [address, text] : lines) list.lines.push_back(AcceptedFinding{address, text});
  return list;
}

// Builds an item without a findings record, so the text is taken as written: where writeerror
// would leave a space at the end, the caller has to include it, as in "Empty phone field. ".
ReportItem reportitem(const Position& p, const std::string& text, bool isnew = false) {
  ReportItem item;
  item.position = EntryPosition{Level::none, Keyword::node, p.zone, p.region, p.host, p.hub, p.net, p.node};
  item.text = kept(text);
  item.isnew = isnew;
  return item;
}

// The position is left as it is by default, and that makes it a finding about the list and not
// about an entry.
ReportItem listreportitem(const std::string& text, bool isnew = false) {
  ReportItem item;
  item.text = kept(text);
  item.isnew = isnew;
  return item;
}

}  // namespace

TEST_F(Report, AcceptedFindingsAreLeftOutAndCountedInTheHeader) {
  const Position net240 = {2, 24, 240, 0, 240, 5};
  const Position hub = {2, 24, 240, 100, 240, 100};
  const Position other = {2, 24, 241, 0, 241, 1};
  add(net240, "Unknown user flag", "my");
  add(net240, "Unknown user flag", "xyz");
  add(hub, "Phone also listed in net 2:241 (/1)");
  add(other, "Phone also listed in net 2:240 (/100)");
  add(other, "Unknown user flag", "sc");
  add(other, "Duplicate AKA.");
  s.accepted = acceptedlist({{"2:240/5", "Unknown user flag my"},
                             {"2:240/*", "Phone also listed in net*"},
                             {"2:*", "Unknown user flag ??"},
                             {"2:241/1", "Duplicate AKA."}});
  const std::string text = maskstamps(report());
  const std::string top =
      header + "Total number of errors in nodelist: 2\nAccepted findings not listed: 4\n" + rule + "\n\n";
  EXPECT_EQ(text.substr(0, top.size()), top);
  EXPECT_EQ(findings(text), (std::vector<std::string>{"2:240/5 Unknown user flag xyz",
                                                      "2:241/1 Phone also listed in net 2:240 (/100) "}));
  EXPECT_EQ(rangeline(text), "Report for all Zones, Regions, Hosts and Hubs:    2 errors.");
  EXPECT_EQ(listed, 2);
  EXPECT_EQ(countaccepted(s, t.findings), 4);

  // --all: every finding in its place, the accepted marked; no count changes.
  const WrittenReport all = writereport(s, subject, t.findings, resultsdir, true);
  // The accepted findings are in this file but not in the counts, so listed and total are the same
  // as without them.
  EXPECT_EQ(all.listed, 2);
  EXPECT_EQ(all.total, 2);
  const std::string alltext = readtext(all.path);
  EXPECT_NE(alltext.find("Total number of errors in nodelist: 2\nAccepted findings listed, marked [accepted]: 4\n"),
            std::string::npos);
  EXPECT_EQ(rangeline(alltext), "Report for all Zones, Regions, Hosts and Hubs:    2 errors.");
  // One space stands before each mark: "Duplicate AKA. " already ends in one and gets the mark
  // alone, while "Unknown user flag my" gets a space as well.
  EXPECT_EQ(findings(alltext), (std::vector<std::string>{
                                   "2:240/5 Unknown user flag my [accepted]",
                                   "2:240/5 Unknown user flag xyz",
                                   "2:240/100 Phone also listed in net 2:241 (/1) [accepted]",
                                   "2:241/1 Duplicate AKA. [accepted]",
                                   "2:241/1 Phone also listed in net 2:240 (/100) ",
                                   "2:241/1 Unknown user flag sc [accepted]",
                               }));
}

TEST_F(Report, AcceptedFindingsOutsideTheRangeCountInTheTotalOnly) {
  add({1, 10, 101, 0, 101, 1}, "Unknown user flag", "my");
  add({2, 24, 240, 0, 240, 1}, "Unknown user flag", "my");
  add({2, 24, 240, 0, 240, 2}, "Unknown user flag", "abc");
  s.accepted = acceptedlist({{"*", "Unknown user flag my"}});
  // Zone 2 leaves out the accepted finding at 1:101/1, but the header still counts both accepted
  // ones: accepting happens on the whole list, before the range is applied.
  setrange(2, -1, -1, -1);
  const std::string text = report();
  EXPECT_NE(text.find("Total number of errors in nodelist: 1\nAccepted findings not listed: 2\n"), std::string::npos);
  EXPECT_EQ(findings(text), std::vector<std::string>{"2:240/2 Unknown user flag abc"});
  EXPECT_EQ(listed, 1);
}

TEST_F(Report, AnAcceptedSectionThatAcceptsNothingStillSaysSo) {
  add({2, 24, 240, 0, 240, 1}, "Unknown user flag", "my");
  const std::string without = maskstamps(report());
  EXPECT_EQ(without.find("Accepted"), std::string::npos);
  EXPECT_EQ(countaccepted(s, t.findings), 0);
  // Matches nothing, since the only finding is in zone 2. The header line depends on the section
  // having lines, not on a match, so it appears with a count of 0.
  s.accepted = acceptedlist({{"3:*", "*"}});
  const std::string with = maskstamps(report());
  EXPECT_NE(with.find("Total number of errors in nodelist: 1\nAccepted findings not listed: 0\n"), std::string::npos);
  EXPECT_EQ(findings(with), findings(without));
}

// The comparison works on the findings takeaccepted left: with --all the
// accepted ones, about entries or the list, are listed marked, never new
// and never counted.
TEST_F(Report, AcceptedFindingsBesideTheComparison) {
  std::vector<ReportItem> items = {
      reportitem({2, 24, 240, 0, 240, 1}, "Empty phone field. ", true),
      reportitem({2, 24, 240, 0, 240, 5}, "Unknown user flag my"),
      listreportitem("Same date as the list checked before, but different entries. "),
  };
  // A finding about the list is reached by zone 0 in the address pattern.
  s.accepted = acceptedlist({{"2:240/5", "Unknown user flag my"}, {"0:*", "Same date*"}});
  // takeaccepted removes the accepted items from the vector and returns them marked, so one of the
  // three is left for the report and two go into accepted.
  ReportAccepted accepted{takeaccepted(items, s.accepted), true};
  ASSERT_EQ(items.size(), 1U);
  ASSERT_EQ(accepted.items.size(), 2U);
  EXPECT_TRUE(accepted.items[0].accepted && accepted.items[1].accepted);
  ReportChanges changes;
  changes.compared = true;
  changes.previousdate = "December 11, 2026";
  changes.added = 1;
  // The total is passed in and not counted from the items: it has to leave out the accepted ones
  // already. Items and accepted are passed as copies, so both can be used again below.
  const WrittenReport written = writereport(s, subject, items, 1, &changes, resultsdir, accepted);
  reportpath = written.path;
  EXPECT_EQ(written.listed, 1);
  EXPECT_EQ(written.total, 1);
  const std::string text = readtext(reportpath);
  EXPECT_NE(text.find("Total number of errors in nodelist: 1\n"
                      "Accepted findings listed, marked [accepted]: 2\n"
                      "Compared with the list of December 11, 2026: 1 new, 0 fixed.\n"),
            std::string::npos)
      << text;
  // The block appears because it has a line to show, but it counts 0: its only line is an accepted
  // one.
  EXPECT_NE(text.find("Nodelist as a whole:    0 errors.\n\n"
                      "Same date as the list checked before, but different entries. [accepted]\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(rangeline(text), "Report for all Zones, Regions, Hosts and Hubs:    1 errors.");
  // findings() passes over the lines marked new.
  EXPECT_NE(text.find("\n+ 2:240/1 Empty phone field. \n"), std::string::npos);
  EXPECT_EQ(findings(text), std::vector<std::string>{"2:240/5 Unknown user flag my [accepted]"});

  // Without --all they are only counted.
  accepted.listed = false;
  // Now no finding about the list is left to show, and a comparison was made, so the whole block
  // disappears.
  reportpath = writereport(s, subject, items, 1, &changes, resultsdir, accepted).path;
  const std::string left = readtext(reportpath);
  EXPECT_NE(left.find("Accepted findings not listed: 2\n"), std::string::npos);
  EXPECT_EQ(left.find("Nodelist as a whole"), std::string::npos);
  EXPECT_NE(left.find("\n+ 2:240/1 Empty phone field. \n"), std::string::npos);
  EXPECT_TRUE(findings(left).empty());
}

TEST_F(Report, ComparedWithThePreviousList) {
  // Given out of order, with the finding about the list in the middle, so the report has to take
  // that one out and sort the rest.
  const std::vector<ReportItem> items = {
      reportitem({2, 24, 240, 100, 240, 3}, "Unknown normal flag foo", true),
      listreportitem("The list has 80 entries, 20 fewer than the list of December 11, 2026. ", true),
      reportitem({2, 24, 240, 0, 240, 1}, "Empty phone field. "),
      reportitem({1, 10, 101, 0, 101, 1}, "Illegal ASCII ( )", true),
  };
  ReportChanges changes;
  changes.compared = true;
  changes.previousdate = "December 11, 2026";
  // Printed as given: the writer does not count the marked items itself. The number of fixed ones
  // does come from the vector's size.
  changes.added = 3;
  changes.fixed = {reportitem({2, 24, 241, 0, 241, 3}, "No flags. "), listreportitem("Same date as before. "),
                   reportitem({2, 24, 240, 100, 240, 7}, "Illegal baud rate 57600")};
  WrittenReport written = writereport(s, subject, items, 4, &changes, resultsdir);
  reportpath = written.path;
  // The fixed ones are not listed findings of this list.
  EXPECT_EQ(written.listed, 4);
  // The fixed findings start their headings afresh, so Zone 2 is named again although the section
  // above ended in it. Their block counts 3, the one about the list included.
  EXPECT_EQ(maskstamps(readtext(reportpath)), header +
                                                  "Total number of errors in nodelist: 4\n"
                                                  "Compared with the list of December 11, 2026: 3 new, 3 fixed.\n" +
                                                  rule +
                                                  "\n\n"
                                                  "Nodelist as a whole:    1 errors.\n"
                                                  "\n"
                                                  "+ The list has 80 entries, 20 fewer than the list of December 11, "
                                                  "2026. \n"
                                                  "\n"
                                                  "Report for all Zones, Regions, Hosts and Hubs:    3 errors.\n"
                                                  "\n"
                                                  "Errors: \n"
                                                  "\n"
                                                  "----\nZone 1\n------\nRegion 1:10\n----\nHost 1:10:101\n"
                                                  "+ 1:101/1 Illegal ASCII ( )\n"
                                                  "----\nZone 2\n------\nRegion 2:24\n----\nHost 2:24:240\n"
                                                  "2:240/1 Empty phone field. \n"
                                                  "----\nHub 2:24:240:100\n"
                                                  "+ 2:240/3 Unknown normal flag foo\n"
                                                  "\n"
                                                  "Fixed since the list of December 11, 2026:    3 errors.\n"
                                                  "\n"
                                                  "Same date as before. \n"
                                                  "----\nZone 2\n------\nRegion 2:24\n----\nHost 2:24:240\n"
                                                  "----\nHub 2:24:240:100\n"
                                                  "2:240/7 Illegal baud rate 57600\n"
                                                  "----\nHost 2:24:241\n"
                                                  "2:241/3 No flags. \n");

  // The range limits the findings and the fixed ones alike, not the
  // findings about the list.
  setrange(2, 24, 241, -1);
  written = writereport(s, subject, items, 4, &changes, resultsdir);
  reportpath = written.path;
  // The one listed is the finding about the list; no entry's finding lies below host 241.
  EXPECT_EQ(written.listed, 1);
  const std::string ranged = readtext(reportpath);
  EXPECT_EQ(rangeline(ranged), "Report for Zone 2, Region 24, Host 241:    0 errors.");
  EXPECT_NE(ranged.find("Nodelist as a whole:    1 errors.\n\n+ The list has 80 entries"), std::string::npos);
  EXPECT_NE(ranged.find("Compared with the list of December 11, 2026: 3 new, 3 fixed.\n"), std::string::npos);
  // The fixed block counts 2 here, the finding about the list and 2:241/3, while the header goes
  // on saying 3 fixed, since it speaks of the whole list. Were the block missing, substr would
  // throw and fail the test.
  const std::string fixed = ranged.substr(ranged.find("\nFixed since"));
  EXPECT_EQ(fixed,
            "\nFixed since the list of December 11, 2026:    2 errors.\n\n"
            "Same date as before. \n"
            "----\nZone 2\n------\nRegion 2:24\n----\nHost 2:24:241\n2:241/3 No flags. \n");
}

TEST_F(Report, WithoutAnEarlierListSaysSoOnce) {
  // Passing it at all is what counts: a null pointer means that no comparison was asked for, and
  // this one that there was nothing to compare with.
  ReportChanges changes;  // not compared
  WrittenReport written =
      writereport(s, subject, {reportitem({2, 24, 240, 0, 240, 1}, "Empty phone field. ")}, 1, &changes, resultsdir);
  reportpath = written.path;
  // The note is no finding.
  EXPECT_EQ(written.listed, 1);
  // The block on the whole list is written for the note alone, with a count of 0, and the header
  // has no comparison line.
  EXPECT_EQ(maskstamps(readtext(reportpath)), header + "Total number of errors in nodelist: 1\n" + rule +
                                                  "\n\n"
                                                  "Nodelist as a whole:    0 errors.\n"
                                                  "\n"
                                                  "No earlier list to compare with.\n"
                                                  "\n"
                                                  "Report for all Zones, Regions, Hosts and Hubs:    1 errors.\n"
                                                  "\n"
                                                  "Errors: \n"
                                                  "\n"
                                                  "----\nZone 2\n------\nRegion 2:24\n----\nHost 2:24:240\n"
                                                  "2:240/1 Empty phone field. \n");
  // Without the comparison the same findings give the report of old.
  add({2, 24, 240, 0, 240, 1}, "Empty phone field.");
  const std::string plain = report();
  EXPECT_EQ(plain.find("Nodelist as a whole"), std::string::npos);
  EXPECT_EQ(plain.find("earlier"), std::string::npos);
}

TEST_F(Report, LinesMadeOnThreadsAreTheSame) {
  // Enough items for several batches of pieces, headings due at the seams
  // of pieces among them, new and accepted marks.
  std::vector<ReportItem> items;
  ItemTextArena texts;
  for (std::int32_t k = 0; k < 150000; ++k) {
    ReportItem item;
    // The numbers change at different steps, 50000, 9000, 700 and 333, so headings of each level
    // fall at many places. At 4096 lines a piece, 150000 items make 37 pieces.
    item.position =
        EntryPosition{Level::none, Keyword::node, 1 + k / 50000, k / 9000, k / 700, k / 333 % 3, k / 700, k % 700};
    item.text = texts.keep(k % 5 == 0 ? "Unknown normal flag xyz" : "Empty phone field. ");
    item.isnew = k % 7 == 0;
    items.push_back(item);
  }
  std::string reports[2];
  for (const bool threaded : {false, true}) {
    const WrittenReport written =
        writereport(s, subject, items, static_cast<std::int64_t>(items.size()), nullptr, resultsdir, {}, threaded);
    std::string text = readtext(written.path);
    // The two reports may be written in different seconds, so the date is cut out up to its line
    // end before they are compared.
    const std::size_t stamp = text.find("\nDate/Time:   ") + 14;
    text.erase(stamp, text.find('\n', stamp) - stamp);
    reports[threaded ? 1 : 0] = text;
    EXPECT_EQ(written.listed, 150000);
  }
  // Guards the test itself: two short or empty texts would be equal without saying anything about
  // the threads.
  EXPECT_GT(reports[0].size(), std::size_t{4'000'000});
  EXPECT_EQ(reports[1], reports[0]);
}

TEST(ReportOrder, ListFindingsTakenOutOnThreadsAsOnOne) {
  // The findings about the list first (as the comparison leaves them), in
  // numbers below and above a piece, or among the others.
  ItemTextArena texts;
  // The last case spreads its list findings: 100000 / 4 is 25000, so they are the items 7, 25007,
  // 50007 and 75007. The others have them at the front, from one up to more than there are
  // entries.
  struct Case {
    std::size_t list, entries;
    bool atfront;
  } cases[] = {{1, 100000, true}, {3, 5, true}, {20000, 40000, true}, {30000, 20000, true}, {4, 100000, false}};
  for (const Case& c : cases) {
    std::vector<ReportItem> items;
    for (std::size_t k = 0; k < c.list + c.entries; ++k) {
      ReportItem item;
      const bool list = c.atfront ? k < c.list : k % (c.entries / c.list) == 7;
      if (!list) item.position = EntryPosition{Level::none, Keyword::node, 2, 24, 240, 0, 240, static_cast<int>(k)};
      // The place in the input, kept as the item's identity, since the texts are alike within each
      // of the two kinds.
      item.line = static_cast<std::int64_t>(k);
      item.text = texts.keep(list ? "list" : "entry");
      items.push_back(item);
    }
    // takelistfindings changes the vector it is given, leaving the entries in it, so the run on
    // one thread needs a copy of its own.
    std::vector<ReportItem> one = items;
    const std::vector<ReportItem> onelist = takelistfindings(one);
    const std::vector<ReportItem> threadedlist = takelistfindings(items, true);
    const auto lines = [](const std::vector<ReportItem>& v) {
      std::vector<std::int64_t> out;
      for (const ReportItem& item : v) out.push_back(item.line);
      return out;
    };
    EXPECT_EQ(lines(threadedlist), lines(onelist)) << c.list << " " << c.entries;
    EXPECT_EQ(lines(items), lines(one)) << c.list << " " << c.entries;
    // What was taken out and what is left must together be the whole input; the comparisons above
    // would not notice an item that both ways lose.
    EXPECT_EQ(onelist.size() + one.size(), c.list + c.entries);
  }
}

TEST(ReportOrder, KeepsTheOrderOnlyWhenArrangingMovesNothing) {
  ItemTextArena texts;
  const auto entry = [&](std::int32_t node, std::string_view text) {
    ReportItem item;
    item.position = EntryPosition{Level::none, Keyword::node, 2, 24, 240, 0, 240, node};
    item.text = texts.keep(text);
    return item;
  };
  ReportItem list;
  list.text = texts.keep("The list has no entries.");
  ReportAccepted none;
  // One accepted finding that is to be listed. It has to be merged into its place among the
  // entries, so the order cannot simply be kept.
  ReportAccepted listed{{entry(9, "x")}, true};
  Settings all = defaultsettings();
  Settings ranged = defaultsettings();
  // The entries of the ranged case are all in zone 2, so this range would drop none of them. The
  // answer is still expected to be false: a range set at all is enough.
  ranged.resultzone = 2;
  // Settings and accepted are held by reference, so the objects above must outlive the table.
  struct Case {
    const char* name;
    std::vector<ReportItem> items;
    const Settings& settings;
    const ReportAccepted& accepted;
    bool kept;
  } cases[] = {
      {"list first, entries in order", {list, entry(1, "a"), entry(1, "b"), entry(2, "a")}, all, none, true},
      {"no items", {}, all, none, true},
      {"a range", {list, entry(1, "a")}, ranged, none, false},
      {"accepted ones listed", {entry(1, "a")}, all, listed, false},
      {"entries out of order", {entry(2, "a"), entry(1, "a")}, all, none, false},
      {"texts out of order", {entry(1, "b"), entry(1, "a")}, all, none, false},
      {"a list finding among the entries", {entry(1, "a"), list, entry(2, "a")}, all, none, false},
  };
  for (const Case& c : cases) {
    for (const bool threaded : {false, true}) {
      // Both ways of asking have to give the same answer, and a wrong true would be the worse one,
      // as it promises that arranging can be skipped without changing the order.
      EXPECT_EQ(reportkeepsorder(c.settings, c.items, c.accepted, threaded), c.kept) << c.name;
      if (!c.kept) continue;
      const ArrangedItems arranged = arrangeitems(c.settings, c.items, c.accepted, threaded);
      // The list findings and then the entries, joined again, have to be the input as it stood:
      // that is what a true answer promises.
      std::vector<ReportItem> joined = arranged.list;
      joined.insert(joined.end(), arranged.entries.begin(), arranged.entries.end());
      ASSERT_EQ(joined.size(), c.items.size()) << c.name;
      for (std::size_t k = 0; k < joined.size(); ++k) EXPECT_EQ(joined[k].text, c.items[k].text) << c.name << k;
    }
  }
}
