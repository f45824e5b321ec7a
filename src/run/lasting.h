// The files that last from run to run: HoldDown.dat, HoldDown.bak and
// LastRun.dat (with what the comparison keeps beside it). What a run may
// do with them (LastingAccess), why a list may not replace them
// (historykeptreason), and the new files a run has prepared, written whole
// and synced under their temporary names and renamed into place only as
// the run's last step (PendingLasting): a run that ends before that, for
// whatever reason, leaves every lasting file as it was.
#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <string>

#include "checks/holddown.h"
#include "config/settings.h"
#include "nodelist/nodelistdate.h"
#include "report/changes.h"

// What the run may read and write of the lasting files. --no-update reads
// and compares but writes nothing; a run that checks a part of a list
// would neither read nor write.
struct LastingAccess {
  bool read = true;
  bool write = true;
};

// A run that may not read the lasting files has no hold/down history and
// no comparison: their checks are off.
void applyaccess(Settings& settings, const LastingAccess& access);

// The new lasting files of this run, not yet in place.
struct PendingLasting {
  PreparedHistory holddown;
  SavingChanges lastrun;
  LastRunAhead lastrunahead;  // the stored list's findings written beside the comparison, until lastrun takes them
  std::future<bool> lastrunsynced;  // valid while LastRun.dat's new file is synced

  PendingLasting() = default;
  PendingLasting(const PendingLasting&) = delete;
  PendingLasting& operator=(const PendingLasting&) = delete;
  // Whatever is not in place by now is removed.
  ~PendingLasting();
};

// The new LastRun.dat synced on a thread of its own, beside the report;
// without beside, when finishsyncinglastrun asks, its writing out started
// now.
void startsyncinglastrun(PendingLasting& pending, bool beside = true);
// Waits for it; false when the file could not be written (nothing of it
// is left). True when there was none.
bool finishsyncinglastrun(PendingLasting& pending);

struct PlacedLasting {
  bool holddown = true;  // false: HoldDown.dat (or its backup) could not be renamed
  bool lastrun = true;
};
// Renames the prepared files into place: HoldDown.bak, HoldDown.dat,
// LastRun.dat, in that order, and syncs their directory once, after the
// last rename (a backup's rename syncs it at once: the backup is in
// place before the file it keeps is replaced).
PlacedLasting placelasting(PendingLasting& pending);
// Removes the prepared files.
void droplasting(PendingLasting& pending);

// What the run knows of the stored history of this list's series.
struct StoredHistoryDates {
  std::optional<HistoryDate> holddown;  // HoldDown.dat's header, if of this series
  std::optional<ListSummary> lastrun;   // LastRun.dat's latest list, if of this series
};

// Why the list named name may not replace the stored history, as the
// console and the log say it (without the leading blank); empty when it
// may. A list without identification line or without a single entry line
// is no list to carry a history on, nor is one older than the history.
std::string historykeptreason(const std::string& name, const NodelistDate& date, std::int64_t entries,
                              const StoredHistoryDates& stored);
