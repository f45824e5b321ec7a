#include "run/selection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

TEST(DayCount, JulianAndGregorianDates) {
  struct Case {
    std::int32_t day, month, year, expected;
  } cases[] = {
      {4, 10, 1582, 2299160},                                                   // last Julian day
      {15, 10, 1582, 2299161},                                                  // first Gregorian day
      {1, 1, 2000, 2451545},   {31, 12, 1999, 2451544}, {1, 3, 2000, 2451605},  // after 29 February
      {1, 3, 1900, 2415080},                                                    // 1900 has no 29 February
      {1, 3, 2100, 2488129},   {1, 3, 1600, 2305508},   {1, 3, 1500, 2268993},  // Julian leap year
      {1, 1, 1970, 2440588},   {31, 12, 2024, 2460676}, {1, 1, 1, 1721424},
      {0, 0, 0, 1721058},  // an identification line without a date
  };
  for (const Case& c : cases)
    EXPECT_EQ(daycount(c.day, c.month, c.year), c.expected) << c.day << "." << c.month << "." << c.year;
}

TEST(DayCount, AbsurdDatesStayInRangeAndInOrder) {
  EXPECT_EQ(daycount(1, 1, 2147483647), 2147483647);
  EXPECT_LT(daycount(2147483647, 13, -2147483647 - 1), 0);
  EXPECT_EQ(daycount(1, 99, 2000), daycount(1, 12, 2000));
  EXPECT_LT(daycount(31, 12, 99999), daycount(1, 1, 100000));
  // A damaged HoldDown.dat may hold any month (found by fuzz_holddown).
  EXPECT_EQ(daycount(11, -2147483647 - 1, 2026), daycount(11, 1, 2026));
  EXPECT_EQ(daycount(11, -5, 2026), daycount(11, 0, 2026));
}

TEST(LeapYear, CenturiesAfter1582Only) {
  const std::pair<std::int32_t, int> cases[] = {{1900, 0}, {2100, 0}, {1700, 0}, {2000, 1}, {1600, 1},
                                                {1500, 1}, {1100, 1}, {2024, 1}, {2023, 0}, {1582, 0}};
  for (const auto& [year, leap] : cases) EXPECT_EQ(isleapyear(year), leap) << year;
}

TEST(ReadIdLine, FieldsOfTheLine) {
  struct Case {
    const char* line;
    const char* idtext;
    std::int32_t month, day, year, daynumber;
  } cases[] = {
      {";A Friday, January 7, 2000 -- Day number 007 : 12345", ";A", 1, 7, 2000, 7},
      {";A ExampleNet Nodelist for Friday, January 7, 2000 -- Day number 007 : 12345", ";A ExampleNet Nodelist for", 1,
       7, 2000, 7},
      {";A FidoNet Nodelist for Friday, December 29, 2023 -- Day number 363 : 09422", ";A FidoNet Nodelist for", 12, 29,
       2023, 363},
      {";A\tNet\tFriday, May  3, 2024 -- Day number 124", ";A\tNet", 5, 3, 2024, 124},
      // Only what the line has: no ID before the comma, no month, no year.
      {";A,foo", "", 0, 0, 0, 0},
      {";A,x December 24, 2000", "", 12, 0, 0, 0},
      {";A FidoNet Nodelist", "", 0, 0, 0, 0},
      {";A Net for Friday, Janvier 7, 2000 -- Day number 007", ";A Net for", 0, 0, 0, 0},
      {";A Net for Friday, March 3 2023 -- Day number 062", ";A Net for", 3, 3, 0, 0},
      {";A Net for Friday, March 3, 2023", ";A Net for", 3, 3, 2023, 0},
      {";A Net for Friday,", ";A Net for", 0, 0, 0, 0},
      {";A Net for Friday, M", ";A Net for", 0, 0, 0, 0},
      // The day is read where it stands after a month name right at its place.
      {";A Net for Friday, 7 May, 2000", ";A Net for", 5, 0, 2000, 0},
  };
  for (const Case& c : cases) {
    NodelistDate date;
    date.idline = c.line;
    readidline(date);
    EXPECT_EQ(date.idtext, c.idtext) << c.line;
    EXPECT_EQ(date.month, c.month) << c.line;
    EXPECT_EQ(date.day, c.day) << c.line;
    EXPECT_EQ(date.year, c.year) << c.line;
    EXPECT_EQ(date.daynumber, c.daynumber) << c.line;
  }
}

namespace {

const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                              "July",    "August",   "September", "October", "November", "December"};

// A nodelist whose identification line has the given day of 2023 (1..365),
// or none with 0, or an ";A" line without a date with -1.
std::string nodelistof(int dayofyear) {
  std::string first;
  if (dayofyear == -1) {
    first = ";A Nodelist without a date\r\n";
  } else if (dayofyear > 0) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    int day = dayofyear;
    while (day > lengths[month]) day -= lengths[month++];
    first = ";A TestNet Nodelist for Friday, " + std::string(months[month]) + " " + std::to_string(day) +
            ", 2023 -- Day number " + std::to_string(dayofyear) + " : 12345\r\n";
  }
  return first + ";S\r\nZone,2,Zone_2,Europe,Sysop,-Unpublished-,300\r\n";
}

std::string choose(ProgramFiles& files, const std::vector<std::string>& arguments) {
  files.nodelistarguments = arguments;
  files.nodelistpath = arguments.empty() ? std::string() : arguments.front();
  selectnodelist(files);
  return files.nodelistpath;
}

}  // namespace

TEST(SelectNodelist, NewestOfThePatternsMatchesInNameOrder) {
  // Candidates are examined in name order: a, b, c.
  struct Case {
    std::vector<int> days;
    std::optional<std::size_t> chosen;
  } cases[] = {
      {{302, 309, 316}, 2},
      {{309, 302, 316}, 2},
      {{302, 316, 309}, 1},  // the newest, not the last newer than the first
      {{316, 302, 309}, 0},
      {{309, 316, 302}, 1},
      {{302, 302}, 0},  // of equal dates the first stays
      {{302, 316, 316}, 1},
      {{0, 302, 309}, 2},  // no identification line: day count 0
      {{0, 309, 302}, 1},
      {{0, 0}, 0},
      {{-1, 0}, 0},  // an ";A" line without a date is still newer than none
      {{0, -1}, 1},
      {{-1, 302}, 1},
      {{7}, 0},
  };
  for (const Case& c : cases) {
    TestFiles t;
    for (std::size_t i = 0; i < c.days.size(); ++i)
      t.writefile(std::string("lists/nodelist.") + static_cast<char>('a' + i), nodelistof(c.days[i]));
    const std::string chosen = choose(t.files, {t.dir() + "lists/nodelist.*"});
    EXPECT_EQ(chosen, t.dir() + "lists/nodelist." + static_cast<char>('a' + *c.chosen))
        << "case with " << c.days.size() << " files, first " << c.days[0];
  }
}

TEST(SelectNodelist, OnlyVisibleRegularFilesThatMatch) {
  TestFiles t;
  t.writefile("nodelist.302", nodelistof(302));
  t.writefile("nodelist.309", nodelistof(309));
  t.writefile("other.365", nodelistof(365));
  t.writefile(".nodelist.364", nodelistof(364));
  t.writefile("nodelist.363/inside", nodelistof(363));  // a directory
  EXPECT_EQ(choose(t.files, {t.dir() + "nodelist.*"}), t.dir() + "nodelist.309");
  EXPECT_EQ(choose(t.files, {t.dir() + "nodelist.30[0-5]"}), t.dir() + "nodelist.302");
  EXPECT_EQ(choose(t.files, {t.dir() + "nodelist.3?2"}), t.dir() + "nodelist.302");
  // A plain path is a pattern that matches itself.
  EXPECT_EQ(choose(t.files, {t.dir() + "other.365"}), t.dir() + "other.365");
  EXPECT_EQ(choose(t.files, {t.dir() + "nodelist.999"}), "");
  EXPECT_EQ(choose(t.files, {t.dir() + "nodelist.363"}), "");
  EXPECT_EQ(choose(t.files, {t.dir() + "nodelist.302/"}), "");
  // A plain name that reads as a pattern but matches nothing is itself.
  t.writefile("list[1]", nodelistof(302));
  EXPECT_EQ(choose(t.files, {t.dir() + "list[1]"}), t.dir() + "list[1]");
}

TEST(SelectNodelist, UnreadableCandidateIsPassedOver) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  TestFiles t;
  t.writefile("nodelist.302", nodelistof(302));
  const std::string newest = t.writefile("nodelist.316", nodelistof(316));
  t.writefile("nodelist.309", nodelistof(309));
  ASSERT_EQ(::chmod(newest.c_str(), 0), 0);
  EXPECT_EQ(choose(t.files, {t.dir() + "nodelist.*"}), t.dir() + "nodelist.309");
  EXPECT_EQ(choose(t.files, {newest}), "");
  ::chmod(newest.c_str(), 0644);
}

TEST(SelectNodelist, SeveralArgumentsAreTheCandidatesInTheirOrder) {
  TestFiles t;
  const std::string a = t.writefile("nodelist.302", nodelistof(302));
  const std::string b = t.writefile("nodelist.316", nodelistof(316));
  const std::string c = t.writefile("nodelist.309", nodelistof(309));
  const std::string same = t.writefile("copy.316", nodelistof(316));
  const std::string dir = t.dir() + "adirectory";
  ::mkdir(dir.c_str(), 0755);
  EXPECT_EQ(choose(t.files, {a, b, c}), b);
  EXPECT_EQ(choose(t.files, {c, a}), c);
  EXPECT_EQ(choose(t.files, {same, b}), same);  // the first of equal dates
  EXPECT_EQ(choose(t.files, {b, same}), b);
  // Nothing that cannot be read is chosen, even when it stands first.
  EXPECT_EQ(choose(t.files, {t.dir() + "missing", a, dir}), a);
  EXPECT_EQ(choose(t.files, {dir, t.dir() + "missing"}), "");
  // Arguments are paths, not patterns.
  EXPECT_EQ(choose(t.files, {t.dir() + "nodelist.*", a}), a);
}

TEST(SelectNodelist, LongFirstLineIsCutBeforeItsDateIsRead) {
  TestFiles t;
  const std::string pad(240, 'x');
  // The date of the first list lies beyond 255 characters: it counts as
  // an identification line without a date.
  t.writefile("nodelist.a", ";A " + pad + " Friday, December 29, 2023 -- Day number 363\r\n");
  t.writefile("nodelist.b", nodelistof(2));
  EXPECT_EQ(choose(t.files, {t.dir() + "nodelist.*"}), t.dir() + "nodelist.b");
}

TEST(SelectNodelistProgram, PatternOrItsShellExpansionChecksTheNewest) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", "[general]\n[checks]\n");
  dir.write("lists/nodelist.302", nodelistof(302));
  dir.write("lists/nodelist.316", nodelistof(316));
  dir.write("lists/nodelist.309", nodelistof(309));
  const std::vector<std::vector<std::string>> commandlines = {
      {"lists/nodelist.*"},
      {"lists/nodelist.302", "lists/nodelist.309", "lists/nodelist.316"},
  };
  for (const auto& arguments : commandlines) {
    const RunOutput out = dir.run(arguments);
    EXPECT_EQ(out.exitcode, 0) << out.console;
    EXPECT_NE(out.console.find(" Checking nodelist lists/nodelist.316\n"), std::string::npos) << out.console;
    EXPECT_NE(out.console.find(" ;A TestNet Nodelist for Friday, November 12, 2023 -- Day number 316 : 12345\n"),
              std::string::npos);
  }
  const RunOutput none = dir.run({"lists/nodelist.4*"});
  EXPECT_EQ(none.exitcode, 8);
  EXPECT_NE(none.console.find(" Could not open nodelist ()\n"), std::string::npos) << none.console;
}
