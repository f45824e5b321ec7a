/*
 * Keeps two fixed tables, one of steps for each entry and one of comparisons across entries, and
 * runs them over a shared EntryWork. That work is made once, before the first entry; each parsed
 * entry then goes through the steps switched on, which write findings at once or put records
 * aside. After the last entry a hub still pending is settled, and the final steps use up the
 * records and add their findings behind those of the entries.
 */
#include "engine/steps.h"

#include <tbb/task_group.h>

#include <array>
#include <utility>
#include <vector>

#include "checks/duplicateaka.h"
#include "checks/fieldchecks.h"
#include "checks/flagchecks.h"
#include "checks/holddown.h"
#include "checks/sharedlisting.h"
#include "config/configreader.h"
#include "engine/handoff.h"
#include "output/fatal.h"
#include "platform/mappedmemory.h"
#include "platform/signals.h"

namespace {

constexpr EntryStep check(bool Settings::*onswitch, EntryCheck run) { return {onswitch, StepKind::check, run}; }

// The member pointer ties a collector to its reader: the store named here must be the one its
// final step, or the hold/down update, takes later.
constexpr EntryStep collect(bool Settings::*onswitch, RecordCollector run, RecordStore CrossEntryRecords::*records) {
  return {onswitch, StepKind::collect, nullptr, run, records};
}

// The handoffs ThreadSanitizer is told of (engine/handoff.h): only their
// addresses count.
struct HandoffTags {
  char start, end;
};
const HandoffTags tags{};

}  // namespace

// A step's index here is also its index in stepnames and its value in onsteps, and the order
// decides how the findings of one entry follow each other. The redundant-hub and rules rows carry
// no function, because runentrysteps calls those two by kind with their state from EntryWork.
const EntryStep entrysteps[22] = {
    check(&Settings::checkascii, checkascii),
    check(&Settings::checknumberfield, checknumberfield),
    collect(&Settings::checkduplicateaka, recordaka, &CrossEntryRecords::aka),
    check(&Settings::checknodefieldempty, checknodefieldempty),
    check(&Settings::checklocationfieldempty, checklocationfieldempty),
    check(&Settings::checksysopfieldempty, checksysopfieldempty),
    collect(&Settings::checksysopversusnet, recordsysop, &CrossEntryRecords::sysop),
    check(&Settings::checkphonefieldempty, checkphonefieldempty),
    check(&Settings::checkphonesubfields, checkphonesubfields),
    check(&Settings::checkphoneascii, checkphoneascii),
    collect(&Settings::checkphoneversusnet, recordphone, &CrossEntryRecords::phone),
    check(&Settings::checkbaudfieldempty, checkbaudfieldempty),
    check(&Settings::checkbaudrates, checkbaudrates),
    check(&Settings::checknormalflags, checknormalflags),
    check(&Settings::checkuserflags, checkuserflags),
    check(&Settings::checknormalflaglength, checknormalflaglength),
    check(&Settings::checkemailaddressinflag, checkemailaddressinflag),
    check(&Settings::checkuseofuserflag, checkuseofuserflag),
    check(&Settings::checkncflag, checkncflag),
    {&Settings::checkredundanthub, StepKind::redundanthub},
    {&Settings::checkrules, StepKind::rules},
    collect(&Settings::checkholddown, recordholddown, &CrossEntryRecords::holddown),
};

// Not the order of collecting: aka records are gathered first but compared last. Each row has a
// store of its own, which lets the comparisons run at the same time.
const FinalStep finalsteps[3] = {
    {&Settings::checksysopversusnet, findsharedsysops, &CrossEntryRecords::sysop},
    {&Settings::checkphoneversusnet, findsharedphones, &CrossEntryRecords::phone},
    {&Settings::checkduplicateaka, findduplicateakas, &CrossEntryRecords::aka},
};

std::string_view stepname(const EntryStep& step) {
  return step.kind == StepKind::rules ? "rules" : checkskey(step.onswitch);
}

std::string_view stepname(const FinalStep& step) { return checkskey(step.onswitch); }

// The work refers to findings, records and log without owning them, so they must outlive it.
EntryWork startentrywork(const Settings& settings, Findings& findings, CrossEntryRecords& records, Log& log) {
  EntryWork work{findings,
                 records,
                 log,
                 RedundantHubState{},
                 startrules(settings.rules, settings.flaglistsindexed ? &settings.flagtable : nullptr),
                 ListIntegrityState{},
                 {}};
  // Names are stored for steps that are off too, so that an index into entrysteps fits here
  // unchanged.
  for (const EntryStep& step : entrysteps) work.stepnames.push_back(stepname(step));
  return work;
}

void runentrysteps(NodelistEntry& entry, const Settings& settings, EntryWork& work) {
  // With only checkascii and checkrules on, onsteps becomes 0, 20. A switch changed after the
  // first entry has no effect on this work.
  if (!work.stepschosen) {
    for (std::size_t i = 0; i < std::size(entrysteps); ++i) {
      if (settings.*entrysteps[i].onswitch) work.onsteps.push_back(static_cast<std::uint8_t>(i));
    }
    work.stepschosen = true;
  }
  for (const std::uint8_t i : work.onsteps) {
    const EntryStep& step = entrysteps[i];
    work.findings.check = work.stepnames[i];
    switch (step.kind) {
      case StepKind::check: step.check(entry, settings, work.findings); break;
      case StepKind::collect: step.collect(entry, settings, work.records.*step.records); break;
      case StepKind::redundanthub:
        // Taken before the check can add a finding, and only once: with 4 findings stored by then,
        // hubat stays 4 for all later entries.
        if (work.hubat == EntryWork::nohubstep) work.hubat = work.findings.records.size();
        checkredundanthub(entry, settings, work.hub, work.findings);
        break;
      case StepKind::rules: evaluaterules(work.rules, entry, work.findings, work.log); break;
    }
  }
}

void finishentrysteps(const Settings& settings, EntryWork& work) {
  work.findings.line = 0;
  work.findings.check = checkskey(&Settings::checkredundanthub);
  if (settings.checkredundanthub) finishredundanthub(work.hub, work.findings);
}

HistoryUpdate runfinalsteps(const Settings& settings, const NodelistDate& date, const AtPath& holddownpath,
                            EntryWork& work, std::size_t threads) {
  if (threads <= 1) {
    for (const FinalStep& step : finalsteps) {
      stopifinterrupted();
      work.findings.check = stepname(step);
      if (settings.*step.onswitch) step.compare(work.records.*step.records, work.findings, 1);
      // Read once: what it holds goes before the next step's work and the report.
      work.records.*step.records = RecordStore{};
    }
    stopifinterrupted();
    if (!settings.checkholddown) return {};
    work.findings.check = checkskey(&Settings::checkholddown);
    HistoryUpdate history = prepareholddown(settings, date, work.records.holddown, holddownpath, work.findings);
    work.records.holddown = RecordStore{};
    return history;
  }
  // Each step on its own records into findings of its own, which join in
  // the steps' order; the hold/down update runs here meanwhile. A step
  // that throws cancels the others; the group gives its exception.
  stopifinterrupted();
  // One slot per final step and the last for hold/down. A step that is off leaves its slot empty,
  // so the order of joining depends on neither the switches nor which task ends first.
  std::array<Findings, std::size(finalsteps) + 1> found;
  tbb::task_group running;
  std::vector<tbb::task_handle> steps;
  for (std::size_t i = 0; i < std::size(finalsteps); ++i) {
    const FinalStep& step = finalsteps[i];
    if (!(settings.*step.onswitch)) continue;
    found[i].check = stepname(step);
    // The index is copied since the loop moves on; work and found are used by reference, so the
    // group must be waited for before this function is left.
    steps.push_back(running.defer([&work, &found, &step, i, threads] {
      const Handoff handoff(&tags.start, &tags.end);
      step.compare(work.records.*step.records, found[i], threads);
      work.records.*step.records = RecordStore{};
    }));
  }
  // Every task made before any starts: what they read is handed over.
  handingover(&tags.start);
  for (tbb::task_handle& step : steps) running.run(std::move(step));
  HistoryUpdate history;
  try {
    if (settings.checkholddown) {
      Findings& held = found.back();
      held.check = checkskey(&Settings::checkholddown);
      history = prepareholddown(settings, date, work.records.holddown, holddownpath, held);
      work.records.holddown = RecordStore{};
    }
    // What the blocks held is free in the workers' arenas, where nothing
    // after the lines takes it again: given back while the steps run,
    // after the hold/down update, which it would hold up.
    releasefreememory();
    // An exception from a comparison comes out here, when a history may already be prepared.
    running.wait();
    handedover(&tags.end);
  } catch (...) {
    // A run that ends here leaves no prepared history behind.
    running.cancel();
    // Cancelling does not stop a comparison that is already running, and it still uses found and
    // work; they may go only after this wait.
    running.wait();
    handedover(&tags.end);
    drophistory(history.prepared);
    throw;
  }
  if (interrupted()) drophistory(history.prepared);
  stopifinterrupted();
  // Reached only when every step has succeeded, so a failed run adds none of these findings to the
  // work.
  for (Findings& findings : found) appendfindings(work.findings, std::move(findings));
  return history;
}
