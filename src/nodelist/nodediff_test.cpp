/*
 * Runs small lists and diffs held in memory through the real readers and compares whole results,
 * byte for byte. applied prepares both readers as applynodediff expects them, and failureof wraps
 * it to turn a fatal error into one string that a table can hold. The tables cover line ends, a
 * Ctrl-Z and each kind of diff that does not apply. A generated diff of many commands and the two
 * text helpers follow.
 */
#include "nodelist/nodediff.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "output/fatal.h"
#include "platform/memorysource.h"

namespace {

std::unique_ptr<ByteSource> source(const std::string& text) {
  return std::make_unique<MemorySource>(std::make_shared<const std::string>(text));
}

// Applies diff to list as the run does: both read on from their first
// lines, the list's first line handed over.
std::string applied(const std::string& list, const std::string& diff) {
  TextReader listreader;
  listreader.open(source(list));
  TextReader diffreader;
  diffreader.open(source(diff));
  // Strings of their own, not views: ListStart points into first while the reader goes on to later
  // lines.
  std::string first;
  std::string difffirst;
  EXPECT_TRUE(diffreader.readline(difffirst));
  const bool hasfirst = listreader.readline(first);
  // A list without any line is handed over as an empty first line that has no end.
  const ListStart start{first, hasfirst ? listreader.lastlineend() : LineEnd::none};
  return applynodediff(diffreader, listreader, start, NodediffNames{"NODEDIFF.106", "NODELIST.099"});
}

// The console lines of the fatal error applying gives.
std::string failureof(const std::string& list, const std::string& diff) {
  // A diff that applies after all returns "applied", so a case that should have failed shows up as
  // an ordinary mismatch of strings.
  try {
    applied(list, diff);
  } catch (const FatalError& failure) {
    return failure.message + " (" + failure.text + ") " + failure.detail;
  }
  return "applied";
}

// Six lines and a Ctrl-Z. The counts in the cases below are measured against this: C6 takes all of
// it, and D1 with C5 does too.
const std::string oldlist = ";A old\r\nZone,1\r\n;S comment\r\nHost,2\r\n,3\r\n,4\r\n\x1a";

TEST(Nodediff, MakesTheNewListWithTheLineEndsItWasGiven) {
  // Each diff accounts for every line of its list. In the second case D1, C1, D1, C1 and C2 add up
  // to the six lines of oldlist, while the A commands take nothing from it.
  struct Case {
    const char* what;
    std::string list;
    std::string diff;
    std::string made;
  } cases[] = {
      {"first line replaced, all else copied", oldlist, ";A old\r\nD1\r\nA1\r\n;A new\r\nC5\r\n\x1a",
       ";A new\r\nZone,1\r\n;S comment\r\nHost,2\r\n,3\r\n,4\r\n\x1a"},
      {"comment deleted, lines added in the middle and at the end", oldlist,
       ";A old\r\nD1\r\nA1\r\n;A new\r\nC1\r\nD1\r\nC1\r\nA2\r\n,9\r\n;S added\r\nC2\r\nA1\r\n,10\r\n\x1a",
       ";A new\r\nZone,1\r\nHost,2\r\n,9\r\n;S added\r\n,3\r\n,4\r\n,10\r\n\x1a"},
      {"the diff's LF lines stay LF, the list's CR LF stay", oldlist, ";A old\nD1\nA1\n;A new\nC4\nD1\nA1\n,5\n",
       ";A new\nZone,1\r\n;S comment\r\nHost,2\r\n,3\r\n,5\n\x1a"},
      {"counts of several digits", ";A old\r\n,1\r\n,2\r\n", ";A old\r\nC002\r\nD01\r\n", ";A old\r\n,1\r\n"},
      {"no Ctrl-Z in the list, none in the new list", ";A old\r\n,1\r\n", ";A old\r\nC2\r\nA1\r\n,2\r\n\x1a",
       ";A old\r\n,1\r\n,2\r\n"},
      {"the list's last line without an end ended once one follows", ";A old\r\n,1", ";A old\r\nC2\r\nA1\r\n,2",
       ";A old\r\n,1\r\n,2"},
      {"everything deleted", ";A old\r\n,1\r\n", ";A old\r\nD2\r\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(applied(c.list, c.diff), c.made) << c.what;
}

TEST(Nodediff, ADiffThatDoesNotApplyIsFatalWithItsOwnMessage) {
  // All of these run against oldlist, and message is the full text failureof returns. Commands
  // before the faulty one are valid, so the line number named is that of the command at fault. In
  // the case of added lines, ",8" stands behind the Ctrl-Z and does not count, which leaves one
  // line of the three. The count of twenty digits is too large to hold, yet it must appear in the
  // message as written.
  struct Case {
    const char* what;
    std::string diff;
    std::string message;
  } cases[] = {
      {"no command", ";A old\r\nC2\r\nX3\r\n",
       "Nodediff line is no command (NODEDIFF.106 line 3) Line 3 of NODEDIFF.106 reads \"X3\": a command is A, C or D "
       "and a count."},
      {"a count with a blank", ";A old\r\nC 2\r\n",
       "Nodediff line is no command (NODEDIFF.106 line 2) Line 2 of NODEDIFF.106 reads \"C 2\": a command is A, C or "
       "D and a count."},
      {"a command without a count", ";A old\r\nC6\r\nD\r\n",
       "Nodediff line is no command (NODEDIFF.106 line 3) Line 3 of NODEDIFF.106 reads \"D\": a command is A, C or D "
       "and a count."},
      {"an empty line", ";A old\r\nC6\r\n\r\n",
       "Nodediff line is no command (NODEDIFF.106 line 3) Line 3 of NODEDIFF.106 reads \"\": a command is A, C or D "
       "and a count."},
      {"added lines past the diff's end", ";A old\r\nC6\r\nA3\r\n,7\r\n\x1a,8\r\n",
       "Nodediff adds lines it does not hold (NODEDIFF.106 line 3) Line 3 of NODEDIFF.106 adds 3 lines; "
       "NODEDIFF.106 ends after 1 of them."},
      {"copied past the list's end", ";A old\r\nC4\r\nC3\r\n",
       "Nodediff runs past the end of nodelist (NODEDIFF.106 line 3) Line 3 of NODEDIFF.106 copies 3 lines; "
       "NODELIST.099 ends after 2 of them."},
      {"deleted past the list's end", ";A old\r\nD99999999999999999999\r\n",
       "Nodediff runs past the end of nodelist (NODEDIFF.106 line 2) Line 2 of NODEDIFF.106 deletes "
       "99999999999999999999 lines; NODELIST.099 ends after 6 of them."},
      {"lines left over", ";A old\r\nC1\r\nD2\r\nA1\r\n,9\r\n",
       "Nodediff leaves lines of nodelist (NODEDIFF.106) NODELIST.099 has 3 lines left after the last command (line "
       "4 of NODEDIFF.106), from line 4 on."},
      {"no command at all", ";A old\r\n\x1a",
       "Nodediff is empty (NODEDIFF.106) NODEDIFF.106 holds no command after its first line."},
  };
  for (const Case& c : cases) EXPECT_EQ(failureof(oldlist, c.diff), c.message) << c.what;
}

TEST(Nodediff, ManyCommandsMakeTheListTheyDescribe) {
  // Every third line of the old list deleted, every fifth followed by a new one.
  std::string list = ";A old\r\n";
  // The first C1 copies ";A old", because the list's first line is counted by the commands like
  // any other.
  std::string diff = ";A old\r\nC1\r\n";
  std::string made = ";A old\r\n";
  for (int i = 1; i <= 600; ++i) {
    const std::string line = "," + std::to_string(i) + ",N\r\n";
    list += line;
    // Deleting and adding are independent: at i = 15 the old line goes and ",new15" takes its
    // place. Over 600 lines, 200 are deleted and 120 added, so made ends up with 521 lines
    // including the first.
    if (i % 3 == 0) {
      diff += "D1\r\n";
    } else {
      diff += "C1\r\n";
      made += line;
    }
    if (i % 5 == 0) {
      diff += "A1\r\n,new" + std::to_string(i) + "\r\n";
      made += ",new" + std::to_string(i) + "\r\n";
    }
  }
  EXPECT_EQ(applied(list + "\x1a", diff + "\x1a"), made + "\x1a");
}

TEST(Nodediff, DistributionFormEndsEveryLineWithCrLfAndTheTextWithCtrlZ) {
  EXPECT_EQ(distributionform(";A x\n,1\r\n,2"), ";A x\r\n,1\r\n,2\r\n\x1a");
  EXPECT_EQ(distributionform(";A x\r\n\x1a"), ";A x\r\n\x1a");
  // What follows the Ctrl-Z is dropped, and the result gets one Ctrl-Z, not two.
  EXPECT_EQ(distributionform(";A x\r\n\x1a,after\r\n"), ";A x\r\n\x1a");
  EXPECT_EQ(distributionform("a\rb\n"), "a\rb\r\n\x1a");  // a lone CR is part of its line
  // An empty text has no line to end, so no CR LF comes before the Ctrl-Z.
  EXPECT_EQ(distributionform(""), "\x1a");
}

TEST(Nodediff, TheNewListIsNamedByItsDayNumber) {
  EXPECT_EQ(nodediffresultname("NODELIST.099", 106), "NODELIST.106");
  EXPECT_EQ(nodediffresultname("tqwnet.226", 233), "tqwnet.233");
  // The day is padded to three digits, and a new year's low number simply replaces the old high
  // one.
  EXPECT_EQ(nodediffresultname("NODELIST.360", 1), "NODELIST.001");
  // Without a dot the whole name is kept and the day number is put after it.
  EXPECT_EQ(nodediffresultname("nodelist", 7), "nodelist.007");
  EXPECT_EQ(nodediffresultname("net.list.12", 12), "net.list.012");
}

}  // namespace
