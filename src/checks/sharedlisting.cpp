#include "checks/sharedlisting.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/finalwork.h"
#include "common/radixsort.h"
#include "nodelist/parser.h"
#include "platform/mappedmemory.h"

namespace {

constexpr std::size_t textmax = 64;

// The phone and the sysop instance differ in their record file and in
// the message of their findings.
constexpr const char* phonemessage = "Phone also listed in net";
constexpr const char* sysopmessage = "Sysop also listed in net";

// An entry names at most this many other places; the rest are counted in
// one more finding ("Phone also listed in N more nets."), so that a phone
// shared by thousands gives findings that grow with the list, not its
// square.
constexpr std::size_t placesnamed = 10;

// The record holds a zero-ended text: it stops at a stray NUL and after
// 64 characters.
std::string_view recordedtext(std::string_view field) {
  field = field.substr(0, field.find('\0'));
  return field.substr(0, textmax);
}

void recordlisting(std::string_view field, const NodelistEntry& entry, RecordStore& records) {
  const std::string_view text = recordedtext(field);
  if (text.empty()) return;
  appendentryrecord(records, entry.position, entry.linenumber, text);
}

// Hosts and hubs of one zone are nets of their own; region- and zone-level
// entries share their texts with the nets below them. Two records of one
// text are shared across nets when their zones differ, or when both are in
// nets of one zone and the nets differ.
bool innet(const EntryPosition& p) { return p.level == Level::host || p.level == Level::hub; }

std::string alsolisted(const char* message, const EntryPosition& other) {
  // "%s %i:%i (/%i)" without printf: a finding per pair of a shared text.
  std::string text = message;
  const auto number = [&](std::int32_t value) {
    const std::size_t at = text.size();
    text.resize(at + 11);  // an int32 with its sign
    const char* const end = std::to_chars(text.data() + at, text.data() + text.size(), value).ptr;
    text.resize(static_cast<std::size_t>(end - text.data()));
  };
  text += ' ';
  number(other.zone);
  text += ':';
  number(other.net);
  text += " (/";
  number(other.node);
  text += ')';
  return text;
}

// The records of one text, in nodelist order, arranged so that the records
// shared across nets with any one of them are reached without passing over
// those that are not: a group of thousands in one net costs no pairs.
struct Member {
  std::int32_t zone;
  std::int32_t net;
  bool innet;
};
struct Group {
  std::vector<Member> members;
  // Per member: its run of neighbouring members of the same zone, [first, end).
  std::vector<std::size_t> zonefirst, zoneend;
  // The members in nets, by zone and then in order; per member in a net,
  // its place there; per place, its run of places of the same zone and
  // net and the places of its zone.
  std::vector<std::size_t> nets, place;
  std::vector<std::size_t> netfirst, netend, zoneplacefirst, zoneplaceend;
  // Per member: the members shared across nets with it, all of them.
  std::vector<std::size_t> shared;
};

// Runs of equal neighbours in items [0, n): first[k] and end[k] bound the
// run that holds k.
template <typename Same>
void runs(std::size_t n, Same same, std::vector<std::size_t>& first, std::vector<std::size_t>& end) {
  first.resize(n);
  end.resize(n);
  for (std::size_t k = 0; k < n; ++k) first[k] = k > 0 && same(k - 1, k) ? first[k - 1] : k;
  for (std::size_t k = n; k-- > 0;) end[k] = k + 1 < n && same(k, k + 1) ? end[k + 1] : k + 1;
}

void arrange(Group& g) {
  const std::vector<Member>& m = g.members;
  const std::size_t count = m.size();
  runs(
      count, [&](std::size_t a, std::size_t b) { return m[a].zone == m[b].zone; }, g.zonefirst, g.zoneend);
  g.nets.clear();
  for (std::size_t k = 0; k < count; ++k)
    if (m[k].innet) g.nets.push_back(k);
  std::stable_sort(g.nets.begin(), g.nets.end(), [&](std::size_t a, std::size_t b) { return m[a].zone < m[b].zone; });
  g.place.resize(count);
  for (std::size_t q = 0; q < g.nets.size(); ++q) g.place[g.nets[q]] = q;
  const auto samezone = [&](std::size_t a, std::size_t b) { return m[g.nets[a]].zone == m[g.nets[b]].zone; };
  runs(g.nets.size(), samezone, g.zoneplacefirst, g.zoneplaceend);
  runs(
      g.nets.size(),
      [&](std::size_t a, std::size_t b) { return samezone(a, b) && m[g.nets[a]].net == m[g.nets[b]].net; }, g.netfirst,
      g.netend);
  // Those of other zones, and for a member in a net those in other nets
  // of its zone: counted by zone and by net of a zone, in sorted order.
  std::vector<std::size_t> order(count);
  for (std::size_t k = 0; k < count; ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (m[a].zone != m[b].zone) return m[a].zone < m[b].zone;
    if (m[a].innet != m[b].innet) return m[a].innet;
    return m[a].innet && m[a].net < m[b].net;
  });
  g.shared.assign(count, 0);
  for (std::size_t zonestart = 0; zonestart < count;) {
    std::size_t zoneend = zonestart;
    while (zoneend < count && m[order[zoneend]].zone == m[order[zonestart]].zone) ++zoneend;
    std::size_t innets = 0;
    while (zonestart + innets < zoneend && m[order[zonestart + innets]].innet) ++innets;
    for (std::size_t netstart = zonestart; netstart < zoneend;) {
      std::size_t netend = netstart + 1;
      const bool nets = m[order[netstart]].innet;
      while (nets && netend < zoneend && m[order[netend]].innet && m[order[netend]].net == m[order[netstart]].net)
        ++netend;
      for (std::size_t k = netstart; k < netend; ++k)
        g.shared[order[k]] = (count - (zoneend - zonestart)) + (nets ? innets - (netend - netstart) : 0);
      netstart = netend;
    }
    zonestart = zoneend;
  }
}

// "Phone also listed in N more nets.": the places an entry does not name.
std::string morelisted(const char* message, std::size_t more) {
  std::string text = message;
  text.resize(text.size() - 3);  // "net"
  return text + std::to_string(more) + " more nets.";
}

// For every member in order, one finding per other member shared across
// nets with it, up to placesnamed of them and then one that counts the rest: the members before it first, nearest
// first, then those after it, nearest first. Two ways lead to them, merged by member number: the members of other
// zones, passing over each run of the member's own zone at once, and for a member in a net, the members in other nets
// of its zone, passing over each run of its own net at once. position(k) is member k's position, line(k) its nodelist
// line.
template <typename Position, typename Line>
void reportgroup(const char* message, const Group& g, Position position, Line line, Findings& findings) {
  const std::vector<Member>& m = g.members;
  const std::size_t count = m.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Member& current = m[i];
    const bool inanet = current.innet;
    const std::size_t at = inanet ? g.place[i] : 0;
    const EntryPosition here = position(i);
    const std::int64_t hereline = line(i);
    std::size_t named = 0;
    const auto report = [&](std::size_t j) {
      writeerror(findings, here, hereline, alsolisted(message, position(j)), "");
      ++named;
    };

    // Before: a cursor c stands for the candidate c - 1.
    std::size_t zonec = i;
    std::size_t netc = at;
    const std::size_t netlow = inanet ? g.zoneplacefirst[at] : 0;
    while (named < placesnamed) {
      if (zonec > 0 && m[zonec - 1].zone == current.zone) zonec = g.zonefirst[zonec - 1];
      if (netc > netlow && m[g.nets[netc - 1]].net == current.net) netc = g.netfirst[netc - 1];
      const bool other = zonec > 0;
      const bool net = inanet && netc > netlow;
      if (!other && !net) break;
      if (net && (!other || g.nets[netc - 1] > zonec - 1)) {
        report(g.nets[--netc]);
      } else {
        report(--zonec);
      }
    }
    // After: a cursor c stands for the candidate c.
    zonec = i + 1;
    netc = at + 1;
    const std::size_t nethigh = inanet ? g.zoneplaceend[at] : 0;
    while (named < placesnamed) {
      if (zonec < count && m[zonec].zone == current.zone) zonec = g.zoneend[zonec];
      if (netc < nethigh && m[g.nets[netc]].net == current.net) netc = g.netend[netc];
      const bool other = zonec < count;
      const bool net = inanet && netc < nethigh;
      if (!other && !net) break;
      if (net && (!other || g.nets[netc] < zonec)) {
        report(g.nets[netc++]);
      } else {
        report(zonec++);
      }
    }
    if (g.shared[i] > named) writeerror(findings, here, hereline, morelisted(message, g.shared[i] - named), "");
  }
}

// Where a record is: its part and its text's offset there, which order the
// records as they were recorded.
std::uint64_t placeof(std::uint32_t part, std::uint32_t textat) { return (std::uint64_t{part} << 32) | textat; }

// A record sorted by its text: its place, with the first sixteen text
// bytes, zero-filled, as two big-endian numbers (see findshared).
struct Key {
  // Made in place by the threads: not set before.
  Key() {}
  Key(std::uint64_t h, std::uint64_t n, std::uint32_t p, std::uint32_t t) : head(h), next(n), part(p), textat(t) {}
  std::uint64_t head;  // bytes 0 to 7
  std::uint64_t next;  // bytes 8 to 15
  std::uint32_t part;
  std::uint32_t textat;
};

constexpr std::size_t headsize = 16;

// A text holds no NUL: one shorter than the head ends in a zero byte
// there, and two keys of the same head and a zero last byte are of the
// same text.
bool inhead(const Key& k) { return (k.next & 0xFF) == 0; }

std::string_view textof(const RecordStore& records, const Key& k) { return entryrecordtext(records, k.part, k.textat); }

bool sametext(const RecordStore& records, const Key& a, const Key& b) {
  return a.head == b.head && a.next == b.next && (inhead(a) || textof(records, a) == textof(records, b));
}

// Keys of the repeated texts a task of writeshared reports on: few enough
// for the threads to share the groups (about 40,000 keys of 20,000 texts
// at 1,000,000 entries, 10 tasks; the reporting then takes about 1 ms of
// the steps' 30; other sizes not measured).
constexpr std::size_t reportrange = std::size_t{1} << 12;

// Whether two records of the group are shared across nets: two zones, or
// two nets of one zone. Most repeated texts are not (a phone of one net),
// and are passed over without arranging them.
bool anyshared(const Group& g) {
  const Member& one = g.members.front();
  const Member* net = nullptr;
  for (const Member& m : g.members) {
    if (m.zone != one.zone) return true;
    if (!m.innet) continue;
    if (net != nullptr && m.net != net->net) return true;
    net = &m;
  }
  return false;
}

// The findings of the repeated texts' keys (sorted; first as keepequal
// gave it): their positions and lines read in a second pass over the
// spans of the store that hold them, and each text's group reported, in
// ranges of groups on the threads into findings of their own that join
// in order.
void writeshared(const char* message, const RecordStore& records, const std::vector<Key>& keys,
                 const std::vector<unsigned char>& first, Findings& findings, std::size_t threads) {
  std::vector<std::uint64_t> places;
  places.reserve(keys.size());
  for (const Key& k : keys) places.push_back(placeof(k.part, k.textat));
  sortkeys(places, std::less<>(), threads);
  struct Entry {
    EntryPosition position;
    std::int64_t line;
  };
  std::vector<Entry> entries(places.size());
  forrecordspans(records, threads, [&](const RecordStart& from, const RecordStart& to) {
    // A record's place lies behind its start.
    std::size_t next = static_cast<std::size_t>(
        std::lower_bound(places.begin(), places.end(), placeof(from.part, from.at)) - places.begin());
    const auto end = static_cast<std::size_t>(std::lower_bound(places.begin(), places.end(), placeof(to.part, to.at)) -
                                              places.begin());
    if (next == end) return;
    EntryRecordReader reader(records, true, from, to);
    EntryRecord record;
    while (next < end && reader.next(record))
      if (placeof(record.part, record.textat) == places[next]) entries[next++] = Entry{record.position, record.line};
  });
  const auto entryof = [&](const Key& k) -> const Entry& {
    return entries[static_cast<std::size_t>(std::lower_bound(places.begin(), places.end(), placeof(k.part, k.textat)) -
                                            places.begin())];
  };

  const auto report = [&](std::size_t from, std::size_t to, Findings& into) {
    Group group;
    for (std::size_t groupstart = from; groupstart < to;) {
      std::size_t groupend = groupstart + 1;
      while (groupend < to && first[groupend] == 0) ++groupend;
      const auto position = [&](std::size_t k) { return entryof(keys[groupstart + k]).position; };
      group.members.clear();
      for (std::size_t k = 0; k < groupend - groupstart; ++k) {
        const EntryPosition p = position(k);
        group.members.push_back(Member{p.zone, p.net, innet(p)});
      }
      if (anyshared(group)) {
        arrange(group);
        const auto line = [&](std::size_t k) { return entryof(keys[groupstart + k]).line; };
        reportgroup(message, group, position, line, into);
      }
      groupstart = groupend;
    }
  };
  const std::vector<std::size_t> bounds = equalranges(first, reportrange);
  if (threads <= 1 || bounds.size() <= 2) {
    report(0, keys.size(), findings);
    return;
  }
  std::vector<Findings> found(bounds.size() - 1);
  forruns(found.size(), threads, [&](std::size_t r) {
    found[r].check = findings.check;
    report(bounds[r], bounds[r + 1], found[r]);
  });
  for (Findings& range : found) appendfindings(findings, std::move(range));
}

void findshared(const char* message, const RecordStore& records, Findings& findings, std::size_t threads) {
  // Sorted are the records' places, with the first sixteen text bytes,
  // zero-filled, as two big-endian numbers: they order the texts as their
  // bytes do and decide nearly every comparison (a phone has rarely more);
  // the rest of a longer text is read in the store, and the place breaks
  // ties, so equal texts stay in nodelist order. A text holds no NUL, so
  // equal heads mean equal first sixteen bytes or equal texts.
  const auto bigendian = [](std::string_view text, std::size_t from) {
    std::uint64_t v = 0;
    for (std::size_t i = from; i < from + 8; ++i)
      v = (v << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0U);
    return v;
  };
  std::vector<Key> keys;
  // Held through the sort, by a thread of its own.
  reservemapped(keys, static_cast<std::size_t>(records.count));
  keys.resize(static_cast<std::size_t>(records.count));
  forrecordspans(records, threads, [&](const RecordStart& from, const RecordStart& to) {
    EntryRecordReader reader(records, true, from, to);
    EntryRecord record;
    for (auto k = static_cast<std::size_t>(from.number); reader.next(record); ++k)
      keys[k] = Key(bigendian(record.text, 0), bigendian(record.text, 8), record.part, record.textat);
  });
  const auto rest = [](std::string_view text) { return text.substr(std::min(headsize, text.size())); };
  const auto keybefore = [&](const Key& a, const Key& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    if (!inhead(a)) {
      const int tail = rest(textof(records, a)).compare(rest(textof(records, b)));
      if (tail != 0) return tail < 0;
    }
    return placeof(a.part, a.textat) < placeof(b.part, b.textat);
  };
  // A total order: the sort on threads gives what one sort gives. On one
  // thread a stable radix sort by the heads gives the same, the keys made
  // in place order, once the runs of equal heads of longer texts are
  // sorted by the rest.
  // On several threads the library's sort stays: the radix sort on one
  // thread made the default run slower (fastest of 15 alternated runs at
  // 1,000,000 entries 0.212 s against 0.200 s).
  if (threads > 1) {
    sortkeys(keys, keybefore, threads);
  } else {
    radixsort(keys, 2, [](const Key& k, std::size_t w) { return w == 0 ? k.head : k.next; });
    for (std::size_t start = 0; start < keys.size();) {
      std::size_t end = start + 1;
      while (end < keys.size() && keys[end].head == keys[start].head && keys[end].next == keys[start].next) ++end;
      if (end - start > 1 && !inhead(keys[start]))
        std::sort(keys.begin() + static_cast<std::ptrdiff_t>(start), keys.begin() + static_cast<std::ptrdiff_t>(end),
                  keybefore);
      start = end;
    }
  }
  // Only the records of texts recorded more than once are looked at again.
  const std::vector<unsigned char> first = keepequal(
      keys, [&](const Key& a, const Key& b) { return sametext(records, a, b); }, threads);
  if (!keys.empty()) writeshared(message, records, keys, first, findings, threads);
}

}  // namespace

void recordphone(const NodelistEntry& entry, const Settings& settings, RecordStore& phones) {
  restartatpart(phones, entry.position);
  if (phoneisplaceholder(entry, settings)) return;
  // A word ("Unpublished") or a field of dashes is no number two nets
  // could share.
  if (std::none_of(entry.phonefield.begin(), entry.phonefield.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return;
  recordlisting(entry.phonefield, entry, phones);
}

void recordsysop(const NodelistEntry& entry, const Settings&, RecordStore& sysops) {
  restartatpart(sysops, entry.position);
  recordlisting(entry.sysopfield, entry, sysops);
}

std::vector<Listing> listingsof(const RecordStore& records) {
  std::vector<Listing> listings;
  listings.reserve(static_cast<std::size_t>(records.count));
  EntryRecordReader reader(records, true);
  EntryRecord record;
  while (reader.next(record)) listings.push_back(Listing{record.text, record.position, record.line});
  return listings;
}

void findsharedsysops(RecordStore& sysops, Findings& findings, std::size_t threads) {
  findshared(sysopmessage, sysops, findings, threads);
}

void findsharedphones(RecordStore& phones, Findings& findings, std::size_t threads) {
  findshared(phonemessage, phones, findings, threads);
}
