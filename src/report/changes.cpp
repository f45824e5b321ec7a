#include "report/changes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <limits>
#include <new>
#include <numeric>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "report/parallel.h"

namespace {

bool alldigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The findings whose numbers change from list to list, and the text each
// is compared by whatever its numbers ("0" for them, so that they sort
// among other texts as the report sorts them).
constexpr std::string_view weekshold = " Weeks hold";
constexpr std::string_view weeksdown = " Weeks down";
struct CountedListFinding {
  std::string_view prefix;  // the rest starts with its number
  std::string_view identity;
  bool lineform;  // or "line N." for a count of one
};
constexpr CountedListFinding countedlistfindings[] = {
    {"Not ended by CR LF: ", "Not ended by CR LF: 0", true},
    {"Trailing blanks: ", "Trailing blanks: 0", true},
    {"Text after the Ctrl-Z: ", "Text after the Ctrl-Z: 0", false},
    {"The list has ", "The list has 0 entries, 0 fewer", false},
};

// What two findings are compared by.
struct Key {
  bool entry;  // false for a finding about the list
  std::int32_t zone, region, host, hub, net, node;
  std::string_view text;  // identityof
};

Key keyof(const EntryPosition& p, std::string_view text) {
  return Key{p.keyword != Keyword::none, p.zone, p.region, p.host, p.hub, p.net, p.node, identityof(p, text)};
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

// index below 2^32: every finding has a text, and their texts are below 4
// GiB. The head is that of the text compared by, identityof.
PackedKey packedkey(const EntryPosition& p, std::string_view text, std::size_t index) {
  return PackedKey{pair(p.zone, p.region), pair(p.host, p.hub), pair(p.net, p.node),
                   (headof(identityof(p, text)) << 32) | static_cast<std::uint32_t>(index)};
}

// a against b (below 0, 0, above), the texts compared by (identityof) of a
// and b looked up only when all else is equal.
template <typename TextA, typename TextB>
int packedcompare(const PackedKey& a, const PackedKey& b, TextA texta, TextB textb) {
  if (a.zoneregion != b.zoneregion) return a.zoneregion < b.zoneregion ? -1 : 1;
  if (a.hosthub != b.hosthub) return a.hosthub < b.hosthub ? -1 : 1;
  if (a.netnode != b.netnode) return a.netnode < b.netnode ? -1 : 1;
  if (a.head() != b.head()) return a.head() < b.head() ? -1 : 1;
  return texta(a.index()).compare(textb(b.index()));
}
template <typename TextA, typename TextB>
bool packedbefore(const PackedKey& a, const PackedKey& b, TextA texta, TextB textb) {
  return packedcompare(a, b, texta, textb) < 0;
}

ReportItem fixeditem(const StoredFinding& gone, const StoredList& previous) {
  ReportItem item;
  item.position = gone.position;
  item.since = gone.since;
  // The stored list outlives the comparison's items.
  item.text = ItemText::viewing(previous.textof(gone));
  return item;
}

// Where the pieces of the items begin, in the pieces that keys and marks
// are made of on the jobs' threads: each about a quarter of a millisecond
// of key making.
constexpr std::size_t itempiece = std::size_t{1} << 14;

constexpr int fetchahead = 8;

void fetchitem(const ReportItem& item) {
  const char* const at = reinterpret_cast<const char*>(&item);
  __builtin_prefetch(at);
  __builtin_prefetch(at + sizeof(ReportItem) - 1);
}

// Every breakpointspacing-th place is a breakpoint (about 1.6 KiB of items
// a copy).
constexpr std::size_t breakpointspacing = 64;
bool isbreakpoint(std::size_t k) { return k % breakpointspacing == 0; }

// The first half of permute on the jobs' threads: every cycle through a
// breakpoint cut at its breakpoints into pieces that share no place, each
// moved by one thread; the item at each breakpoint is copied first, so
// the piece before it takes it from the copy. Cycles through no breakpoint
// are left for the rest of permute.
void permutethroughbreakpoints(std::vector<ReportItem>& items, std::vector<std::size_t>& from) {
  std::vector<ReportItem> held((from.size() + breakpointspacing - 1) / breakpointspacing);
  const std::size_t grain = 256;
  forpieces(true, held.size(), grain, [&](std::size_t begin, std::size_t end) {
    for (std::size_t b = begin; b < end; ++b) held[b] = items[b * breakpointspacing];
  });
  forpieces(true, held.size(), grain, [&](std::size_t begin, std::size_t end) {
    for (std::size_t b = begin; b < end; ++b) {
      std::size_t at = b * breakpointspacing;
      if (from[at] == at) continue;
      // Ahead no further than the piece's end: beyond it another thread
      // works.
      std::size_t look = from[at];
      for (int step = 0; step < fetchahead && !isbreakpoint(look); ++step, look = from[look]) fetchitem(items[look]);
      while (true) {
        const std::size_t next = from[at];
        from[at] = at;
        if (isbreakpoint(next)) {
          items[at] = held[next / breakpointspacing];
          break;
        }
        if (!isbreakpoint(look)) {
          fetchitem(items[look]);
          look = from[look];
        }
        items[at] = std::move(items[next]);
        at = next;
      }
    }
  });
}

// Puts what was at from[k] at k, for every k; from is used up on the way.
// Each item moves once. The items far outgrow the caches, and each step of
// a cycle waits for the item it moves: the items a few steps on are
// fetched ahead, found through from, which is untouched beyond the step.
// When threaded the cycles through a breakpoint go on the jobs' threads.
void permute(std::vector<ReportItem>& items, std::vector<std::size_t>& from, bool threaded) {
  if (threaded) permutethroughbreakpoints(items, from);
  const auto fetch = [&](std::size_t i) { fetchitem(items[i]); };
  for (std::size_t k = 0; k < from.size(); ++k) {
    if (from[k] == k) continue;
    ReportItem held = std::move(items[k]);
    std::size_t at = k;
    std::size_t look = from[k];
    for (int step = 0; step < fetchahead && look != k; ++step, look = from[look]) fetch(look);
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
// list's are new (first seen today) and the rest of the previous list's are
// fixed. A finding paired off keeps the first-seen date of its pair.
void pairoff(std::span<ReportItem> current, std::span<const StoredFinding> stored, const StoredList& previous,
             std::int32_t today, ReportChanges& changes) {
  const auto keyofstored = [&](const StoredFinding& f) { return keyof(f.position, previous.textof(f)); };
  std::size_t i = 0, j = 0;
  while (i < current.size() || j < stored.size()) {
    const bool itemfirst =
        j == stored.size() || (i < current.size() && keybefore(keyof(current[i]), keyofstored(stored[j])));
    if (itemfirst) {
      current[i].since = today;
      current[i++].isnew = true;
      ++changes.added;
    } else if (i == current.size() || keybefore(keyofstored(stored[j]), keyof(current[i]))) {
      changes.fixed.push_back(fixeditem(stored[j++], previous));
    } else {
      current[i++].since = stored[j++].since;
    }
  }
}

// The same for the entries' findings, by their packed keys, made as they
// are compared: kept for every finding they would cost more than the whole
// comparison holds otherwise.
void pairoffpacked(std::span<ReportItem> current, std::span<const StoredFinding> stored, const StoredList& previous,
                   std::int32_t today, ReportChanges& changes) {
  const auto currenttext = [&](std::size_t k) { return identityof(current[k].position, current[k].text); };
  const auto storedtext = [&](std::size_t k) { return identityof(stored[k].position, previous.textof(stored[k])); };
  const auto currentkey = [&](std::size_t k) { return packedkey(current[k].position, current[k].text, k); };
  const auto storedkey = [&](std::size_t k) { return packedkey(stored[k].position, storedtext(k), k); };
  std::size_t i = 0, j = 0;
  while (i < current.size() || j < stored.size()) {
    if (j == stored.size() ||
        (i < current.size() && packedbefore(currentkey(i), storedkey(j), currenttext, storedtext))) {
      current[i].since = today;
      current[i++].isnew = true;
      ++changes.added;
    } else if (i == current.size() || packedbefore(storedkey(j), currentkey(i), storedtext, currenttext)) {
      changes.fixed.push_back(fixeditem(stored[j++], previous));
    } else {
      current[i++].since = stored[j++].since;
    }
  }
}

// The first of [0, size) for which before is false; before is true up to
// some place and false from there on.
template <typename Before>
std::size_t firstnotbefore(std::size_t size, const Before& before) {
  std::size_t low = 0;
  std::size_t high = size;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (before(middle))
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

// pairoffpacked on the jobs' threads: both lists cut before the same keys
// (each cut before the first finding of its key in both), so that equal
// findings stay in one piece; each piece pairs off on its own, and the
// fixed ones are joined in order, which is the order one pass gives.
void pairoffinpieces(std::span<ReportItem> current, std::span<const StoredFinding> stored, const StoredList& previous,
                     std::int32_t today, bool threaded, ReportChanges& changes) {
  const std::size_t pieces = threaded ? current.size() / itempiece : 0;
  if (pieces < 2) {
    pairoffpacked(current, stored, previous, today, changes);
    return;
  }
  const auto currenttext = [&](std::size_t k) { return identityof(current[k].position, current[k].text); };
  const auto storedtext = [&](std::size_t k) { return identityof(stored[k].position, previous.textof(stored[k])); };
  const auto currentkey = [&](std::size_t k) { return packedkey(current[k].position, current[k].text, k); };
  const auto storedkey = [&](std::size_t k) { return packedkey(stored[k].position, storedtext(k), k); };
  std::vector<std::size_t> currentat(pieces + 1, current.size());
  std::vector<std::size_t> storedat(pieces + 1, stored.size());
  currentat[0] = storedat[0] = 0;
  for (std::size_t p = 1; p < pieces; ++p) {
    const PackedKey cut = currentkey(p * current.size() / pieces);
    currentat[p] = firstnotbefore(
        current.size(), [&](std::size_t k) { return packedbefore(currentkey(k), cut, currenttext, currenttext); });
    storedat[p] = firstnotbefore(
        stored.size(), [&](std::size_t k) { return packedbefore(storedkey(k), cut, storedtext, currenttext); });
  }
  std::vector<ReportChanges> parts(pieces);
  forpieces(true, pieces, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t p = begin; p < end; ++p)
      pairoffpacked(current.subspan(currentat[p], currentat[p + 1] - currentat[p]),
                    stored.subspan(storedat[p], storedat[p + 1] - storedat[p]), previous, today, parts[p]);
  });
  for (ReportChanges& part : parts) {
    changes.added += part.added;
    std::move(part.fixed.begin(), part.fixed.end(), std::back_inserter(changes.fixed));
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

std::int32_t daysof(const ListHistory& h) { return daycount(h.day, h.month, h.year); }

// The series' history with this list in it (in place of one of its date),
// as the new file keeps it.
std::vector<ListHistory> historywith(const ChangeCheck& check, const std::vector<ReportItem>& items, std::int64_t added,
                                     std::int64_t fixed, bool threaded = false) {
  std::vector<ListHistory> history = check.stored.history;
  if (check.keepfile) return history;
  const std::int32_t days = daysof(check.current);
  while (!history.empty() && daysof(history.back()) >= days) history.pop_back();
  history.push_back(historyof(check.current, items, added, fixed, threaded));
  if (history.size() > lasthistorymax)
    history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(history.size() - lasthistorymax));
  return history;
}

}  // namespace

std::string_view identityof(const EntryPosition& p, std::string_view text) {
  if (p.keyword != Keyword::none) {
    // Looked at for every finding, as often as it is compared: most start
    // with no digit.
    if (text.empty() || text.front() < '0' || text.front() > '9') return text;
    for (const std::string_view weeks : {weekshold, weeksdown}) {
      if (text.ends_with(weeks) && alldigits(text.substr(0, text.size() - weeks.size())))
        return weeks == weekshold ? "0 Weeks hold" : "0 Weeks down";
    }
    return text;
  }
  for (const CountedListFinding& counted : countedlistfindings) {
    if (!text.starts_with(counted.prefix)) continue;
    const std::string_view rest = text.substr(counted.prefix.size());
    if ((!rest.empty() && rest.front() >= '0' && rest.front() <= '9') ||
        (counted.lineform && rest.starts_with("line ")))
      return counted.identity;
  }
  return text;
}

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

ChangeData readchangedata(const NodelistDate& date, const AtPath& path, bool givebackcache) {
  ChangeData data;
  data.state =
      readlastrun(path, previouslist(date.idtext.substr(0, lastrunidmax), daysof(date)), data.stored, givebackcache);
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
  // An empty input (a failed unpacking, a cut transfer) is told, whatever
  // was stored before.
  if (digest.entries == 0) listfinding(findings, "The list has no entries.");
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
    case LastRunState::damaged:
      check.notice = "Comparison data damaged. Comparison data re-created.";
      check.backup = true;
      return check;
    case LastRunState::read: break;
  }
  if (check.stored.idtext != check.idtext) {
    check.notice = "ID mismatch. Comparison data re-created.";
    check.backup = true;
    check.stored = LastRun{};
    return check;
  }
  check.previous = previousof(check.stored);
  if (!check.stored.lists.empty()) {
    const ListSummary& latest = check.stored.lists.back().summary;
    if (days < daysof(latest)) {
      check.keepfile = true;
      writelog(log, markinfo, "Older list than the one checked before. Comparison data kept.", "");
    } else if (days == daysof(latest) && !sameentries(latest, check.current)) {
      listfinding(findings, "Same date as the list checked before, but different entries.");
    }
  }
  if (check.previous) checkshrink(settings, check.stored.lists[*check.previous].summary, check.current, findings);
  return check;
}

namespace {

// The places of the findings about the list, in their order, and the
// packed keys of the entries', in theirs: piece by piece when threaded.
void packkeys(const std::vector<ReportItem>& items, bool threaded, std::vector<std::size_t>& from,
              std::vector<PackedKey>& keys) {
  const std::size_t pieces = (items.size() + itempiece - 1) / itempiece;
  std::vector<std::size_t> listsbefore(pieces + 1);  // findings about the list before each piece
  forpieces(threaded, pieces, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t p = begin; p < end; ++p) {
      const auto first = items.begin() + static_cast<std::ptrdiff_t>(p * itempiece);
      const auto last = items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), (p + 1) * itempiece));
      listsbefore[p + 1] = static_cast<std::size_t>(std::count_if(first, last, islistitem));
    }
  });
  std::partial_sum(listsbefore.begin(), listsbefore.end(), listsbefore.begin());
  // Room for every item's place, which sortforpairing gives them after the
  // sort: taken on the jobs' threads.
  reserveprefaulted(threaded, from, items.size());
  from.resize(listsbefore.back());
  reserveprefaulted(threaded, keys, items.size() - from.size());
  keys.resize(items.size() - from.size());
  forpieces(threaded, pieces, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t p = begin; p < end; ++p) {
      std::size_t list = listsbefore[p];
      std::size_t key = p * itempiece - list;
      for (std::size_t k = p * itempiece; k < std::min(items.size(), (p + 1) * itempiece); ++k) {
        if (islistitem(items[k]))
          from[list++] = k;
        else
          keys[key++] = packedkey(items[k].position, items[k].text, k);
      }
    }
  });
}

// The findings about the list keep the order they were made in, as the
// report lists them; the entries' are sorted, by keys that leave the items
// in place until each moves once to where the sort puts it. Findings equal
// by key print the same in the report; the order one sort gives them is
// kept (samesort) for the outputs that show their lines. The marks are
// given after the sort. Returns the number of findings about the list,
// which come first.
std::size_t sortforpairing(std::vector<ReportItem>& items, bool threaded) {
  std::vector<std::size_t> from;  // the items in their new order
  std::vector<PackedKey> keys;    // of the entries' findings
  packkeys(items, threaded, from, keys);
  const auto listcount = from.size();
  // By the texts compared by, then by the texts themselves: the report's
  // order wherever the two agree.
  const auto itemidentity = [&](std::size_t k) { return identityof(items[k].position, items[k].text); };
  samesort(keys.begin(), keys.end(), threaded, [&](const PackedKey& a, const PackedKey& b) {
    const int order = packedcompare(a, b, itemidentity, itemidentity);
    return order != 0 ? order < 0 : items[a.index()].text < items[b.index()].text;
  });
  from.resize(items.size());
  forpieces(threaded, keys.size(), itempiece, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) from[listcount + k] = keys[k].index();
  });
  freeinpieces(threaded, keys);
  permute(items, from, threaded);
  freeinpieces(threaded, from);
  return listcount;
}

// The previous list's findings ordered as the items are: the few about the
// list sorted, first, the entries' only if another writer did not sort
// them. Returns the number of those about the list.
std::size_t sortforpairing(StoredList& previous, bool threaded) {
  const auto keyofstored = [&](const StoredFinding& f) { return keyof(f.position, previous.textof(f)); };
  const auto storedbefore = [&](const StoredFinding& a, const StoredFinding& b) {
    return keybefore(keyofstored(a), keyofstored(b));
  };
  std::vector<StoredFinding>& stored = previous.findings;
  const auto storedlist = [](const StoredFinding& f) { return f.position.keyword == Keyword::none; };
  if (!std::is_partitioned(stored.begin(), stored.end(), storedlist))
    std::stable_partition(stored.begin(), stored.end(), storedlist);
  const auto storedentriesat = std::partition_point(stored.begin(), stored.end(), storedlist);
  std::sort(stored.begin(), storedentriesat, storedbefore);
  const auto storedlistcount = static_cast<std::size_t>(storedentriesat - stored.begin());
  const std::span<const StoredFinding> storedentries = std::span<const StoredFinding>(stored).subspan(storedlistcount);
  const auto storedtext = [&](std::size_t k) {
    return identityof(storedentries[k].position, previous.textof(storedentries[k]));
  };
  const auto storedkeybefore = [&](const StoredFinding& a, const StoredFinding& b) {
    const auto at = [&](const StoredFinding& f) { return static_cast<std::size_t>(&f - storedentries.data()); };
    return packedbefore(packedkey(a.position, previous.textof(a), at(a)),
                        packedkey(b.position, previous.textof(b), at(b)), storedtext, storedtext);
  };
  // Looked at in pieces when threaded: each pair of neighbours once.
  std::atomic<bool> unsorted = false;
  forpieces(threaded, storedentries.size(), itempiece, [&](std::size_t begin, std::size_t end) {
    const auto first = storedentries.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = storedentries.begin() + static_cast<std::ptrdiff_t>(std::min(end + 1, storedentries.size()));
    if (!std::is_sorted(first, last, storedkeybefore)) unsorted = true;
  });
  if (unsorted) std::sort(storedentriesat, stored.end(), storedbefore);
  return storedlistcount;
}

}  // namespace

namespace {

// The findings paired off with the previous list's, sorted for it.
void pairing(ChangeCheck& check, std::vector<ReportItem>& items, StoredList& previous, std::size_t storedlistcount,
             std::size_t listcount, bool threaded, ReportChanges& changes);

}  // namespace

ReportChanges comparechanges(ChangeCheck& check, std::vector<ReportItem>& items, bool threaded,
                             const std::function<void()>& beside) {
  ReportChanges changes;
  // Numbered in 32 bits in their keys.
  if (items.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  StoredList* const compared = check.previous ? &check.stored.lists[*check.previous] : nullptr;
  // Numbered in 32 bits in their keys, as this list's are.
  if (compared != nullptr && compared->findings.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::bad_alloc();
  // The previous list's findings, which come sorted unless another writer
  // wrote them, looked at beside the sort of this list's (1.5 ms at
  // 1,000,000 entries).
  std::size_t listcount = 0;
  std::size_t storedlistcount = 0;
  // Compared, the history's record of this list is made first, its counts
  // of new and fixed findings put in after the pairing: the findings and
  // their nets, which the comparison leaves as they are, give its size, so
  // that beside() can go on beside this list's sort (about 20 ms at
  // 1,000,000 entries).
  if (compared != nullptr) check.history = historywith(check, items, -1, -1, threaded);
  besides(
      threaded && compared != nullptr, [&] { listcount = sortforpairing(items, threaded); },
      [&] {
        if (compared == nullptr) return;
        storedlistcount = sortforpairing(*compared, threaded);
        if (threaded && beside) beside();
      });
  const std::int32_t today = datenumber(check.current);
  if (compared == nullptr) {
    for (ReportItem& item : items) item.since = today;
    check.history = historywith(check, items, -1, -1, threaded);
    return changes;
  }

  StoredList& previous = *compared;
  changes.compared = true;
  changes.previousdate = listdatetext(previous.summary);
  pairing(check, items, previous, storedlistcount, listcount, threaded, changes);
  if (!check.keepfile && !check.history.empty()) {
    check.history.back().added = changes.added;
    check.history.back().fixed = static_cast<std::int64_t>(changes.fixed.size());
  }
  return changes;
}

namespace {

void pairing(ChangeCheck& check, std::vector<ReportItem>& items, StoredList& previous, std::size_t storedlistcount,
             std::size_t listcount, bool threaded, ReportChanges& changes) {
  const std::vector<StoredFinding>& stored = previous.findings;
  const std::span<const StoredFinding> storedentries = std::span<const StoredFinding>(stored).subspan(storedlistcount);
  const std::int32_t today = datenumber(check.current);

  // The few findings about the list pair off in key order: a sorted copy,
  // whose marks go back to them.
  std::vector<std::size_t> order(listcount);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return itembefore(items[a], items[b]); });
  std::vector<ReportItem> sortedlist;
  sortedlist.reserve(listcount);
  for (const std::size_t k : order) sortedlist.push_back(items[k]);
  pairoff(sortedlist, std::span<const StoredFinding>(stored).first(storedlistcount), previous, today, changes);
  for (std::size_t k = 0; k < listcount; ++k) {
    items[order[k]].isnew = sortedlist[k].isnew;
    items[order[k]].since = sortedlist[k].since;
  }
  pairoffinpieces(std::span<ReportItem>(items).subspan(listcount), storedentries, previous, today, threaded, changes);
}

}  // namespace

void acceptfixed(ChangeCheck& check, ReportChanges& changes, const AcceptedList& accepted) {
  takeaccepted(changes.fixed, accepted);
  if (changes.compared && !check.keepfile && !check.history.empty())
    check.history.back().fixed = static_cast<std::int64_t>(changes.fixed.size());
}

bool savechanges(const ChangeCheck& check, const std::vector<ReportItem>& items, Log& log,
                 const LastRunWriter& writer) {
  if (check.keepfile) return true;
  const StoredList* kept = check.previous ? &check.stored.lists[*check.previous] : nullptr;
  // What comparechanges recorded, or without it this list as not compared.
  const std::vector<ListHistory> fallback =
      check.history.empty() ? historywith(check, items, -1, -1) : std::vector<ListHistory>();
  if (!writelastrun(check.path, check.idtext, kept, check.current, items,
                    check.history.empty() ? fallback : check.history, check.backup, writer))
    return false;
  // A file that could not be written is not said to be re-created.
  if (!check.notice.empty()) writelog(log, markinfo, check.notice, "");
  return true;
}

namespace {

SavingChanges savingchanges(const ChangeCheck& check, FindingParts items, bool threaded, LastRunAhead* ahead) {
  SavingChanges saving;
  if (check.keepfile) return saving;
  saving.needed = true;
  const StoredList* kept = check.previous ? &check.stored.lists[*check.previous] : nullptr;
  // What comparechanges recorded, or without it this list as not compared.
  std::vector<ListHistory> fallback;
  if (check.history.empty()) {
    std::vector<ReportItem> all(items.first.begin(), items.first.end());
    all.insert(all.end(), items.second.begin(), items.second.end());
    fallback = historywith(check, all, -1, -1);
  }
  saving.written = startlastrun(check.path, check.idtext, kept, check.current, items,
                                check.history.empty() ? fallback : check.history, check.backup, {}, threaded, ahead);
  return saving;
}

}  // namespace

SavingChanges startsavechanges(const ChangeCheck& check, const std::vector<ReportItem>& items, bool threaded,
                               LastRunAhead* ahead) {
  return savingchanges(check, {items, {}}, threaded, ahead);
}

SavingChanges startsavechanges(const ChangeCheck& check, const ArrangedItems& arranged, bool threaded,
                               LastRunAhead* ahead) {
  return savingchanges(check, {arranged.list, arranged.entries}, threaded, ahead);
}

LastRunAhead writestoredahead(const ChangeCheck& check, bool threaded) {
  if (check.keepfile || !threaded || !check.previous || check.history.empty()) return {};
  return writestoredahead(check.path, check.idtext, check.stored.lists[*check.previous], check.history, check.backup,
                          threaded);
}

bool finishsavechanges(SavingChanges& saving) { return !saving.needed || finishlastrun(saving.written); }

bool syncsavechanges(SavingChanges& saving) { return !saving.needed || synclastrun(saving.written); }

bool placesavechanges(SavingChanges& saving) {
  if (!saving.needed) return true;
  saving.needed = false;
  return placelastrun(saving.written);
}

void dropsavechanges(SavingChanges& saving) {
  if (saving.needed) droplastrun(saving.written);
  saving.needed = false;
}

void logsavednotice(const ChangeCheck& check, Log& log) {
  if (!check.keepfile && !check.notice.empty()) writelog(log, markinfo, check.notice, "");
}
