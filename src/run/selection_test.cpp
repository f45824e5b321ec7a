#include "run/selection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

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

std::string choose(const std::vector<std::string>& arguments) { return selectnodelist(arguments); }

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
    const std::string chosen = choose({t.dir() + "lists/nodelist.*"});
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
  EXPECT_EQ(choose({t.dir() + "nodelist.*"}), t.dir() + "nodelist.309");
  EXPECT_EQ(choose({t.dir() + "nodelist.30[0-5]"}), t.dir() + "nodelist.302");
  EXPECT_EQ(choose({t.dir() + "nodelist.3?2"}), t.dir() + "nodelist.302");
  // A plain path is a pattern that matches itself.
  EXPECT_EQ(choose({t.dir() + "other.365"}), t.dir() + "other.365");
  EXPECT_EQ(choose({t.dir() + "nodelist.999"}), "");
  EXPECT_EQ(choose({t.dir() + "nodelist.363"}), "");
  EXPECT_EQ(choose({t.dir() + "nodelist.302/"}), "");
  // A plain name that reads as a pattern but matches nothing is itself.
  t.writefile("list[1]", nodelistof(302));
  EXPECT_EQ(choose({t.dir() + "list[1]"}), t.dir() + "list[1]");
}

TEST(SelectNodelist, FileNamePartMatchesWithoutRegardToCase) {
  TestFiles t;
  t.writefile("Lists/NODELIST.302", nodelistof(302));
  t.writefile("Lists/Nodelist.316", nodelistof(316));
  t.writefile("Lists/nodelist.309", nodelistof(309));
  t.writefile("Lists/NODEDIFF.323", nodelistof(323));
  EXPECT_EQ(choose({t.dir() + "Lists/nodelist.*"}), t.dir() + "Lists/Nodelist.316");
  EXPECT_EQ(choose({t.dir() + "Lists/NODELIST.3[0A]?"}), t.dir() + "Lists/nodelist.309");
  EXPECT_EQ(choose({t.dir() + "Lists/nodelist.302"}), t.dir() + "Lists/NODELIST.302");
  EXPECT_EQ(choose({t.dir() + "Lists/nodediff.*"}), t.dir() + "Lists/NODEDIFF.323");
  // The directories are taken as written.
  EXPECT_EQ(choose({t.dir() + "lists/nodelist.*"}), "");
  // Of names that differ in case alone, with the same date, the first in
  // name order stays.
  t.writefile("Lists/NODELIST.316", nodelistof(316));
  EXPECT_EQ(choose({t.dir() + "Lists/nodelist.316"}), t.dir() + "Lists/NODELIST.316");
}

TEST(SelectNodelist, UnreadableCandidateIsPassedOver) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  TestFiles t;
  t.writefile("nodelist.302", nodelistof(302));
  const std::string newest = t.writefile("nodelist.316", nodelistof(316));
  t.writefile("nodelist.309", nodelistof(309));
  ASSERT_EQ(::chmod(newest.c_str(), 0), 0);
  EXPECT_EQ(choose({t.dir() + "nodelist.*"}), t.dir() + "nodelist.309");
  EXPECT_EQ(choose({newest}), "");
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
  EXPECT_EQ(choose({a, b, c}), b);
  EXPECT_EQ(choose({c, a}), c);
  EXPECT_EQ(choose({same, b}), same);  // the first of equal dates
  EXPECT_EQ(choose({b, same}), b);
  // Nothing that cannot be read is chosen, even when it stands first.
  EXPECT_EQ(choose({t.dir() + "missing", a, dir}), a);
  EXPECT_EQ(choose({dir, t.dir() + "missing"}), "");
  // Arguments are paths, not patterns.
  EXPECT_EQ(choose({t.dir() + "nodelist.*", a}), a);
}

TEST(SelectNodelist, LongFirstLineIsCutBeforeItsDateIsRead) {
  TestFiles t;
  const std::string pad(240, 'x');
  // The date of the first list lies beyond 255 characters: it counts as
  // an identification line without a date.
  t.writefile("nodelist.a", ";A " + pad + " Friday, December 29, 2023 -- Day number 363\r\n");
  t.writefile("nodelist.b", nodelistof(2));
  EXPECT_EQ(choose({t.dir() + "nodelist.*"}), t.dir() + "nodelist.b");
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
  // The README's pattern finds the lists as they are distributed.
  dir.write("lists/NODELIST.323", nodelistof(323));
  const RunOutput upper = dir.run({"lists/nodelist.*"});
  EXPECT_EQ(upper.exitcode, 0) << upper.console;
  EXPECT_NE(upper.console.find(" Checking nodelist lists/NODELIST.323\n"), std::string::npos) << upper.console;
  const RunOutput none = dir.run({"lists/nodelist.4*"});
  EXPECT_EQ(none.exitcode, 8);
  EXPECT_NE(none.console.find(" Could not open nodelist (lists/nodelist.4*)\n No file matches.\n"), std::string::npos)
      << none.console;
}

// The sole candidate, opened once for the choice and the check, hands the
// check a reader at its first line, whatever the list starts with; one
// that cannot be chosen ends the run as before.
TEST(SelectNodelist, SoleCandidateIsReadFromItsStart) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;  // as the check reads them; empty: not opened
  } cases[] = {
      {nodelistof(302),
       {nodelistof(302).substr(0, nodelistof(302).find('\r')), ";S", "Zone,2,Zone_2,Europe,Sysop,-Unpublished-,300"}},
      {"Zone,2,Zone_2,Europe,Sysop,-Unpublished-,300", {"Zone,2,Zone_2,Europe,Sysop,-Unpublished-,300"}},
      {"\n\nZone,2", {"", "", "Zone,2"}},
      {"", {}},  // no first line: chosen by the choice, read by the check as empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TestFiles t;
    const std::string path = t.writefile("nodelist.302", c.text);
    TextReader reader;
    const OpenedNodelist opened = opennodelist({path}, reader);
    EXPECT_EQ(opened.name, path);
    EXPECT_EQ(opened.chosen, path);
    EXPECT_EQ(opened.reportname, "nodelist.302");
    EXPECT_FALSE(opened.archive);
    EXPECT_EQ(reader.tell(), 0);
    std::vector<std::string> lines;
    std::string line;
    while (reader.readline(line)) {
      lines.push_back(line);
      EXPECT_EQ(reader.linenumber(), static_cast<std::int64_t>(lines.size()));
    }
    EXPECT_EQ(lines, c.lines);
  }
}
