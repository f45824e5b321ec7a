#include "run/lasting.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/atomicreplace.h"

void applyaccess(Settings& settings, const LastingAccess& access) {
  if (access.read) return;
  settings.checkholddown = false;
  settings.checkchanges = false;
}

PendingLasting::~PendingLasting() {
  if (lastrunsynced.valid()) lastrunsynced.wait();
  droplasting(*this);
}

bool finishsyncinglastrun(PendingLasting& pending) {
  if (!pending.lastrunsynced.valid()) return true;
  return pending.lastrunsynced.get();
}

namespace {

bool samedirectory(const AtPath& a, const AtPath& b) {
  const auto dirpart = [](const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  };
  return a.dir == b.dir && dirpart(a.name) == dirpart(b.name);
}

}  // namespace

void startsyncinglastrun(PendingLasting& pending, bool beside) {
  // With nothing beside, its data go out while the report is written, and
  // the report's sync commits both (the later sync of this file then
  // waits for nothing): one commit of the file system fewer.
  if (!beside && pending.lastrun.needed && pending.lastrun.written.file)
    startwriteback(pending.lastrun.written.file.get());
  pending.lastrunsynced = std::async(beside ? std::launch::async : std::launch::deferred,
                                     [&saving = pending.lastrun] { return syncsavechanges(saving); });
}

PlacedLasting placelasting(PendingLasting& pending) {
  PlacedLasting placed;
  // Where the files are renamed: each directory synced once, after the
  // last rename (measured: each sync of the directory cost about 0.4 ms).
  std::vector<AtPath> renamed;
  if (pending.holddown.path) renamed.push_back(*pending.holddown.path);
  if (pending.lastrun.needed) renamed.push_back(pending.lastrun.written.path);
  placed.holddown = placehistory(pending.holddown);
  placed.lastrun = placesavechanges(pending.lastrun);
  for (std::size_t i = 0; i < renamed.size(); ++i) {
    const bool synced = std::any_of(renamed.begin(), renamed.begin() + static_cast<std::ptrdiff_t>(i),
                                    [&](const AtPath& before) { return samedirectory(before, renamed[i]); });
    if (!synced) syncdirectoryof(renamed[i]);
  }
  return placed;
}

void droplasting(PendingLasting& pending) {
  drophistory(pending.holddown);
  dropsavechanges(pending.lastrun);
}

namespace {

std::int32_t daysof(std::int32_t day, std::int32_t month, std::int32_t year) { return daycount(day, month, year); }

}  // namespace

std::string historykeptreason(const std::string& name, const NodelistDate& date, std::int64_t entries,
                              const StoredHistoryDates& stored) {
  const std::string kept = "History kept: " + name;
  if (date.idline.empty()) return kept + " has no identification line.";
  if (entries == 0) return kept + " has no entries.";
  const std::int32_t days = daysof(date.day, date.month, date.year);
  // Older than the newer of the two: named by that one's date.
  std::optional<ListSummary> newer;
  if (stored.holddown) {
    const HistoryDate& h = *stored.holddown;
    if (days < daysof(h.day, h.month, h.year)) newer = ListSummary{h.year, h.month, h.day, 0, 0, 0};
  }
  if (stored.lastrun) {
    const ListSummary& l = *stored.lastrun;
    if (days < daysof(l.day, l.month, l.year) &&
        (!newer || daysof(newer->day, newer->month, newer->year) < daysof(l.day, l.month, l.year)))
      newer = l;
  }
  if (newer) return kept + " is older than the list of " + listdatetext(*newer) + ".";
  return {};
}
