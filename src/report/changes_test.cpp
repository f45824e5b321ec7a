// The comparison with the previous list: which stored list is the previous
// one, the findings about the list as a whole, and new and fixed findings
// counted as a multiset of position and text.
#include "report/changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

namespace {

namespace fs = std::filesystem;

std::string readbytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The items' texts, kept for the whole test program.
ItemText kept(std::string_view text) {
  static ItemTextArena arena;
  return arena.keep(text);
}

ReportItem item(std::int32_t node, const std::string& text, Keyword keyword = Keyword::node) {
  ReportItem i;
  i.position = EntryPosition{Level::none, keyword, 2, 24, 240, 0, 240, node};
  i.text = kept(text);
  return i;
}

ReportItem listitem(const std::string& text) {
  ReportItem i;
  i.text = kept(text);
  return i;
}

std::string show(const ReportItem& i) {
  return std::string(i.isnew ? "+" : "") +
         (i.position.keyword == Keyword::none ? "list" : std::to_string(i.position.node)) + " " + i.text;
}
std::vector<std::string> show(const std::vector<ReportItem>& items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const ReportItem& i : items) out.push_back(show(i));
  return out;
}

NodelistDate dateof(int day, int daynumber, const std::string& net = "TestNet") {
  NodelistDate date;
  date.idline = ";A " + net + " Nodelist for Friday, January " + std::to_string(day) + ", 2023 -- Day number " +
                std::to_string(daynumber) + " : 1";
  readidline(date);
  return date;
}

// A digest of entries entries whose lines are told apart by tag.
ListDigest digestof(std::int64_t entries, std::uint64_t tag) {
  ListDigest digest;
  digest.entries = entries;
  digest.lines.add(std::to_string(tag));
  return digest;
}

// A program directory's LastRun.dat over a series of checks.
class Series {
 public:
  // One run's comparison: the check, its list findings and the items
  // marked, then the new file written.
  struct Outcome {
    ChangeCheck check;
    ReportChanges changes;
    std::vector<std::string> items;
    std::vector<std::string> fixed;
    std::vector<std::string> log;  // this run's lines, stamps masked
    bool written = false;
  };

  Outcome run(const NodelistDate& date, const ListDigest& digest, std::vector<ReportItem> items) {
    t.findings = Findings{};
    const std::size_t logstart = t.loglines().size();
    Outcome out;
    out.check = startchangecheck(settings, date, digest, path(), t.findings, t.log);
    for (const ReportItem& listed : readreportitems(t.findings)) items.push_back(listed);
    out.changes = comparechanges(out.check, items);
    out.written = savechanges(out.check, items, t.log);
    out.items = show(items);
    out.fixed = show(out.changes.fixed);
    const std::vector<std::string> log = t.loglines();
    for (std::size_t i = logstart; i < log.size(); ++i) out.log.push_back(maskstamps(log[i]));
    return out;
  }

  std::string path() const { return t.dir() + "LastRun.dat"; }

  TestFiles t;
  Settings settings = defaultsettings();
};

const NodelistDate week1 = dateof(6, 6);
const NodelistDate week2 = dateof(13, 13);
const NodelistDate week3 = dateof(20, 20);

}  // namespace

TEST(Changes, NewFixedAndUnchangedAsAMultiset) {
  Series s;
  const Series::Outcome first =
      s.run(week1, digestof(100, 1), {item(5, "A"), item(5, "A"), item(6, "B"), item(7, "Gone")});
  EXPECT_FALSE(first.changes.compared);
  EXPECT_EQ(first.changes.added, 0);
  EXPECT_EQ(first.items, (std::vector<std::string>{"5 A", "5 A", "6 B", "7 Gone"}));

  // Sorted by position, then text; one A fixed, one B and the C new.
  const Series::Outcome second =
      s.run(week2, digestof(100, 2), {item(8, "C"), item(6, "B"), item(5, "A"), item(6, "B")});
  EXPECT_TRUE(second.changes.compared);
  EXPECT_EQ(second.changes.previousdate, "January 6, 2023");
  EXPECT_EQ(second.items, (std::vector<std::string>{"5 A", "6 B", "+6 B", "+8 C"}));
  EXPECT_EQ(second.changes.added, 2);
  EXPECT_EQ(second.fixed, (std::vector<std::string>{"5 A", "7 Gone"}));
}

TEST(Changes, KeywordTellsOnlyListFindingsFromEntryFindings) {
  Series s;
  ReportItem zeroentry = item(0, "X");
  zeroentry.position = EntryPosition{Level::none, Keyword::node, 0, 0, 0, 0, 0, 0};
  s.run(week1, digestof(10, 1), {item(5, "Illegal baud rate 57600"), zeroentry});
  // Node 5 went Hold with the same finding: unchanged. A list finding is
  // not the entry finding of the same text at the position of zeros.
  const Series::Outcome out =
      s.run(week2, digestof(10, 2), {item(5, "Illegal baud rate 57600", Keyword::hold), listitem("X")});
  EXPECT_EQ(out.items, (std::vector<std::string>{"+list X", "5 Illegal baud rate 57600"}));
  EXPECT_EQ(out.fixed, std::vector<std::string>{"0 X"});
}

TEST(Changes, ListFindingsKeepTheOrderTheyWereMadeIn) {
  // The report lists them as made (the integrity checks', then the
  // comparison's); they pair off by text all the same, also when the file
  // holds them in that order.
  Series s;
  s.run(week1, digestof(10, 1), {listitem("Z first"), item(5, "a"), listitem("A second")});
  const Series::Outcome out =
      s.run(week2, digestof(10, 2), {listitem("Z first"), item(6, "b"), listitem("M new"), listitem("A second")});
  EXPECT_EQ(out.items, (std::vector<std::string>{"list Z first", "+list M new", "list A second", "+6 b"}));
  EXPECT_EQ(out.fixed, std::vector<std::string>{"5 a"});
  EXPECT_EQ(out.changes.added, 2);
}

TEST(Changes, PreviousIsTheLastListOfAnEarlierDate) {
  struct Step {
    NodelistDate date;
    std::uint64_t checksum;
    const char* findings;          // one item per letter
    std::string expected;          // this list's items after the comparison
    std::vector<std::string> log;  // without stamps
  };
  const std::string sametext = "list Same date as the list checked before, but different entries. ";
  const Step steps[] = {
      {week1, 1, "a", "1 a", {}},
      {week2, 2, "ab", "1 a|+2 b", {}},
      // Again: compared with week 1 once more.
      {week2, 2, "ab", "1 a|+2 b", {}},
      // Same date, other entries: said so, and still compared with week 1.
      {week2, 3, "b", "+" + sametext + "|+2 b", {}},
      {week3, 4, "bc", "2 b|+3 c", {}},
      // Older than the latest: compared with the stored list before it, if
      // any, and the file kept.
      {dateof(16, 16), 5, "c", "+3 c", {"Older list than the one checked before. Comparison data kept. "}},
      {week1, 5, "c", "3 c", {"Older list than the one checked before. Comparison data kept. "}},
      {week3, 4, "bc", "2 b|+3 c", {}},
  };
  Series s;
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(n++);
    std::vector<ReportItem> items;
    for (const char* c = step.findings; *c != '\0'; ++c) items.push_back(item(*c - 'a' + 1, std::string(1, *c)));
    const Series::Outcome out = s.run(step.date, digestof(10, step.checksum), items);
    std::string joined;
    for (const std::string& i : out.items) joined += (joined.empty() ? "" : "|") + i;
    EXPECT_EQ(joined, step.expected);
    std::vector<std::string> expectedlog;
    for (const std::string& line : step.log) expectedlog.push_back("*  DD.MM.YYYY HH:MM:SS " + line);
    EXPECT_EQ(out.log, expectedlog);
    EXPECT_TRUE(out.written);
  }
}

TEST(Changes, ShrunkList) {
  struct Case {
    std::int32_t percent;
    std::int64_t before, after;
    bool reported;
  } cases[] = {
      {10, 100, 90, false},  // exactly the limit
      {10, 100, 89, true},  {10, 1000, 899, true}, {10, 100, 100, false}, {10, 100, 150, false}, {0, 100, 99, true},
      {0, 100, 100, false}, {100, 100, 0, false},  {99, 100, 0, true},    {10, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.percent) + "% " + std::to_string(c.before) + " -> " + std::to_string(c.after));
    Series s;
    s.settings.maxshrinkpercent = c.percent;
    s.run(week1, digestof(c.before, 1), {});
    const Series::Outcome out = s.run(week2, digestof(c.after, 2), {});
    std::vector<std::string> expected;
    // An empty list is told as such too, new unless the one before was empty.
    if (c.after == 0) expected.push_back(std::string(c.before == 0 ? "" : "+") + "list The list has no entries. ");
    if (c.reported)
      expected.push_back("+list The list has " + std::to_string(c.after) + " entries, " +
                         std::to_string(c.before - c.after) + " fewer than the list of January 6, 2023. ");
    EXPECT_EQ(out.items, expected);
  }
}

TEST(Changes, FreshStarts) {
  struct Case {
    std::string file;  // written before the run; "week1" for a file of week 1
    NodelistDate date;
    std::string log;
  } cases[] = {
      {"", week2, ""},
      {"damaged", week2, "Comparison data damaged. Comparison data re-created. "},
      {"week1", dateof(13, 13, "OtherNet"), "ID mismatch. Comparison data re-created. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    Series s;
    if (c.file == "week1") s.run(week1, digestof(100, 1), {item(5, "a")});
    if (c.file == "damaged") s.t.writefile("LastRun.dat", "ZVLASTRN and not much else");
    const Series::Outcome out = s.run(c.date, digestof(10, 2), {item(5, "a")});
    EXPECT_FALSE(out.changes.compared);
    EXPECT_EQ(out.items, std::vector<std::string>{"5 a"});  // neither shrunk nor marked
    EXPECT_EQ(out.log,
              c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{"*  DD.MM.YYYY HH:MM:SS " + c.log});
    // The file now holds this list alone: the next list is compared with it.
    LastRun stored;
    ASSERT_EQ(readlastrun(
                  s.path(), [](const LastRun&) { return std::optional<std::size_t>(0); }, stored),
              LastRunState::read);
    EXPECT_EQ(stored.idtext, c.date.idtext);
    ASSERT_EQ(stored.lists.size(), 1u);
    EXPECT_EQ(stored.lists[0].summary.day, 13);
  }
}

TEST(Changes, NoticeOnlyOnceTheFileIsWritten) {
  Series s;
  s.t.writefile("LastRun.dat", "damaged");
  fs::create_directory(newlastrunpath(s.path()));
  const Series::Outcome out = s.run(week2, digestof(10, 2), {});
  EXPECT_FALSE(out.written);
  EXPECT_TRUE(out.log.empty());
}

TEST(Changes, CountsAddUpOverRandomWeeks) {
  std::mt19937 random(18);
  Series s;
  std::int64_t previoustotal = 0;
  for (int week = 0; week < 12; ++week) {
    std::vector<ReportItem> items;
    const int count = static_cast<int>(random() % 60);
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      // Few positions and texts, so that repeats and matches are common.
      const std::string text(1, static_cast<char>('a' + random() % 3));
      // Now and then one about the list, among the entries' as in Result.
      if (random() % 8 == 0)
        items.push_back(listitem(text));
      else
        items.push_back(item(static_cast<std::int32_t>(random() % 5), text));
    }
    const Series::Outcome out = s.run(dateof(1 + week * 2, 1 + week * 2), digestof(100, week), items);
    ASSERT_EQ(out.changes.compared, week > 0);
    const auto marked =
        std::count_if(out.items.begin(), out.items.end(), [](const std::string& i) { return i[0] == '+'; });
    EXPECT_EQ(marked, out.changes.added);
    const auto total = static_cast<std::int64_t>(items.size());
    if (week > 0) {
      EXPECT_EQ(previoustotal - static_cast<std::int64_t>(out.changes.fixed.size()) + out.changes.added, total);
    }
    previoustotal = total;
  }
}

TEST(Changes, StoredFindingsOutOfOrderPairOffAllTheSame) {
  // Another writer may have stored the findings in any order.
  Series s;
  const ListSummary summary{week1.year, week1.month, week1.day, week1.daynumber, 100, 1};
  const std::vector<ReportItem> stored = {item(9, "Z"), item(5, "B"), item(7, "C"), item(5, "A"), item(5, "B")};
  ASSERT_TRUE(writelastrun(s.path(), week1.idtext, nullptr, summary, stored, {historyof(summary, stored, -1, -1)}));
  const Series::Outcome out = s.run(week2, digestof(100, 2), {item(9, "Z"), item(8, "D"), item(5, "B"), item(5, "A")});
  EXPECT_TRUE(out.changes.compared);
  EXPECT_EQ(out.items, (std::vector<std::string>{"5 A", "5 B", "+8 D", "9 Z"}));
  EXPECT_EQ(out.fixed, (std::vector<std::string>{"5 B", "7 C"}));
}

TEST(Changes, SortedAsBySortWithTheWholeKey) {
  // The sort by packed keys must leave findings equal by key (those of one
  // address but other lines or keywords) where a sort by position and text
  // leaves them: the new LastRun.dat and the JSON Lines show the difference.
  // Signs and extremes in every number, texts alike in their first eight
  // bytes or shorter, with bytes above 127 and zero bytes.
  const std::int32_t numbers[] = {0, 1, -1, 2147483647, -2147483647 - 1};
  const std::string texts[] = {"",
                               "a",
                               "Duplicate AKA.",
                               "Duplicate AKA!",
                               "Duplicat",
                               "Duplicate",
                               "\xff",
                               std::string("a\0", 2),
                               std::string("a\0b", 3),
                               "\x80zz",
                               "Duplicate AKA. (2)"};
  std::mt19937 random(7);
  const auto pick = [&](const auto& table) { return table[random() % std::size(table)]; };
  for (int round = 0; round < 40; ++round) {
    std::vector<ReportItem> items;
    const int count = 1 + static_cast<int>(random() % 300);
    for (int k = 0; k < count; ++k) {
      ReportItem i;
      if (random() % 10 == 0) {
        i.text = kept(pick(texts));
      } else {
        // Few values per field, so that equal keys are common.
        const auto number = [&] { return random() % 3 == 0 ? pick(numbers) : 0; };
        i.position = EntryPosition{Level::none, random() % 2 == 0 ? Keyword::node : Keyword::hold,
                                   number(),    number(),
                                   number(),    number(),
                                   number(),    number()};
        i.text = kept(pick(texts));
      }
      i.line = k + 1;
      items.push_back(i);
    }
    std::vector<ReportItem> expected = items;
    const auto entries = std::stable_partition(expected.begin(), expected.end(),
                                               [](const ReportItem& i) { return i.position.keyword == Keyword::none; });
    std::sort(entries, expected.end(), [](const ReportItem& a, const ReportItem& b) {
      const EntryPosition& p = a.position;
      const EntryPosition& q = b.position;
      return std::tie(p.zone, p.region, p.host, p.hub, p.net, p.node, a.text) <
             std::tie(q.zone, q.region, q.host, q.hub, q.net, q.node, b.text);
    });
    ChangeCheck check;
    comparechanges(check, items);
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
      EXPECT_EQ(items[k].line, expected[k].line) << round << " " << k;
      EXPECT_EQ(items[k].text, expected[k].text) << round << " " << k;
    }
  }
}

TEST(Changes, CountsInTheTextDoNotMakeAFindingNewOrFixed) {
  // Each pair: last week's text and this week's, the same finding.
  struct Case {
    bool list;
    std::string before, after;
    bool same;
  } cases[] = {
      {false, "3 Weeks hold", "4 Weeks hold", true},
      {false, "9 Weeks down", "10 Weeks down", true},
      {false, "3 Weeks hold", "3 Weeks down", false},
      {false, "3 Weeks holds", "4 Weeks holds", false},
      {false, "x3 Weeks hold", "x4 Weeks hold", false},
      {true, "3 Weeks hold", "4 Weeks hold", false},  // only an entry's
      {true, "Not ended by CR LF: line 7. ", "Not ended by CR LF: 493 lines, the first is line 2. ", true},
      {true, "Trailing blanks: 2 lines, the first is line 9. ", "Trailing blanks: 3 lines, the first is line 4. ",
       true},
      {true, "Text after the Ctrl-Z: 1 byte. ", "Text after the Ctrl-Z: 12 bytes. ", true},
      {true, "The list has 17 entries, 3 fewer than the list of January 6, 2023. ",
       "The list has 12 entries, 5 fewer than the list of January 13, 2023. ", true},
      {true, "The list has 17 entries, 3 fewer than the list of January 6, 2023. ", "The list has no entries. ", false},
      {true, "Trailing blanks: 2 lines, the first is line 9. ", "Not ended by CR LF: line 9. ", false},
      {false, "Not ended by CR LF: line 7. ", "Not ended by CR LF: line 8. ", false},  // only the list's
      {true, "CRC mismatch: the identification line says 1, the list has 2. ",
       "CRC mismatch: the identification line says 1, the list has 3. ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " -> " + c.after);
    const auto make = [&](const std::string& text) { return c.list ? listitem(text) : item(5, text, Keyword::hold); };
    Series s;
    s.run(week1, digestof(100, 1), {make(c.before)});
    const Series::Outcome out = s.run(week2, digestof(100, 2), {make(c.after)});
    ASSERT_TRUE(out.changes.compared);
    EXPECT_EQ(out.changes.added, c.same ? 0 : 1);
    EXPECT_EQ(out.changes.fixed.size(), c.same ? 0u : 1u);
    // The text shown is this week's.
    EXPECT_EQ(out.items.back(), (c.same ? "" : "+") + show(make(c.after)));
  }
}

TEST(Changes, GrowingHoldCountsPairOffOneByOne) {
  // Two Hold findings at one address (listed twice): each week's pair with
  // last week's whatever their counts; a third is new, and one gone fixed.
  Series s;
  s.run(week1, digestof(10, 1), {item(5, "3 Weeks hold", Keyword::hold), item(5, "7 Weeks hold", Keyword::hold)});
  Series::Outcome out =
      s.run(week2, digestof(10, 2), {item(5, "8 Weeks hold", Keyword::hold), item(5, "4 Weeks hold", Keyword::hold)});
  EXPECT_EQ(out.changes.added, 0);
  EXPECT_TRUE(out.fixed.empty());
  // In the report's order.
  EXPECT_EQ(out.items, (std::vector<std::string>{"5 4 Weeks hold", "5 8 Weeks hold"}));
  out = s.run(week3, digestof(10, 3),
              {item(5, "9 Weeks hold", Keyword::hold), item(5, "5 Weeks hold", Keyword::hold),
               item(5, "1 Weeks hold", Keyword::hold)});
  EXPECT_EQ(out.changes.added, 1);
  out = s.run(dateof(27, 27), digestof(10, 4), {item(5, "10 Weeks hold", Keyword::hold)});
  EXPECT_EQ(out.changes.added, 0);
  EXPECT_EQ(out.changes.fixed.size(), 2u);
}

namespace {

std::vector<std::int32_t> sinceof(const Series::Outcome&, const std::vector<ReportItem>& items) {
  std::vector<std::int32_t> out;
  out.reserve(items.size());
  for (const ReportItem& i : items) out.push_back(i.since);
  return out;
}

}  // namespace

TEST(Changes, FirstSeenDatesCarryOnUntilABreak) {
  Series s;
  // Week 1: a, b; week 2: a, c (b gone); week 3: a, b again, c; a rerun of
  // week 3 compares with week 2 again.
  std::vector<ReportItem> items = {item(1, "a"), item(2, "b")};
  Series::Outcome out = s.run(week1, digestof(10, 1), items);
  items = {item(1, "a"), item(3, "c"), listitem("Text after the Ctrl-Z: 1 byte. ")};
  out = s.run(week2, digestof(10, 2), items);
  ASSERT_EQ(out.fixed, std::vector<std::string>{"2 b"});
  EXPECT_EQ(out.changes.fixed[0].since, 20230106);
  for (const char* rerun : {"first", "again"}) {
    SCOPED_TRACE(rerun);
    ChangeCheck check;
    s.t.findings = Findings{};
    check = startchangecheck(s.settings, week3, digestof(10, 3), s.path(), s.t.findings, s.t.log);
    std::vector<ReportItem> now = {item(3, "c"), item(2, "b"), item(1, "a"),
                                   listitem("Text after the Ctrl-Z: 5 bytes. ")};
    comparechanges(check, now);
    EXPECT_EQ(sinceof(out, now), (std::vector<std::int32_t>{20230113, 20230106, 20230120, 20230113}));
    ASSERT_TRUE(savechanges(check, now, s.t.log));
  }
  // What the file keeps of week 3's findings is read back for week 4.
  LastRun stored;
  ASSERT_EQ(readlastrun(
                s.path(), [](const LastRun&) { return std::optional<std::size_t>(1); }, stored),
            LastRunState::read);
  std::vector<std::int32_t> kept;
  for (const StoredFinding& f : stored.lists[1].findings) kept.push_back(f.since);
  EXPECT_EQ(kept, (std::vector<std::int32_t>{20230113, 20230106, 20230120, 20230113}));
}

TEST(Changes, HistoryOfTheSeries) {
  Series s;
  s.settings.maxshrinkpercent = 100;
  const auto at = [](std::int32_t net, std::int32_t node, const std::string& text) {
    ReportItem i = item(node, text);
    i.position.host = i.position.net = net;
    return i;
  };
  Series::Outcome out = s.run(week1, digestof(10, 1), {at(240, 1, "a"), at(240, 2, "b"), at(100, 1, "c")});
  ASSERT_EQ(out.check.history.size(), 1u);
  EXPECT_EQ(out.check.history[0].added, -1);
  EXPECT_EQ(out.check.history[0].fixed, -1);
  EXPECT_EQ(out.check.history[0].total, 3);
  ASSERT_EQ(out.check.history[0].nets.size(), 2u);
  EXPECT_EQ(out.check.history[0].nets[0].net, 100);
  EXPECT_EQ(out.check.history[0].nets[1].total, 2);
  out = s.run(week2, digestof(12, 2), {at(240, 1, "a"), at(240, 3, "d"), listitem("x")});
  ASSERT_EQ(out.check.history.size(), 2u);
  const ListHistory& h = out.check.history[1];
  EXPECT_EQ(h.day, 13);
  EXPECT_EQ(h.entries, 12);
  EXPECT_EQ(h.total, 3);
  EXPECT_EQ(h.added, 2);
  EXPECT_EQ(h.fixed, 2);
  // The finding about the list belongs to no net.
  ASSERT_EQ(h.nets.size(), 1u);
  EXPECT_EQ(h.nets[0].total, 2);
  // The same date again takes its place; an older list changes nothing.
  out = s.run(week2, digestof(12, 2), {at(240, 1, "a")});
  ASSERT_EQ(out.check.history.size(), 2u);
  EXPECT_EQ(out.check.history[1].total, 1);
  out = s.run(dateof(10, 10), digestof(12, 9), {});
  EXPECT_TRUE(out.check.keepfile);
  ASSERT_EQ(out.check.history.size(), 2u);
  // A fixed finding accepted since is not counted as fixed.
  out = s.run(week3, digestof(12, 3), {});
  EXPECT_EQ(out.check.history.back().fixed, 1);
  AcceptedList accepted;
  accepted.lines.push_back(AcceptedFinding{"*", "a"});
  ReportChanges changes = out.changes;
  acceptfixed(out.check, changes, accepted);
  EXPECT_TRUE(changes.fixed.empty());
  EXPECT_EQ(out.check.history.back().fixed, 0);
  LastRun stored;
  ASSERT_EQ(readlastrun(
                s.path(), [](const LastRun&) { return std::nullopt; }, stored),
            LastRunState::read);
  EXPECT_EQ(stored.history.size(), 3u);
}

TEST(Changes, DamagedOrForeignFileIsKeptAsBackup) {
  struct Case {
    std::string file;
    NodelistDate date;
    bool backup;
  } cases[] = {
      {"damaged", week2, true},
      {"week1", dateof(13, 13, "OtherNet"), true},
      {"week1", week2, false},
      {"", week2, false},
  };
  for (const Case& c : cases) {
    Series s;
    SCOPED_TRACE(c.file + " " + c.date.idtext);
    if (c.file == "week1") s.run(week1, digestof(100, 1), {item(5, "a")});
    if (c.file == "damaged") s.t.writefile("LastRun.dat", "ZVLASTRN and not much else");
    const std::string before = c.file.empty() ? "" : readbytes(s.path());
    const Series::Outcome out = s.run(c.date, digestof(10, 2), {item(5, "a")});
    ASSERT_TRUE(out.written);
    EXPECT_EQ(out.check.backup, c.backup);
    EXPECT_EQ(fs::exists(lastrunbackuppath(s.path()).path), c.backup);
    if (c.backup) {
      EXPECT_TRUE(readbytes(lastrunbackuppath(s.path()).path) == before);
    }
  }
}

TEST(Changes, OnThreadsAsOnOne) {
  // Enough findings for every piece of the threaded comparison (keys, sort,
  // moves, pairing), few values per field so that equal keys abound, and
  // a previous list that shares about half of them.
  std::mt19937 random(30);
  const std::string texts[] = {"A", "B", "Duplicate AKA.", "3 Weeks hold", "4 Weeks hold", "Duplicat"};
  const auto some = [&](std::size_t count) {
    std::vector<ReportItem> items;
    for (std::size_t k = 0; k < count; ++k) {
      ReportItem i = item(static_cast<std::int32_t>(random() % 4000), texts[random() % std::size(texts)],
                          random() % 2 == 0 ? Keyword::node : Keyword::hold);
      i.position.net = static_cast<std::int32_t>(random() % 50);
      if (k % 20000 == 7) i = listitem("Trailing blanks: " + std::to_string(k) + " lines.");
      i.line = static_cast<std::int64_t>(k) + 1;
      items.push_back(i);
    }
    return items;
  };
  std::vector<ReportItem> before = some(120000);
  ChangeCheck first;
  comparechanges(first, before);
  StoredList previous;
  previous.summary = ListSummary{week1.year, week1.month, week1.day, week1.daynumber, 100, 1};
  for (const ReportItem& i : before) {
    previous.findings.push_back(StoredFinding{i.position, static_cast<std::uint32_t>(previous.texts.size()),
                                              static_cast<std::uint32_t>(i.text.size()),
                                              static_cast<std::int32_t>(20230101 + random() % 5)});
    previous.texts += i.text;
  }
  ChangeCheck check;
  check.current = ListSummary{week2.year, week2.month, week2.day, week2.daynumber, 100, 2};
  check.stored.lists.push_back(previous);
  check.previous = 0;
  const std::vector<ReportItem> items = some(140000);
  std::vector<ReportItem> one = items;
  ChangeCheck onecheck = check;
  const ReportChanges onechanges = comparechanges(onecheck, one, false);
  std::vector<ReportItem> threaded = items;
  const ReportChanges threadedchanges = comparechanges(check, threaded, true);
  ASSERT_EQ(threaded.size(), one.size());
  for (std::size_t k = 0; k < one.size(); ++k) {
    ASSERT_EQ(std::tie(threaded[k].line, threaded[k].isnew, threaded[k].since),
              std::tie(one[k].line, one[k].isnew, one[k].since))
        << k;
  }
  EXPECT_GT(onechanges.added, 0);
  EXPECT_EQ(threadedchanges.added, onechanges.added);
  EXPECT_EQ(show(threadedchanges.fixed), show(onechanges.fixed));
  EXPECT_FALSE(onechanges.fixed.empty());
  ASSERT_EQ(check.history.size(), onecheck.history.size());
  EXPECT_EQ(check.history.back().nets.size(), onecheck.history.back().nets.size());
}
