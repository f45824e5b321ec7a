#include "report/changes.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>

namespace {

// What two findings are compared by.
struct Key {
  bool entry;  // false for a finding about the list
  std::int32_t zone, region, host, hub, net, node;
  std::string_view text;
};

Key keyof(const EntryPosition& p, std::string_view text) {
  return Key{p.keyword != Keyword::none, p.zone, p.region, p.host, p.hub, p.net, p.node, text};
}
Key keyof(const ReportItem& item) { return keyof(item.position, item.text); }

bool keybefore(const Key& a, const Key& b) {
  // string_view orders its characters as unsigned bytes, as the report does.
  return std::tie(a.entry, a.zone, a.region, a.host, a.hub, a.net, a.node, a.text) <
         std::tie(b.entry, b.zone, b.region, b.host, b.hub, b.net, b.node, b.text);
}

std::int32_t daysof(const ListSummary& s) { return daycount(s.day, s.month, s.year); }

void listfinding(Findings& findings, const std::string& message) { writeerror(findings, EntryPosition{}, message, ""); }

// A list with more than maxshrinkpercent of the previous list's entries
// fewer.
void checkshrink(const Settings& settings, const ListSummary& previous, const ListSummary& current,
                 Findings& findings) {
  const std::int64_t fewer = previous.entries - current.entries;
  if (fewer <= 0 || fewer * 100 <= std::int64_t{settings.maxshrinkpercent} * previous.entries) return;
  listfinding(findings, "The list has " + std::to_string(current.entries) + " entries, " + std::to_string(fewer) +
                            " fewer than the list of " + listdatetext(previous) + ".");
}

}  // namespace

std::string listdatetext(const ListSummary& s) {
  static constexpr std::array<std::string_view, 12> months = {"January",   "February", "March",    "April",
                                                              "May",       "June",     "July",     "August",
                                                              "September", "October",  "November", "December"};
  if (s.month < 1 || s.month > 12) return "an unknown date";
  return std::string(months[static_cast<std::size_t>(s.month - 1)]) + " " + std::to_string(s.day) + ", " +
         std::to_string(s.year);
}

ChangeCheck startchangecheck(const Settings& settings, const NodelistDate& date, const ListDigest& digest,
                             const std::string& path, Findings& findings, Log& log) {
  ChangeCheck check;
  check.path = path;
  check.idtext = date.idtext.substr(0, lastrunidmax);
  check.current = ListSummary{date.year, date.month, date.day, date.daynumber, digest.entries, digest.lines.sum()};
  const std::int32_t days = daysof(check.current);
  // The previous list: the last one of the series with an earlier date.
  const ListChoice previousof = [&](const LastRun& stored) -> std::optional<std::size_t> {
    if (stored.idtext != check.idtext) return std::nullopt;
    for (std::size_t i = stored.lists.size(); i-- > 0;) {
      if (daysof(stored.lists[i].summary) < days) return i;
    }
    return std::nullopt;
  };
  switch (readlastrun(path, previousof, check.stored)) {
    case LastRunState::missing: return check;
    case LastRunState::unreadable:
      // Never replaced unread: the caller says so and ends the run as failed.
      check.unreadable = true;
      check.keepfile = true;
      return check;
    case LastRunState::damaged: check.notice = "Comparison data damaged. Comparison data re-created."; return check;
    case LastRunState::read: break;
  }
  if (check.stored.idtext != check.idtext) {
    check.notice = "ID mismatch. Comparison data re-created.";
    check.stored = LastRun{};
    return check;
  }
  check.previous = previousof(check.stored);
  if (!check.stored.lists.empty()) {
    const ListSummary& latest = check.stored.lists.back().summary;
    if (days < daysof(latest)) {
      check.keepfile = true;
      writelog(log, markinfo, "Older list than the one checked before. Comparison data kept.", "");
    } else if (days == daysof(latest) &&
               (latest.entries != check.current.entries || latest.checksum != check.current.checksum)) {
      listfinding(findings, "Same date as the list checked before, but different entries.");
    }
  }
  if (check.previous) checkshrink(settings, check.stored.lists[*check.previous].summary, check.current, findings);
  return check;
}

ReportChanges comparechanges(ChangeCheck& check, std::vector<ReportItem>& items) {
  ReportChanges changes;
  // Findings equal by key print the same, so their order among themselves
  // does not matter; the marks are given after the sort.
  std::sort(items.begin(), items.end(),
            [](const ReportItem& a, const ReportItem& b) { return keybefore(keyof(a), keyof(b)); });
  if (!check.previous) return changes;
  StoredList& previous = check.stored.lists[*check.previous];
  const auto keyofstored = [&](const StoredFinding& f) { return keyof(f.position, previous.textof(f)); };
  // Stored in this order; sorted again only if another writer did not.
  const auto storedbefore = [&](const StoredFinding& a, const StoredFinding& b) {
    return keybefore(keyofstored(a), keyofstored(b));
  };
  if (!std::is_sorted(previous.findings.begin(), previous.findings.end(), storedbefore))
    std::sort(previous.findings.begin(), previous.findings.end(), storedbefore);
  changes.compared = true;
  changes.previousdate = listdatetext(previous.summary);
  // Both sorted: equal findings pair off one by one, the rest of this
  // list's are new and the rest of the previous list's are fixed.
  std::size_t i = 0, j = 0;
  while (i < items.size() || j < previous.findings.size()) {
    const bool itemfirst = j == previous.findings.size() ||
                           (i < items.size() && keybefore(keyof(items[i]), keyofstored(previous.findings[j])));
    if (itemfirst) {
      items[i++].isnew = true;
      ++changes.added;
    } else if (i == items.size() || keybefore(keyofstored(previous.findings[j]), keyof(items[i]))) {
      const StoredFinding& gone = previous.findings[j++];
      changes.fixed.push_back(ReportItem{gone.position, std::string(previous.textof(gone))});
    } else {
      ++i;
      ++j;
    }
  }
  return changes;
}

bool savechanges(const ChangeCheck& check, const std::vector<ReportItem>& items, Log& log,
                 const LastRunWriter& writer) {
  if (check.keepfile) return true;
  const StoredList* kept = check.previous ? &check.stored.lists[*check.previous] : nullptr;
  if (!writelastrun(check.path, check.idtext, kept, check.current, items, writer)) return false;
  // A file that could not be written is not said to be re-created.
  if (!check.notice.empty()) writelog(log, markinfo, check.notice, "");
  return true;
}
