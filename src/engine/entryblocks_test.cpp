// The entries checked in blocks, on worker threads or not, against the
// one-thread loop: the same findings in the same order, the same records,
// the same log lines, the same end of the run at an illegal entry, for
// blocks of every size down to one entry.
#include "engine/entryblocks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "config/configreader.h"
#include "nodelist/parser.h"
#include "output/fatal.h"
#include "platform/textfile.h"
#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

namespace {

// The shipped configuration with every check on, and case-sensitive rules
// whose word values are written in upper case, not reached by every entry.
Settings richsettings(Log& log) {
  std::string text = sourcefile("config/Zorvane.cfg");
  // Each section is read once: the keys and rules go into the shipped ones.
  std::string keys;
  for (const char* key :
       {"checkrules", "checkredundanthub sysop", "checkholddown", "checksysopversusnet", "checkduplicateaka",
        "checkphoneversusnet", "checkncflag", "reportnoflags", "checkcasesensitive"})
    keys += std::string(key) + "\n";
  text.insert(text.find("\n[checks]\n") + 10, keys);
  std::string rules;
  for (const char* rule : {"if flag(CM) then keyword (Node,Hold)", "if keyword(Hub) then not keyword or (Zone,Hub)",
                           "if keyword(Hold) then position (ZIA,Host)", "if connect(Analog) then connect (ISDN)",
                           "if flag(V34) then keyword (Bogus)", "if node(*_bbs) then not baud or (1200,2400)"})
    rules += std::string(rule) + "\n";
  text.insert(text.find("\n[rules]\n") + 9, rules);
  TestFiles files;
  const std::string path = files.writefile("Zorvane.cfg", text);
  TextReader reader;
  Settings settings;
  EXPECT_TRUE(reader.open(path)) << path;
  readconfiguration(reader, settings, log);
  EXPECT_GT(text.size(), 1000u);
  return settings;
}

// A list of parts of every size, hubs repeated and not, shared sysops and
// phones, repeated addresses, points, held and down nodes; with bad, one
// illegal entry near its middle.
std::vector<std::string> makelist(unsigned seed, bool bad) {
  std::mt19937 random(seed);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const char* const flags[] = {"CM", "XA", "V34", "IBN", "MO", "U,ZEC", "V34,U,NEC", "ICM", "X75", ""};
  const char* const sysops[] = {"Hub_Sysop", "Same_Sysop", "Other_One", "Third_Bbs"};
  std::vector<std::string> lines{";A Test Nodelist for Friday, December 18, 2026 -- Day number 352 : 0"};
  const auto entry = [&](const std::string& keyword, int number) {
    return keyword + "," + std::to_string(number) + ",Sys_" + std::to_string(pick(0, 3)) + ",Town," +
           sysops[pick(0, 3)] + "," + (pick(0, 4) == 0 ? "-Unpublished-" : "49-30-" + std::to_string(pick(1, 6))) +
           "," + (pick(0, 3) == 0 ? "2400" : "300") + (pick(0, 9) == 0 ? "" : std::string(",") + flags[pick(0, 9)]);
  };
  for (int zone = 1; zone <= 2; ++zone) {
    lines.push_back(entry("Zone", zone));
    for (int host = 1; host <= 6; ++host) {
      lines.push_back(entry(pick(0, 3) == 0 ? "Region" : "Host", zone * 100 + host));
      const int nodes = pick(0, 12);
      for (int n = 0; n < nodes; ++n) {
        const int kind = pick(0, 11);
        const std::string keyword = kind == 0   ? "Hub"
                                    : kind == 1 ? "Hold"
                                    : kind == 2 ? "Down"
                                    : kind == 3 ? "Pvt"
                                    : kind == 4 ? "Point"
                                                : "";
        lines.push_back(entry(keyword, pick(1, 8)));
        if (pick(0, 15) == 0) lines.push_back("; a comment");
        if (pick(0, 20) == 0) lines.push_back(",7,Short");
        if (pick(0, 25) == 0) lines.push_back(",8,Trailing,Blank,S,1-1,300,CM ");
        if (pick(0, 30) == 0) lines.emplace_back();
      }
    }
  }
  if (bad) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lines.size() / 2), "Hubx,3,A,B,C,D,300");
  return lines;
}

struct Outcome {
  std::vector<std::string> findings;
  std::vector<std::int64_t> list;  // the checks of the list as a whole, and the digest
  std::vector<std::vector<unsigned char>> records;
  std::string log;
  std::string failure;  // message and detail of the end of the run, if any
  bool incorrect = false;
};

std::vector<unsigned char> bytesof(const RecordStore& store) {
  std::vector<unsigned char> bytes;
  for (const std::vector<unsigned char>& part : store.parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

Outcome outcome(const Findings& findings, const CrossEntryRecords& records, const Log& log, const RuleState& rules) {
  Outcome out;
  for (const Finding& finding : findings.records) {
    const RecordText r = recordtext(findings, finding);
    const EntryPosition p = positionof(findings, finding);
    out.findings.push_back(std::to_string(p.zone) + ":" + std::to_string(p.region) + ":" + std::to_string(p.host) +
                           ":" + std::to_string(p.hub) + ":" + std::to_string(p.net) + "/" + std::to_string(p.node) +
                           "/" + std::to_string(codeof(p.keyword)) + " " + std::string(r.text) + "|" +
                           std::to_string(r.line) + "|" + std::string(r.check) + "|" + std::to_string(r.messagesize));
  }
  for (const RecordStore* store : {&records.aka, &records.sysop, &records.phone, &records.holddown})
    out.records.push_back(bytesof(*store));
  out.log = maskstamps(log.held);
  out.incorrect = metincorrectvalue(rules);
  return out;
}

// blocklines 0: the one-thread loop.
Outcome check(const Settings& settings, const std::vector<std::string>& lines, std::size_t blocklines,
              std::size_t jobs) {
  Findings findings;
  CrossEntryRecords records;
  Log log;
  log.holding = true;
  EntryWork work = startentrywork(settings, findings, records, log);
  ListDigest digest;
  std::string failure;
  // Some lines end otherwise, as the checks of the list as a whole see.
  const auto endof = [](std::size_t i) { return i % 17 == 5 ? LineEnd::lf : LineEnd::crlf; };
  try {
    if (blocklines > 0) {
      std::size_t at = 0;
      const LineSource next = [&](SourceLine& line) {
        if (at == lines.size()) return false;
        line = {lines[at], endof(at)};
        ++at;
        return true;
      };
      const BlocksChecked checked =
          checkinblocks(settings, work, &digest, NodelistEntry{}, 0, next, {jobs, blocklines});
      EXPECT_EQ(checked.lastnumber, static_cast<std::int64_t>(lines.size()));
    }
    NodelistEntry entry;
    for (std::size_t i = 0; i < lines.size() && blocklines == 0; ++i) {
      const auto number = static_cast<std::int64_t>(i + 1);
      const LineEnd end = endof(i);
      checklistline(work.list, settings, lines[i], end);
      if (lines[i].empty() || lines[i][0] == ';') continue;
      addentryline(digest, lines[i]);
      entry.line = lines[i];
      entry.linenumber = findings.line = number;
      try {
        parseentry(settings, entry, findings);
      } catch (FatalError& fault) {
        if (fault.entryfault) nameentryline(fault, lines[i], number);
        throw;
      }
      runentrysteps(entry, settings, work);
    }
    finishentrysteps(settings, work);
  } catch (const FatalError& fault) {
    failure = fault.message + " (" + fault.text + ") " + fault.detail;
  }
  Outcome out = outcome(findings, records, log, work.rules);
  out.failure = failure;
  const ListIntegrityState& l = work.list;
  out.list = {l.lines,          l.crc,
              l.notcrlf,        l.firstnotcrlf,
              l.trailingblanks, l.firsttrailingblanks,
              digest.entries,   static_cast<std::int64_t>(digest.lines.sum())};
  return out;
}

}  // namespace

TEST(EntryBlocks, GiveWhatOneThreadGives) {
  Log configlog;
  const Settings settings = richsettings(configlog);
  ASSERT_TRUE(settings.checkrules);
  ASSERT_GE(settings.rules.size(), 6u);
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    for (const bool bad : {false, true}) {
      const std::vector<std::string> lines = makelist(seed, bad);
      const Outcome expected = check(settings, lines, 0, 1);
      ASSERT_FALSE(expected.findings.empty());
      EXPECT_EQ(expected.failure.empty(), !bad) << expected.failure;
      for (const std::size_t blocklines : {1, 2, 3, 7, 40, 100000}) {
        for (const std::size_t jobs : {1, 3, 8}) {
          SCOPED_TRACE("seed " + std::to_string(seed) + (bad ? " bad" : "") + ", blocks of " +
                       std::to_string(blocklines) + ", jobs " + std::to_string(jobs));
          const Outcome got = check(settings, lines, blocklines, jobs);
          EXPECT_EQ(got.failure, expected.failure);
          EXPECT_EQ(got.log, expected.log);
          EXPECT_EQ(got.incorrect, expected.incorrect);
          if (bad) continue;  // what a run that ends keeps is never shown
          EXPECT_EQ(got.findings, expected.findings);
          EXPECT_EQ(got.records, expected.records);
          EXPECT_EQ(got.list, expected.list);
        }
      }
    }
  }
}

// The lines that start a part of the list, read as the parser reads their
// keyword.
TEST(EntryBlocks, PartsStartAtZoneRegionHostAndHubLines) {
  Settings settings = defaultsettings();
  std::string scratch;
  const struct Case {
    const char* line;
    bool part;
    bool casesensitive;
  } cases[] = {
      {"Zone,2,Z", true, false}, {"REGION,24,R", true, false}, {"host,240", true, false}, {"Hub,100,H", true, false},
      {",5,N,L", false, false},  {"Hold,5", false, false},     {"Point,1", false, false}, {"Hubx,1", false, false},
      {"Hub", true, false},      {"hub,100", false, true},     {"Hub,100", true, true},   {"", false, false},
  };
  for (const Case& c : cases) {
    settings.checkcasesensitive = c.casesensitive;
    EXPECT_EQ(startspart(settings, c.line, scratch), c.part) << c.line;
  }
}
