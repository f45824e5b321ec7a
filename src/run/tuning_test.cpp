// A network's tuning of its checks end to end: [phone placeholders] and
// [accepted] on a small list written like a real 2026 one, the report,
// the summary and --all, the console's hint at an incorrect rule, and
// today's run where none of it is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testsupport/programdir.h"

namespace {

using Strings = std::vector<std::string>;

const std::string listname = "unpublished.233";

// The shipped configuration with lines put in after the header of one of
// its sections ("[phone placeholders]" replaces the section's list).
std::string shippedwith(const std::string& header, const std::string& lines) {
  std::string cfg = sourcefile("config/Zorvane.cfg");
  std::size_t at = cfg.find("\n" + header + "\n");
  EXPECT_NE(at, std::string::npos) << header;
  at += header.size() + 2;
  if (header == "[phone placeholders]") {
    const std::size_t item = cfg.find("\n-Unpublished-\n", at);
    cfg.erase(item + 1, std::string("-Unpublished-\n").size());
  }
  return cfg.insert(at, lines);
}

struct Checked {
  RunOutput out;
  std::string report;
  Strings findings;  // the report's finding lines
  std::string log;
};

Checked checklist(const std::string& config, const std::vector<std::string>& options = {}) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", config);
  dir.write(listname, sourcefile("src/run/testdata/" + listname));
  std::vector<std::string> args = options;
  args.push_back(listname);
  Checked c;
  c.out = dir.run(args);
  // Runs in different directories compare alike.
  for (std::size_t at = c.out.console.find(dir.path()); at != std::string::npos; at = c.out.console.find(dir.path()))
    c.out.console.replace(at, dir.path().size(), "DIR/");
  c.report = maskstamps(dir.read("results/" + listname + ".0"));
  const std::size_t errors = c.report.find("Errors: \n\n");
  if (errors != std::string::npos) {
    std::size_t start = errors + 10;
    while (start < c.report.size()) {
      const std::size_t nl = c.report.find('\n', start);
      const std::string line = c.report.substr(start, nl - start);
      if (!line.empty() && line[0] >= '0' && line[0] <= '9') c.findings.push_back(line);
      start = nl + 1;
    }
  }
  c.log = maskstamps(dir.log());
  return c;
}

// How the summary of a list's first comparison (checkchanges, shipped on)
// ends.
const std::string firstrun = " (no earlier list to compare with).\n";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The entries of the list whose phone is "Unpublished".
const Strings unpublished = {"7:7/0 ", "7:1/0 ", "7:1/101 ", "7:1/102 ", "7:2/0 ", "7:2/201 "};

bool atunpublished(const std::string& finding) {
  return std::any_of(unpublished.begin(), unpublished.end(),
                     [&](const std::string& at) { return finding.starts_with(at); });
}

bool phonefinding(const std::string& finding) {
  return contains(finding, " Phone also listed in net ") || contains(finding, " Too less phone subfields. ") ||
         contains(finding, " Illegal char in phone field ");
}

}  // namespace

// The 2026 case: a network writes Unpublished for no phone. Listing it
// takes away its cross-net phone findings and its two bad-phone findings,
// and nothing else.
TEST(Tuning, UnpublishedPlaceholderTakesAwayThePhoneFindingsAndNothingElse) {
  const Checked before = checklist(sourcefile("config/Zorvane.cfg"));
  ASSERT_EQ(before.out.exitcode, 0) << before.out.console;
  // A word is no phone number: no cross-net findings at Unpublished even
  // before it is listed, only its two bad-phone findings.
  EXPECT_TRUE(before.out.console.ends_with(" Errors found: 15" + firstrun)) << before.out.console;
  Strings kept;
  for (const std::string& f : before.findings) {
    if (atunpublished(f) && phonefinding(f)) continue;
    kept.push_back(f);
  }
  EXPECT_EQ(kept, (Strings{"7:1/102 Unknown user flag xyz", "7:1/103 Phone also listed in net 7:2 (/203) ",
                           "7:2/203 Phone also listed in net 7:1 (/103) "}));

  const Checked after = checklist(shippedwith("[phone placeholders]", "-Unpublished-,Unpublished\n"));
  ASSERT_EQ(after.out.exitcode, 0) << after.out.console;
  EXPECT_EQ(after.findings, kept);
  EXPECT_TRUE(after.out.console.ends_with(" Errors found: 3" + firstrun)) << after.out.console;
  EXPECT_TRUE(contains(after.report, "Total number of errors in nodelist: 3\n----"));
  EXPECT_EQ(after.log, before.log);

  // Listed alone, Unpublished takes the place of -Unpublished-: the Pvt
  // node's -Unpublished- is then a phone with letters.
  const Checked alone = checklist(shippedwith("[phone placeholders]", "Unpublished\n"));
  Strings withpvt = kept;
  withpvt.insert(withpvt.begin() + 2, "7:2/202 Illegal char in phone field (u)");
  EXPECT_EQ(alone.findings, withpvt);
}

TEST(Tuning, AcceptedFindingsOfEachPatternFormAreLeftOutAndCounted) {
  const std::string placeholders = shippedwith("[phone placeholders]", "-Unpublished-,Unpublished\n");
  const std::size_t at = placeholders.find("\n[accepted]\n") + 12;
  const std::string config = std::string(placeholders)
                                 .insert(at,
                                         "7:1/102 Unknown user flag xyz\n"    // exact
                                         "7:1/* Phone also listed in net*\n"  // "*"
                                         "7:?/203 Phone also listed in net 7:1 (/?"
                                         "?"
                                         "?)\n"  // "?"
                                         "7:1 a line the check names\n");
  const Checked c = checklist(config, {"--fail-on-findings"});
  EXPECT_EQ(c.out.exitcode, 0) << c.out.console;
  EXPECT_TRUE(c.out.console.ends_with(" Errors found: 0" + firstrun)) << c.out.console;
  EXPECT_TRUE(contains(c.report, "Total number of errors in nodelist: 0\nAccepted findings not listed: 3\n----"))
      << c.report;
  EXPECT_TRUE(contains(c.report, "Report for all Zones, Regions, Hosts and Hubs:    0 errors.\n")) << c.report;
  EXPECT_TRUE(c.findings.empty());

  const Checked all = checklist(config, {"--all", "--fail-on-findings"});
  EXPECT_EQ(all.out.exitcode, 0) << all.out.console;
  EXPECT_TRUE(all.out.console.ends_with(" Errors found: 0" + firstrun));
  EXPECT_TRUE(contains(all.report, "Accepted findings listed, marked [accepted]: 3\n")) << all.report;
  EXPECT_EQ(all.findings, (Strings{"7:1/102 Unknown user flag xyz [accepted]",
                                   "7:1/103 Phone also listed in net 7:2 (/203) [accepted]",
                                   "7:2/203 Phone also listed in net 7:1 (/103) [accepted]"}));

  // Without a report the summary leaves them out as well; one finding stays.
  std::string noreport = config;
  noreport.replace(noreport.find("\nkeepresult\n"), 12, "\n");
  noreport.replace(noreport.find("7:1/102 Unknown user flag xyz\n"), 30, "");
  const Checked bare = checklist(noreport, {"--fail-on-findings"});
  EXPECT_EQ(bare.out.exitcode, 1) << bare.out.console;
  EXPECT_TRUE(bare.out.console.ends_with(" Errors found: 1" + firstrun)) << bare.out.console;
}

TEST(Tuning, WithoutTheNewSectionsTheRunIsAsBefore) {
  // The shipped file less its new sections, against it with them listing
  // what is the default anyway: the same console, report and log.
  std::string old = sourcefile("config/Zorvane.cfg");
  const std::size_t from = old.find("[phone placeholders]\n");
  const std::size_t to = old.find("[rules]\n");
  ASSERT_LT(from, to);
  old.erase(from, to - from);
  const Checked without = checklist(old);
  const Checked with = checklist(old + "[phone placeholders]\n-Unpublished-\n[accepted]\n; nothing yet\n");
  EXPECT_EQ(with.out.console, without.out.console);
  EXPECT_EQ(with.report, without.report);
  EXPECT_EQ(with.log, without.log);
  EXPECT_FALSE(contains(with.report, "Accepted"));
}

TEST(Tuning, IncorrectRuleIsHintedAtOnceOnTheConsoleOnly) {
  const std::string hint = " Incorrect rule found in configuration file.\n Run zorvane --check-config to see which.\n";
  const auto rules = [](const std::string& lines) {
    std::string cfg = sourcefile("config/Zorvane.cfg");
    cfg.replace(cfg.find("; checkrules\n"), 13, "checkrules\n");
    return cfg + lines;
  };
  struct Case {
    const char* name;
    std::string rules;
    std::size_t logged;  // "Incorrect rule found" lines of the log
    bool hinted;
    int problems;  // what --check-config names, told by every run
  } cases[] = {
      {"two lines that do not read", "if keyword(hub) then flag(CM)\nif keyword(hub)\n", 2, true, 2},
      // Met at each of the 9 entries, logged each time.
      {"a value met while checking", "if keyword(boss) then flag (CM)\n", 9, true, 1},
      {"both", "if keyword(hub)\nif keyword(boss) then flag (CM)\n", 10, true, 2},
      {"a value never met", "if keyword(hub) then keyword (boss)\n", 0, false, 1},
      {"correct rules", "if keyword(hub) then flag (CM)\n", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Checked run = checklist(rules(c.rules));
    EXPECT_EQ(run.out.exitcode, 0) << run.out.console;
    const std::size_t first = run.out.console.find(hint);
    EXPECT_EQ(first != std::string::npos, c.hinted) << run.out.console;
    if (first != std::string::npos) {
      EXPECT_EQ(run.out.console.find(hint, first + 1), std::string::npos);
    }
    std::size_t logged = 0;
    for (std::size_t at = run.log.find("Incorrect rule found"); at != std::string::npos;
         at = run.log.find("Incorrect rule found", at + 1))
      ++logged;
    EXPECT_EQ(logged, c.logged) << run.log;
    // Beside it the count of the problems, in the log too.
    const std::string problems = c.problems == 0 ? ""
                                                 : " Configuration problems: " + std::to_string(c.problems) +
                                                       ". Run zorvane --check-config to see which.\n";
    EXPECT_EQ(contains(run.out.console, problems), true) << run.out.console;
    EXPECT_EQ(contains(run.log, "check-config"), c.problems > 0) << run.log;
    // --quiet keeps to the summary and the count of the problems.
    const Checked quiet = checklist(rules(c.rules), {"-q"});
    EXPECT_TRUE(quiet.out.console.starts_with(problems + " Checking nodelist ")) << quiet.out.console;
  }
  // The hint for lines that do not read comes where they are read, before
  // the nodelist is named.
  const Checked read = checklist(rules("if x\n"));
  EXPECT_LT(read.out.console.find(hint), read.out.console.find(" Checking nodelist "));
  const Checked met = checklist(rules("if keyword(boss) then flag (CM)\n"));
  EXPECT_GT(met.out.console.find(hint), met.out.console.find(" Checking nodelist "));
}

// The comparison knows nothing of accepted findings: a finding accepted
// since the previous list is not fixed, one accepted then and no longer is
// new, and neither is counted while accepted.
TEST(Tuning, AcceptedFindingsStayOutOfTheComparison) {
  const std::string placeholders = shippedwith("[phone placeholders]", "-Unpublished-,Unpublished\n");
  const auto accepting = [&](const std::string& lines) {
    const std::size_t at = placeholders.find("\n[accepted]\n") + 12;
    return std::string(placeholders).insert(at, lines);
  };
  std::string week2 = sourcefile("src/run/testdata/" + listname);
  week2.replace(week2.find("August 21, 2026 -- Day number 233"), 33, "August 28, 2026 -- Day number 240");
  struct Case {
    const char* name;
    std::string first, second;  // [accepted] lines of each week
    std::string summary;        // of the second week
  } cases[] = {
      {"accepted since", "", "7:1/102 Unknown user flag xyz\n", " Errors found: 2 (0 new, 0 fixed).\n"},
      {"accepted no longer", "7:1/102 Unknown user flag xyz\n", "", " Errors found: 3 (1 new, 0 fixed).\n"},
      {"accepted both weeks", "7:1/* Phone*\n", "7:1/* Phone*\n", " Errors found: 2 (0 new, 0 fixed).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempProgramDir dir;
    dir.write(listname, sourcefile("src/run/testdata/" + listname));
    dir.write("unpublished.240", week2);
    dir.write("Zorvane.cfg", accepting(c.first));
    ASSERT_EQ(dir.run({listname}).exitcode, 0);
    dir.write("Zorvane.cfg", accepting(c.second));
    const RunOutput second = dir.run({"unpublished.240"});
    ASSERT_EQ(second.exitcode, 0) << second.console;
    EXPECT_TRUE(second.console.ends_with(c.summary)) << second.console;
    const std::string report = dir.read("results/unpublished.240.0");
    EXPECT_FALSE(contains(report, "Fixed since the list of August 21, 2026:    1")) << report;
  }
}
