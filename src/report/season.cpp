#include "report/season.h"

#include <cstdio>

SeasonDate seasondate(std::int32_t year, std::int32_t month, std::int32_t day) {
  if (year <= 0 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
  return year * 10000 + month * 100 + day;
}

std::string seasondatetext(SeasonDate date) {
  if (date <= 0) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date / 10000), static_cast<int>(date / 100 % 100),
                static_cast<int>(date % 100));
  return text;
}

Season seasonof(const ChangeCheck& check, const ReportChanges& changes, const ArrangedItems& items,
                std::int64_t total) {
  Season season;
  season.on = true;
  const ListSummary& current = check.current;
  season.date = seasondate(current.year, current.month, current.day);
  // The series' history before this list (of a kept file, a later list is
  // none of this one's past), then this list as the run found it.
  for (const ListHistory& list : check.history) {
    const SeasonDate date = seasondate(list.year, list.month, list.day);
    if (date == 0 || date >= season.date) continue;
    season.points.push_back(SeasonPoint{date, list.total, list.added, list.fixed});
  }
  season.points.push_back(SeasonPoint{season.date, total, changes.compared ? changes.added : -1,
                                      changes.compared ? static_cast<std::int64_t>(changes.fixed.size()) : -1});
  if (season.points.size() > seasonmaxpoints)
    season.points.erase(season.points.begin(), season.points.end() - static_cast<std::ptrdiff_t>(seasonmaxpoints));
  // The comparison dates every finding; one it did not date is taken as
  // first seen on the list compared with when it is not new.
  SeasonDate previous = 0;
  if (changes.compared && check.previous) {
    const ListSummary& p = check.stored.lists[*check.previous].summary;
    previous = seasondate(p.year, p.month, p.day);
  }
  // A finding first seen on this list has no age to show.
  const auto sinceof = [&](const ReportItem& item) -> SeasonDate {
    const SeasonDate since = item.since > 0 ? item.since : item.isnew || !changes.compared ? 0 : previous;
    return since < season.date ? since : 0;
  };
  season.listsince.reserve(items.list.size());
  for (const ReportItem& item : items.list) season.listsince.push_back(sinceof(item));
  season.entrysince.reserve(items.entries.size());
  for (const ReportItem& item : items.entries) season.entrysince.push_back(sinceof(item));
  return season;
}

std::vector<SeasonDate> sincesof(std::span<const SeasonDate> since,
                                 std::span<const std::pair<std::size_t, std::size_t>> runs) {
  std::vector<SeasonDate> part;
  if (since.empty()) return part;
  for (const auto& [first, end] : runs) part.insert(part.end(), since.begin() + first, since.begin() + end);
  return part;
}
