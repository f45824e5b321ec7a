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
#include "engine/entrytesting.h"
#include "nodelist/parser.h"
#include "output/fatal.h"
#include "platform/textfile.h"
#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

namespace {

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
