/*
 * Feeds entries into the AKA store, runs findduplicateakas on it and compares the lines it writes
 * to the findings with expected ones. The listed cases go through the parser and recordaka, so
 * zone, net and hub come from the preceding lines as in a real list; the order and thread tests
 * append positions directly and so reach numbers and combinations of their own choosing. Records
 * must be complete before the search starts, and lines already among the findings are set aside
 * before comparing. The last test runs the whole program and looks only at its exit code and the
 * files it leaves.
 */
#include "checks/duplicateaka.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "output/recordstore.h"
#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

namespace {

// One entry serves all lines of a case, since a node line takes its zone, region, host and hub
// from the lines parsed before it. Each case needs an AkaRun of its own, or position, line number
// and records would carry over.
struct AkaRun {
  TestFiles t;
  Settings settings = defaultsettings();
  NodelistEntry entry;

  // Returns void because ASSERT_NO_THROW leaves the function it stands in; the calling test goes
  // on with the lines recorded up to then.
  void record(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      ASSERT_NO_THROW(parseline(line, settings, entry, t.findings)) << line;
      // Counted up before recording, so the first line of a case is 1 and the expected numbers can
      // be read off by counting its strings.
      ++entry.linenumber;
      recordaka(entry, settings, t.aka);
    }
  }
};

struct AkaCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> expected;
};

const std::vector<AkaCase> akacases = {
    {"NodeTwice",
     {"Zone,2,Z,T,S,P,9600,CM", "Region,24,R,T,S,P,9600,CM", "Host,240,H,T,S,P,9600,CM", ",5,A,T,S,P,9600,CM",
      ",5,B,T,S,P,9600,CM"},
     {"2:24:240:0:240/5/5 Duplicate AKA. \t5"}},
    {"NodeThreeTimes",
     {"Zone,2,Z,T,S,P,9600,CM", "Region,24,R,T,S,P,9600,CM", "Host,240,H,T,S,P,9600,CM", ",5,A,T,S,P,9600,CM",
      ",5,B,T,S,P,9600,CM", ",5,C,T,S,P,9600,CM"},
     {"2:24:240:0:240/5/5 Duplicate AKA. \t6", "2:24:240:0:240/5/5 Duplicate AKA. \t5"}},
    // The plain 240/2 must not hide the Hold entry of 240/1, which repeats
    // the address: the finding is the Hold line's.
    {"NodeAndHoldWithNodeBetween",
     {"Zone,2,Z,T,S,P,9600,CM", "Region,24,R,T,S,P,9600,CM", "Host,240,H,T,S,P,9600,CM", ",1,A,T,S,P,9600,CM",
      ",2,B,T,S,P,9600,CM", "Hold,1,C,T,S,P,9600,CM"},
     {"2:24:240:0:240/1/6 Duplicate AKA. \t6"}},
    {"NodeUnderTwoHubs",
     {"Zone,2,Z,T,S,P,9600,CM", "Region,24,R,T,S,P,9600,CM", "Host,240,H,T,S,P,9600,CM", "Hub,100,H1,T,S,P,9600,CM",
      ",5,A,T,S,P,9600,CM", ",7,B,T,S,P,9600,CM", "Hub,200,H2,T,S,P,9600,CM", ",6,C,T,S,P,9600,CM",
      ",5,D,T,S,P,9600,CM"},
     {"2:24:240:200:240/5/5 Duplicate AKA. \t9"}},
    // The repeat under another hub is named where it stands, also when it
    // sorts first.
    {"RepeatUnderAHubBeforeTheHost",
     {"Zone,2,Z,T,S,P,9600,CM", "Region,24,R,T,S,P,9600,CM", "Host,240,H,T,S,P,9600,CM", ",5,A,T,S,P,9600,CM",
      "Hub,100,H1,T,S,P,9600,CM", ",5,B,T,S,P,9600,CM"},
     {"2:24:240:100:240/5/5 Duplicate AKA. \t6"}},
    {"RepeatUnderTheHostAfterAHub",
     {"Zone,2,Z,T,S,P,9600,CM", "Region,24,R,T,S,P,9600,CM", "Host,240,H,T,S,P,9600,CM", "Hub,100,H1,T,S,P,9600,CM",
      ",5,A,T,S,P,9600,CM", "Host,241,H,T,S,P,9600,CM", "Host,240,H,T,S,P,9600,CM", ",5,B,T,S,P,9600,CM"},
     {"2:24:240:0:240/0/3 Duplicate AKA. \t7", "2:24:240:0:240/5/5 Duplicate AKA. \t8"}},
    // A Hub line's address is net/hub: a node of that number clashes.
    {"HubAndNodeOfItsNumber",
     {"Zone,2,Z,T,S,P,9600,CM", "Region,24,R,T,S,P,9600,CM", "Host,240,H,T,S,P,9600,CM", ",100,A,T,S,P,9600,CM",
      ",101,B,T,S,P,9600,CM", "Hub,100,H1,T,S,P,9600,CM"},
     {"2:24:240:100:240/100/4 Duplicate AKA. \t6"}},
    {"SameNetAndNodeInTwoZones",
     {"Zone,1,Z,T,S,P,9600,CM", "Region,10,R,T,S,P,9600,CM", "Host,240,H,T,S,P,9600,CM", ",5,A,T,S,P,9600,CM",
      "Zone,2,Z,T,S,P,9600,CM", "Region,24,R,T,S,P,9600,CM", "Host,240,H,T,S,P,9600,CM", ",5,B,T,S,P,9600,CM"},
     {}},
    {"PointAndNodeOfOneNumber",
     {"Zone,2,Z,T,S,P,9600,CM", "Host,240,H,T,S,P,9600,CM", ",5,A,T,S,P,9600,CM", "Point,5,B,T,S,P,9600,CM"},
     {}},
    {"TwoPointsOfOneNumber",
     {"Zone,2,Z,T,S,P,9600,CM", "Host,240,H,T,S,P,9600,CM", ",1,A,T,S,P,9600,CM", "Point,1,B,T,S,P,9600,CM",
      ",2,C,T,S,P,9600,CM", "Point,1,D,T,S,P,9600,CM"},
     {}},
    {"DistinctAddresses",
     {"Zone,2,Z,T,S,P,9600,CM", "Region,24,R,T,S,P,9600,CM", "Host,240,H,T,S,P,9600,CM", ",1,A,T,S,P,9600,CM",
      "Host,241,H,T,S,P,9600,CM", ",1,B,T,S,P,9600,CM"},
     {}},
    {"Empty", {}, {}},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of its bytes.
void PrintTo(const AkaCase& c, std::ostream* os) { *os << c.name; }

class DuplicateAka : public testing::TestWithParam<AkaCase> {};

TEST_P(DuplicateAka, ReportsEachRepeatAtItsOwnEntryAndLine) {
  const AkaCase& c = GetParam();
  AkaRun run;
  run.record(c.lines);
  // Parsing may have written findings of its own; their lines and count are taken now so that only
  // what the search adds is compared.
  const std::vector<std::string> before = run.t.rawresultlines();
  const std::int64_t counted = run.t.findings.count;
  findduplicateakas(run.t.aka, run.t.findings);
  const auto found = static_cast<int>(run.t.findings.count - counted);
  std::vector<std::string> written = run.t.rawresultlines();
  // Findings are appended, so dropping as many lines as there were before leaves those of the
  // search.
  written.erase(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(before.size()));
  // The record and its line.
  for (std::string& line : written) line = line.substr(0, line.find('\t', line.find('\t') + 1));
  EXPECT_EQ(written, c.expected);
  // The count is kept beside the written lines and is checked on its own.
  EXPECT_EQ(found, static_cast<int>(c.expected.size()));
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DuplicateAka, testing::ValuesIn(akacases),
                         [](const testing::TestParamInfo<AkaCase>& info) { return info.param.name; });

TEST(DuplicateAkaRecords, HoldEveryEntryButPointsWithPositionAndLine) {
  AkaRun run;
  run.record({"Zone,2,Z,T,S,P,9600,CM", "Region,24,R,T,S,P,9600,CM", "Host,300,H,T,S,P,9600,CM",
              "Hold,5,A,T,S,P,9600,CM", "Point,1,B,T,S,P,9600,CM"});
  // Five lines were parsed, but recordaka passes over the Point.
  EXPECT_EQ(run.t.aka.count, 4);
  EntryRecordReader reader(run.t.aka, false);
  EntryRecord record;
  // Each read overwrites record, so after the loop it holds the fourth entry, the Hold line.
  for (int k = 0; k < 4; ++k) ASSERT_TRUE(reader.next(record)) << k;
  // A record of its own, so that the read past the end cannot touch the one examined below.
  EntryRecord after;
  EXPECT_FALSE(reader.next(after));
  const EntryPosition& p = record.position;
  EXPECT_EQ(p.level, Level::host);
  EXPECT_EQ(p.keyword, Keyword::hold);
  // The Hold line gives only its number 5; zone, region, host and net come from the lines above
  // it, and hub is 0 as no Hub line came before.
  EXPECT_EQ(std::vector<std::int32_t>({p.zone, p.region, p.host, p.hub, p.net, p.node}),
            std::vector<std::int32_t>({2, 24, 300, 0, 300, 5}));
  EXPECT_EQ(record.line, 4);
}

TEST(DuplicateAkaOrder, FindingsComeInTheOrderOfTheWholePosition) {
  // The records are sorted by keys of the address alone, the rest looked up
  // on ties: the findings must come as a sort by zone, net, node, level,
  // keyword, region, host, hub and the later line first puts them, with
  // signs and extremes in the numbers; each address's first line is the
  // one without a finding.
  const std::int32_t numbers[] = {0, 1, -1, 2147483647, -2147483647 - 1};
  struct Listed {
    EntryPosition position;
    std::int64_t line;
  };
  // A fixed seed: a failing round fails again on the next run.
  std::mt19937 random(3);
  // Five values for each of zone, net and node make 125 addresses, so a round of up to 199 records
  // is rich in repeats.
  const auto number = [&] { return numbers[random() % std::size(numbers)]; };
  for (int round = 0; round < 20; ++round) {
    AkaRun run;
    std::vector<Listed> listed;
    // May be 0, which also tries an empty store.
    const int count = static_cast<int>(random() % 200);
    for (int k = 0; k < count; ++k) {
      // Braces evaluate their items from left to right, so the draws fall to the same fields with
      // every compiler. Net is drawn apart from region and host, which lets equal addresses differ
      // in all the other fields.
      const EntryPosition p{static_cast<Level>(random() % 5),
                            random() % 2 == 0 ? Keyword::node : Keyword::hold,
                            number(),
                            number(),
                            number(),
                            number(),
                            number(),
                            number()};
      listed.push_back(Listed{p, k + 1});
      appendentryrecord(run.t.aka, p, k + 1);
    }
    // The order is written out again here rather than shared with the code under test. No two
    // records have the same line, so there are no ties and the unstable sort has one result.
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
      const EntryPosition& p = a.position;
      const EntryPosition& q = b.position;
      return std::tie(p.zone, p.net, p.node, p.level, p.keyword, p.region, p.host, p.hub, b.line) <
             std::tie(q.zone, q.net, q.node, q.level, q.keyword, q.region, q.host, q.hub, a.line);
    });
    const auto sameaddress = [&](std::size_t k, std::size_t j) {
      const EntryPosition& p = listed[k].position;
      const EntryPosition& q = listed[j].position;
      return p.zone == q.zone && p.net == q.net && p.node == q.node;
    };
    std::vector<std::string> expected;
    for (std::size_t k = 0; k < listed.size(); ++k) {
      const EntryPosition& p = listed[k].position;
      bool repeated = false;
      bool first = true;
      // Comparing every pair is affordable at under 200 records and does not rely on the sort to
      // find equal addresses.
      for (std::size_t j = 0; j < listed.size(); ++j) {
        if (j == k || !sameaddress(j, k)) continue;
        repeated = true;
        if (listed[j].line < listed[k].line) first = false;
      }
      if (!repeated || first) continue;
      expected.push_back(std::to_string(p.zone) + ":" + std::to_string(p.region) + ":" + std::to_string(p.host) + ":" +
                         std::to_string(p.hub) + ":" + std::to_string(p.net) + "/" + std::to_string(p.node) + "/" +
                         std::to_string(codeof(p.keyword)) + " Duplicate AKA. \t" + std::to_string(listed[k].line));
    }
    findduplicateakas(run.t.aka, run.t.findings);
    std::vector<std::string> written = run.t.rawresultlines();
    // Cuts at the second tab, keeping the record and its line number; without a second tab the
    // line stays whole.
    for (std::string& line : written) line = line.substr(0, line.find('\t', line.find('\t') + 1));
    EXPECT_EQ(written, expected) << round;
  }
}

// Enough records for the keys to be read, compared and kept in many tasks,
// recorded in blocks of a few hundred and joined as the threads of the
// loop record them: on four threads the same findings in the same order
// as on one from one store.
TEST(DuplicateAkaOrder, SameFindingsOnThreadsFromJoinedBlocks) {
  std::mt19937 random(5);
  std::vector<EntryPosition> positions;
  for (int k = 0; k < 100000; ++k) {
    // Cast before subtracting, as the unsigned remainder would wrap below zero; nets run from
    // -1000 to 999.
    const std::int32_t net = static_cast<std::int32_t>(random() % 2000) - 1000;
    positions.push_back(EntryPosition{Level::host, random() % 4 == 0 ? Keyword::hold : Keyword::node,
                                      static_cast<std::int32_t>(random() % 3), 1, net, 0, net,
                                      static_cast<std::int32_t>(random() % 60)});
  }
  std::vector<std::string> written[2];
  for (const bool inblocks : {false, true}) {
    AkaRun run;
    RecordStore block;
    for (std::size_t k = 0; k < positions.size(); ++k) {
      // Ends a block before about one record in 300. The exchange leaves a fresh store in block,
      // so the next records do not go into a moved-from one.
      if (inblocks && random() % 300 == 0) appendrecords(run.t.aka, std::exchange(block, RecordStore{}));
      appendentryrecord(inblocks ? block : run.t.aka, positions[k], static_cast<std::int64_t>(k) + 1);
    }
    // Hands over the last, unfinished block; in the round without blocks it is empty and adds no
    // records.
    appendrecords(run.t.aka, std::move(block));
    if (inblocks) {
      // Guards the test itself: with few spans the four threads would have little to divide.
      // Around 333 are expected.
      EXPECT_GT(recordspans(run.t.aka).size(), 100U);
    }
    // One thread takes the radix sort and four take sortkeys, so the two ways of sorting are also
    // held against each other.
    findduplicateakas(run.t.aka, run.t.findings, inblocks ? 4 : 1);
    written[inblocks] = run.t.rawresultlines();
  }
  // 100,000 records over 3 * 2000 * 60 = 360,000 addresses give roughly 12,700 repeats, so equal
  // but nearly empty results cannot pass.
  EXPECT_GT(written[0].size(), 10000U);
  EXPECT_EQ(written[1], written[0]);
}

// The real program with the cross-entry checks on and off: a list full of
// repeats runs to the end and leaves no work file behind.
TEST(CrossEntryRun, WorkFilesAreGoneWithTheChecksOnAndOff) {
  // Node 5 stands twice, and both hosts share a sysop and a phone number across two nets, which
  // gives the three cross-entry checks something to compare.
  const std::string list =
      "Zone,2,Z,L,Zc,1-1-1,300,CM\r\n"
      "Host,240,H,L,Shared_Sysop,49-1-1,300,CM\r\n"
      ",5,N,L,Other,49-2-2,300,CM\r\n"
      ",5,N,L,Other,49-2-2,300,CM\r\n"
      "Point,5,P,L,Other,-Unpublished-,300,CM\r\n"
      "Host,241,H,L,Shared_Sysop,49-1-1,300,CM\r\n"
      "Hold,7,N,L,Third,49-2-2,300,CM\r\n";
  for (const char* checks : {"checkduplicateaka\nchecksysopversusnet\ncheckphoneversusnet\n", ""}) {
    TempProgramDir dir;
    dir.write("Zorvane.cfg", std::string("[general]\n[checks]\n") + checks);
    dir.write("list", list);
    const RunOutput out = dir.run({"list"});
    // Repeated addresses are findings, not failures of the run, so 0 is expected with the checks
    // on as well.
    EXPECT_EQ(out.exitcode, 0) << out.console;
    for (const char* name : {"Result", "Aka.tmp", "Phone.tmp", "Sysop.tmp"}) EXPECT_FALSE(dir.exists(name)) << name;
  }
}

}  // namespace
