// The check names of the steps: each step's findings carry the [checks]
// key that switches it on.
#include "engine/steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "config/configreader.h"
#include "testsupport/workfiles.h"

TEST(StepNames, EachStepIsNamedByTheKeyThatSwitchesItOn) {
  std::set<std::string> names;
  const auto switchedon = [](std::string_view name, bool Settings::*onswitch) {
    Settings settings = defaultsettings();
    applycheckskey(settings, name, std::nullopt);
    return settings.*onswitch;
  };
  for (const EntryStep& step : entrysteps) {
    const std::string_view name = stepname(step);
    if (step.kind == StepKind::rules) {
      EXPECT_EQ(name, "rules");
    } else {
      EXPECT_TRUE(switchedon(name, step.onswitch)) << name;
      names.insert(std::string(name));
    }
  }
  for (const FinalStep& step : finalsteps) EXPECT_TRUE(switchedon(stepname(step), step.onswitch)) << stepname(step);
  // The record collectors share their names with their final steps; the
  // other steps are one check each.
  EXPECT_EQ(names.size(), std::size(entrysteps) - 1);
  EXPECT_EQ(checkskey(&Settings::checkholddown), "checkholddown");
  EXPECT_EQ(checkskey(&Settings::checkredundanthub), "checkredundanthub");
  EXPECT_EQ(checkskey(&Settings::hubcomparesysop), "");
}

// The final steps, one after another or at the same time, give the same
// findings in the same order, and free every store once read: the report
// runs after them without the records.
TEST(FinalSteps, SameFindingsEitherWayAndEveryStoreFreed) {
  const std::vector<std::string> lines = {
      "Zone,2,Z,L,Zc,1-1-1,300,CM",        "Host,240,H,L,Same_Sysop,49-1,300,CM",
      "Hold,1,N,L,Same_Sysop,49-1,300,CM", "Host,241,H,L,Same_Sysop,49-1,300,CM",
      ",1,N,L,Other,49-2,300,CM",          ",1,N,L,Other,49-3,300,CM",
  };
  std::vector<std::vector<std::string>> found;
  for (const std::size_t threads : {1, 8}) {
    TestFiles t;
    Settings settings = defaultsettings();
    settings.checksysopversusnet = true;
    settings.checkphoneversusnet = true;
    settings.checkduplicateaka = true;
    settings.checkholddown = true;
    CrossEntryRecords records;
    EntryWork work = startentrywork(settings, t.findings, records, t.log);
    NodelistEntry entry;
    for (const std::string& line : lines) {
      ++entry.linenumber;
      parseline(line, settings, entry, t.findings);
      runentrysteps(entry, settings, work);
    }
    finishentrysteps(settings, work);
    ASSERT_GT(records.aka.count, 0);
    ASSERT_GT(records.holddown.count, 0);
    NodelistDate date;
    date.year = 2026;
    date.month = 12;
    date.day = 18;
    date.daynumber = 352;
    const HistoryUpdate history = runfinalsteps(settings, date, t.dir() + "HoldDown.dat", work, threads);
    EXPECT_EQ(history.state, HistoryState::written);
    for (const RecordStore* store : {&records.aka, &records.sysop, &records.phone, &records.holddown}) {
      EXPECT_EQ(store->count, 0);
      EXPECT_TRUE(store->parts.empty());
    }
    found.push_back(t.rawresultlines());
  }
  EXPECT_EQ(found[0], found[1]);
  EXPECT_NE(std::count_if(found[0].begin(), found[0].end(),
                          [](const std::string& l) { return l.find("Duplicate AKA.") != std::string::npos; }),
            0);
  EXPECT_NE(std::count_if(found[0].begin(), found[0].end(),
                          [](const std::string& l) { return l.find("Sysop also listed") != std::string::npos; }),
            0);
}
