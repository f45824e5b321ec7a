#include "report/changes.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <numeric>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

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

bool itembefore(const ReportItem& a, const ReportItem& b) { return keybefore(keyof(a), keyof(b)); }
bool islistitem(const ReportItem& item) { return item.position.keyword == Keyword::none; }

// The key of an entry's finding packed for quick comparison: the numbers
// two to a word, their sign bit flipped so that they order as unsigned,
// and the first four bytes of the text, big-endian and padded with zeros,
// above the finding's number (32 bytes a key). A padded byte is less than
// or equal to any byte, so the head orders as the text does wherever two
// heads differ. Every comparison gives what keybefore gives, so a sort
// makes the same moves as one by keybefore.
struct PackedKey {
  std::uint64_t zoneregion, hosthub, netnode;
  std::uint64_t headindex;
  std::size_t index() const { return static_cast<std::uint32_t>(headindex); }
  std::uint32_t head() const { return static_cast<std::uint32_t>(headindex >> 32); }
};

std::uint64_t pair(std::int32_t high, std::int32_t low) {
  constexpr std::uint32_t sign = 0x80000000u;
  return (std::uint64_t{static_cast<std::uint32_t>(high) ^ sign} << 32) | (static_cast<std::uint32_t>(low) ^ sign);
}

std::uint64_t headof(std::string_view text) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 4; ++i) head = (head << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  return head;
}

// index below 2^32: every finding has a text, and their texts are below 4 GiB.
PackedKey packedkey(const EntryPosition& p, std::string_view text, std::size_t index) {
  return PackedKey{pair(p.zone, p.region), pair(p.host, p.hub), pair(p.net, p.node),
                   (headof(text) << 32) | static_cast<std::uint32_t>(index)};
}

// a before b, the texts of a and b looked up only when all else is equal.
template <typename TextA, typename TextB>
bool packedbefore(const PackedKey& a, const PackedKey& b, TextA texta, TextB textb) {
  if (a.zoneregion != b.zoneregion) return a.zoneregion < b.zoneregion;
  if (a.hosthub != b.hosthub) return a.hosthub < b.hosthub;
  if (a.netnode != b.netnode) return a.netnode < b.netnode;
  if (a.head() != b.head()) return a.head() < b.head();
  return texta(a.index()) < textb(b.index());
}

ReportItem fixeditem(const StoredFinding& gone, const StoredList& previous) {
  ReportItem item;
  item.position = gone.position;
  // The stored list outlives the comparison's items.
  item.text = ItemText::viewing(previous.textof(gone));
  return item;
}

// Puts what was at from[k] at k, for every k; from is used up on the way.
// Each item moves once. The items far outgrow the caches, and each step of
// a cycle waits for the item it moves: the items a few steps on are
// fetched ahead, found through from, which is untouched beyond the step.
void permute(std::vector<ReportItem>& items, std::vector<std::size_t>& from) {
  constexpr int ahead = 8;
  const auto fetch = [&](std::size_t i) {
    const char* const item = reinterpret_cast<const char*>(&items[i]);
    __builtin_prefetch(item);
    __builtin_prefetch(item + sizeof(ReportItem) - 1);
  };
  for (std::size_t k = 0; k < from.size(); ++k) {
    if (from[k] == k) continue;
    ReportItem held = std::move(items[k]);
    std::size_t at = k;
    std::size_t look = from[k];
    for (int step = 0; step < ahead && look != k; ++step, look = from[look]) fetch(look);
    while (from[at] != k) {
      const std::size_t next = from[at];
      if (look != k) {
        fetch(look);
        look = from[look];
      }
      items[at] = std::move(items[next]);
      from[at] = at;
      at = next;
    }
    items[at] = std::move(held);
    from[at] = at;
  }
}

// Both sorted by key: equal findings pair off one by one, the rest of this
// list's are new and the rest of the previous list's are fixed.
void pairoff(std::span<ReportItem> current, std::span<const StoredFinding> stored, const StoredList& previous,
             ReportChanges& changes) {
  const auto keyofstored = [&](const StoredFinding& f) { return keyof(f.position, previous.textof(f)); };
  std::size_t i = 0, j = 0;
  while (i < current.size() || j < stored.size()) {
    const bool itemfirst =
        j == stored.size() || (i < current.size() && keybefore(keyof(current[i]), keyofstored(stored[j])));
    if (itemfirst) {
      current[i++].isnew = true;
      ++changes.added;
    } else if (i == current.size() || keybefore(keyofstored(stored[j]), keyof(current[i]))) {
      changes.fixed.push_back(fixeditem(stored[j++], previous));
    } else {
      ++i;
      ++j;
    }
  }
}

// The same for the entries' findings, by their packed keys, made as they
// are compared: kept for every finding they would cost more than the whole
// comparison holds otherwise.
void pairoffpacked(std::span<ReportItem> current, std::span<const StoredFinding> stored, const StoredList& previous,
                   ReportChanges& changes) {
  const auto currenttext = [&](std::size_t k) { return std::string_view(current[k].text); };
  const auto storedtext = [&](std::size_t k) { return previous.textof(stored[k]); };
  const auto currentkey = [&](std::size_t k) { return packedkey(current[k].position, current[k].text, k); };
  const auto storedkey = [&](std::size_t k) { return packedkey(stored[k].position, storedtext(k), k); };
  std::size_t i = 0, j = 0;
  while (i < current.size() || j < stored.size()) {
    if (j == stored.size() ||
        (i < current.size() && packedbefore(currentkey(i), storedkey(j), currenttext, storedtext))) {
      current[i++].isnew = true;
      ++changes.added;
    } else if (i == current.size() || packedbefore(storedkey(j), currentkey(i), storedtext, currenttext)) {
      changes.fixed.push_back(fixeditem(stored[j++], previous));
    } else {
      ++i;
      ++j;
    }
  }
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

namespace {

// The list compared with: the last one of the series with an earlier date.
ListChoice previouslist(std::string idtext, std::int32_t days) {
  return [idtext = std::move(idtext), days](const LastRun& stored) -> std::optional<std::size_t> {
    if (stored.idtext != idtext) return std::nullopt;
    for (std::size_t i = stored.lists.size(); i-- > 0;) {
      if (daysof(stored.lists[i].summary) < days) return i;
    }
    return std::nullopt;
  };
}

std::int32_t daysof(const NodelistDate& date) { return daycount(date.day, date.month, date.year); }

}  // namespace

ChangeData readchangedata(const NodelistDate& date, const AtPath& path) {
  ChangeData data;
  data.state = readlastrun(path, previouslist(date.idtext.substr(0, lastrunidmax), daysof(date)), data.stored);
  return data;
}

ChangeCheck startchangecheck(const Settings& settings, const NodelistDate& date, const ListDigest& digest,
                             const AtPath& path, Findings& findings, Log& log) {
  return startchangecheck(settings, date, digest, path, readchangedata(date, path), findings, log);
}

ChangeCheck startchangecheck(const Settings& settings, const NodelistDate& date, const ListDigest& digest,
                             const AtPath& path, ChangeData data, Findings& findings, Log& log) {
  ChangeCheck check;
  check.path = path;
  check.idtext = date.idtext.substr(0, lastrunidmax);
  check.current = ListSummary{date.year, date.month, date.day, date.daynumber, digest.entries, digest.lines.sum()};
  const std::int32_t days = daysof(check.current);
  const ListChoice previousof = previouslist(check.idtext, days);
  check.stored = std::move(data.stored);
  switch (data.state) {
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
  // Numbered in 32 bits in their keys.
  if (items.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  // The findings about the list keep the order they were made in, as the
  // report lists them; the entries' are sorted, by keys that leave the
  // items in place until each moves once to where the sort puts it.
  // Findings equal by key print the same, so their order among themselves
  // does not matter; the marks are given after the sort.
  std::vector<std::size_t> from;  // the items in their new order
  std::vector<PackedKey> keys;    // of the entries' findings
  from.reserve(items.size());
  keys.reserve(items.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (islistitem(items[k]))
      from.push_back(k);
    else
      keys.push_back(packedkey(items[k].position, items[k].text, k));
  }
  const auto listcount = from.size();
  const auto itemtext = [&](std::size_t k) { return std::string_view(items[k].text); };
  std::sort(keys.begin(), keys.end(),
            [&](const PackedKey& a, const PackedKey& b) { return packedbefore(a, b, itemtext, itemtext); });
  for (const PackedKey& key : keys) from.push_back(key.index());
  keys = std::vector<PackedKey>();
  permute(items, from);
  from = std::vector<std::size_t>();
  if (!check.previous) return changes;

  StoredList& previous = check.stored.lists[*check.previous];
  // Numbered in 32 bits in their keys, as this list's are.
  if (previous.findings.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  const auto keyofstored = [&](const StoredFinding& f) { return keyof(f.position, previous.textof(f)); };
  const auto storedbefore = [&](const StoredFinding& a, const StoredFinding& b) {
    return keybefore(keyofstored(a), keyofstored(b));
  };
  // Stored as items are ordered here: the few findings about the list are
  // sorted, the entries' only if another writer did not sort them.
  std::vector<StoredFinding>& stored = previous.findings;
  const auto storedlist = [](const StoredFinding& f) { return f.position.keyword == Keyword::none; };
  if (!std::is_partitioned(stored.begin(), stored.end(), storedlist))
    std::stable_partition(stored.begin(), stored.end(), storedlist);
  const auto storedentriesat = std::partition_point(stored.begin(), stored.end(), storedlist);
  std::sort(stored.begin(), storedentriesat, storedbefore);
  const auto storedlistcount = static_cast<std::size_t>(storedentriesat - stored.begin());
  const std::span<const StoredFinding> storedentries = std::span<const StoredFinding>(stored).subspan(storedlistcount);
  const auto storedtext = [&](std::size_t k) { return previous.textof(storedentries[k]); };
  const auto storedkeybefore = [&](const StoredFinding& a, const StoredFinding& b) {
    const auto at = [&](const StoredFinding& f) { return static_cast<std::size_t>(&f - storedentries.data()); };
    return packedbefore(packedkey(a.position, previous.textof(a), at(a)),
                        packedkey(b.position, previous.textof(b), at(b)), storedtext, storedtext);
  };
  if (!std::is_sorted(storedentries.begin(), storedentries.end(), storedkeybefore))
    std::sort(storedentriesat, stored.end(), storedbefore);
  changes.compared = true;
  changes.previousdate = listdatetext(previous.summary);

  // The few findings about the list pair off in key order: a sorted copy,
  // whose marks go back to them.
  std::vector<std::size_t> order(listcount);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return itembefore(items[a], items[b]); });
  std::vector<ReportItem> sortedlist;
  sortedlist.reserve(listcount);
  for (const std::size_t k : order) sortedlist.push_back(items[k]);
  pairoff(sortedlist, std::span<const StoredFinding>(stored).first(storedlistcount), previous, changes);
  for (std::size_t k = 0; k < listcount; ++k) items[order[k]].isnew = sortedlist[k].isnew;
  pairoffpacked(std::span<ReportItem>(items).subspan(listcount), storedentries, previous, changes);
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

SavingChanges startsavechanges(const ChangeCheck& check, const std::vector<ReportItem>& items) {
  SavingChanges saving;
  if (check.keepfile) return saving;
  saving.needed = true;
  const StoredList* kept = check.previous ? &check.stored.lists[*check.previous] : nullptr;
  saving.written = startlastrun(check.path, check.idtext, kept, check.current, items);
  return saving;
}

bool finishsavechanges(SavingChanges& saving) { return !saving.needed || finishlastrun(saving.written); }

void logsavednotice(const ChangeCheck& check, Log& log) {
  if (!check.keepfile && !check.notice.empty()) writelog(log, markinfo, check.notice, "");
}
