#include "run/lasting.h"

#include <utility>

void applyaccess(Settings& settings, const LastingAccess& access) {
  if (access.read) return;
  settings.checkholddown = false;
  settings.checkchanges = false;
}

PendingLasting::~PendingLasting() {
  if (lastrunsynced.valid()) lastrunsynced.wait();
  droplasting(*this);
}

void startsyncinglastrun(PendingLasting& pending, bool beside) {
  pending.lastrunsynced = std::async(beside ? std::launch::async : std::launch::deferred,
                                     [&saving = pending.lastrun] { return syncsavechanges(saving); });
}

bool finishsyncinglastrun(PendingLasting& pending) {
  if (!pending.lastrunsynced.valid()) return true;
  return pending.lastrunsynced.get();
}

PlacedLasting placelasting(PendingLasting& pending) {
  PlacedLasting placed;
  placed.holddown = placehistory(pending.holddown);
  placed.lastrun = placesavechanges(pending.lastrun);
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
