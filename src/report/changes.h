// The week-over-week comparison (checkchanges): this run's findings against
// those of the previous list of its series, the last checked list of an
// earlier date, kept in LastRun.dat; and the findings about the list as a
// whole that the stored lists make possible: a list that shrank, and a list
// with the date of the list checked before but other entries.
//
// LastRun.dat then holds the previous list and this one. A list older than
// the latest stored one leaves the file as it is, so that checking an old
// list by mistake changes nothing for the next week.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "nodelist/listdigest.h"
#include "nodelist/nodelistdate.h"
#include "output/findings.h"
#include "output/log.h"
#include "report/lastrun.h"
#include "report/report.h"

struct ChangeCheck {
  AtPath path;  // LastRun.dat
  std::string idtext;
  ListSummary current;
  LastRun stored;                       // this series' lists, none when there are none to use
  std::optional<std::size_t> previous;  // the stored list compared with
  bool keepfile = false;                // LastRun.dat is not to be written
  bool unreadable = false;              // LastRun.dat is there but could not be read
  std::string notice;                   // logged once the new file is written
};

// LastRun.dat as read for a list of date, with the findings of the list
// it is compared with. Reading touches nothing else, so it may run on a
// thread of its own once the list's date is known.
struct ChangeData {
  LastRunState state = LastRunState::missing;
  LastRun stored;
};
ChangeData readchangedata(const NodelistDate& date, const AtPath& path);

// Reads LastRun.dat (or takes what readchangedata read of it) and writes
// this list's findings about the list as a whole to findings. A damaged
// file or one of another series is started afresh; one that cannot be
// read is kept and not compared with.
ChangeCheck startchangecheck(const Settings& settings, const NodelistDate& date, const ListDigest& digest,
                             const AtPath& path, Findings& findings, Log& log);
ChangeCheck startchangecheck(const Settings& settings, const NodelistDate& date, const ListDigest& digest,
                             const AtPath& path, ChangeData data, Findings& findings, Log& log);

// Orders items (the findings about the list first, in the order they were
// made, then the entries' as the report orders them), marks those the
// previous list did not have and collects those of the previous list that
// are gone (the list's first). Findings are the same when
// their position (zone, region, host, hub, net, node; the keyword only as
// far as it tells a list's finding from an entry's) and text are; a
// finding repeated counts as often as it occurs.
ReportChanges comparechanges(ChangeCheck& check, std::vector<ReportItem>& items);

// Writes the new LastRun.dat after comparechanges: the previous list and
// this one with its items. True when written or when nothing had to be;
// false, with the old file kept, when it could not be written.
bool savechanges(const ChangeCheck& check, const std::vector<ReportItem>& items, Log& log,
                 const LastRunWriter& writer = {});
// The same in two halves (see startlastrun): the file written, then, once
// the items may change, put in place on any thread; the notice is logged by
// finishsavechanges's caller through savednotice.
struct SavingChanges {
  bool needed = false;
  WrittenLastRun written;
};
SavingChanges startsavechanges(const ChangeCheck& check, const std::vector<ReportItem>& items);
bool finishsavechanges(SavingChanges& saving);
// After a saved file: the log line that says why it was re-created, if any.
void logsavednotice(const ChangeCheck& check, Log& log);

// "December 11, 2026": a list's date in the report's sentences.
std::string listdatetext(const ListSummary& summary);
