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
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
  // The file read is damaged or another series': kept as LastRun.bak
  // before the new one replaces it.
  bool backup = false;
  std::string notice;  // logged once the new file is written
  // After comparechanges (acceptfixed for this list's fixed count): the
  // lists of the series as the new LastRun.dat keeps them, the older
  // first, this one last; the stored ones alone when the file is kept.
  std::vector<ListHistory> history;
};

// LastRun.dat as read for a list of date, with the findings of the list
// it is compared with. Reading touches nothing else, so it may run on a
// thread of its own once the list's date is known.
struct ChangeData {
  LastRunState state = LastRunState::missing;
  LastRun stored;
};
// With givebackcache (a read beside the final steps) the file's cached
// pages are given back once it is read (readlastrun).
ChangeData readchangedata(const NodelistDate& date, const AtPath& path, bool givebackcache = false);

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
// far as it tells a list's finding from an entry's) and text (identityof)
// are; a finding repeated counts as often as it occurs. Gives every item
// its first-seen date (since: that of its pair, or this list's) and
// records the history (check.history). On the jobs' threads when threaded,
// with the same result.
// With beside, beside() goes on beside the sort of this list's findings,
// once the previous list's are sorted and the history recorded (its size
// known), when compared with a list and threaded.
ReportChanges comparechanges(ChangeCheck& check, std::vector<ReportItem>& items, bool threaded = false,
                             const std::function<void()>& beside = {});

// Takes the fixed findings that [accepted] accepts now out of changes
// (they are not fixed: the comparison knows nothing of accepted findings),
// and counts the rest in this list's history.
void acceptfixed(ChangeCheck& check, ReportChanges& changes, const AcceptedList& accepted);

// The text a finding is compared by: for a finding whose numbers change
// from list to list ("3 Weeks hold", "Not ended by CR LF: 493 lines, ...",
// "The list has 17 entries, 3 fewer ...", "Text after the Ctrl-Z: 9
// bytes.") one text whatever the numbers; otherwise the text itself.
std::string_view identityof(const EntryPosition& position, std::string_view text);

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
// With ahead, the stored list's findings written ahead (writestoredahead).
SavingChanges startsavechanges(const ChangeCheck& check, const std::vector<ReportItem>& items, bool threaded = false,
                               LastRunAhead* ahead = nullptr);
// The same from the items as the report arranged them, when they are the
// items in the comparison's order (reportkeepsorder).
SavingChanges startsavechanges(const ChangeCheck& check, const ArrangedItems& arranged, bool threaded,
                               LastRunAhead* ahead = nullptr);
// The stored list's findings written ahead beside the comparison
// (comparechanges's beside) when the file is to be written and threaded.
LastRunAhead writestoredahead(const ChangeCheck& check, bool threaded);
bool finishsavechanges(SavingChanges& saving);
// finishsavechanges in two steps (synclastrun, placelastrun), and the new
// file removed when it is not to be put in place.
bool syncsavechanges(SavingChanges& saving);
bool placesavechanges(SavingChanges& saving);
void dropsavechanges(SavingChanges& saving);
// After a saved file: the log line that says why it was re-created, if any.
void logsavednotice(const ChangeCheck& check, Log& log);

// "December 11, 2026": a list's date in the report's sentences.
std::string listdatetext(const ListSummary& summary);
