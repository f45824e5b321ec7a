// The steps of the main run in their fixed order: the per-entry steps that
// run for every entry after the parser, and the final steps after the last
// line. The tables are here, not inside the main run, so that the benchmark
// runs the real order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "checks/holddown.h"
#include "checks/listintegrity.h"
#include "checks/redundanthub.h"
#include "config/settings.h"
#include "nodelist/entry.h"
#include "nodelist/nodelistdate.h"
#include "output/findings.h"
#include "output/log.h"
#include "rules/evaluation.h"

// The records of the cross-entry checks.
struct CrossEntryRecords {
  RecordStore aka;
  RecordStore sysop;
  RecordStore phone;
  RecordStore holddown;
};
#include "output/recordstore.h"

// A check: looks at the entry and writes its findings.
using EntryCheck = void (*)(NodelistEntry& entry, const Settings& settings, Findings& findings);
// A record collector: the first half of a cross-entry check.
using RecordCollector = void (*)(const NodelistEntry& entry, const Settings& settings, RecordStore& records);
// A final step: the second half of a cross-entry check.
using RecordComparison = void (*)(RecordStore& records, Findings& findings, std::size_t threads);

// Two per-entry steps keep state from entry to entry, the redundant-hub
// check (the pending hub) and the rules (the values they have examined).
enum class StepKind { check, collect, redundanthub, rules };

struct EntryStep {
  bool Settings::*onswitch;
  StepKind kind;
  EntryCheck check = nullptr;
  RecordCollector collect = nullptr;
  RecordStore CrossEntryRecords::*records = nullptr;
};

struct FinalStep {
  bool Settings::*onswitch;
  RecordComparison compare;
  RecordStore CrossEntryRecords::*records;
};

extern const EntryStep entrysteps[22];
// Before the hold/down update, which comes last.
extern const FinalStep finalsteps[3];

// What the per-entry steps write to and keep during the nodelist loop.
struct EntryWork {
  Findings& findings;
  CrossEntryRecords& records;
  Log& log;
  RedundantHubState hub;
  RuleState rules;
  ListIntegrityState list;  // fed every line, not only the entries
  // Per entry step, the check name its findings carry.
  std::vector<std::string_view> stepnames;
  // How many findings there were when the redundant-hub step first ran:
  // where the end of a hub pending before this work began belongs.
  std::size_t hubat = nohubstep;
  static constexpr std::size_t nohubstep = static_cast<std::size_t>(-1);
  // The steps whose switch is on, in order, chosen at the first entry: the
  // switches are not read again for every entry.
  std::vector<std::uint8_t> onsteps{};
  bool stepschosen = false;
};

// The check name of a step's findings: the [checks] key of its switch, or
// "rules" for the rules.
std::string_view stepname(const EntryStep& step);
std::string_view stepname(const FinalStep& step);

EntryWork startentrywork(const Settings& settings, Findings& findings, CrossEntryRecords& records, Log& log);
// Every per-entry step whose switch is on, in order, for one parsed entry;
// each writes under its check name, with the line findings holds.
void runentrysteps(NodelistEntry& entry, const Settings& settings, EntryWork& work);
// After the last line: what the per-entry steps still hold. Later
// findings name no current line.
void finishentrysteps(const Settings& settings, EntryWork& work);
// The final steps whose switches are on, then the hold/down update; what
// became of the history (written also when the update is off): a new one
// is only prepared, for the caller to put in place (placehistory) and to
// log why it was re-created. An
// interrupted run ends between two steps. With more than one thread, the
// steps run at the same time, each sorting on up to that many threads, and
// their findings join in the same order.
HistoryUpdate runfinalsteps(const Settings& settings, const NodelistDate& date, const AtPath& holddownpath,
                            EntryWork& work, std::size_t threads = 1);
