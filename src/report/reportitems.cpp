#include "report/reportitems.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <iterator>
#include <utility>

#include "config/accepted.h"
#include "output/fatal.h"
#include "report/parallel.h"

static_assert(sizeof(ReportItem) == 88);

namespace {

// How many items are read between two looks at whether the run was
// interrupted.
constexpr std::size_t interruptinterval = 4096;

bool inrange(const ReportItem& item, const Settings& s) { return positioninrange(item.position, s); }

// take(item) for every finding, in the order written.
template <typename Take>
void readitems(const Findings& findings, Take take) {
  for (std::size_t i = 0; i < findings.records.size(); ++i) {
    if (i % interruptinterval == 0) stopifinterrupted();
    take(reportitemof(findings, findings.records[i]));
  }
}

bool islistfinding(const ReportItem& item) { return item.position.keyword == Keyword::none; }

}  // namespace

// No entry has the keyword none, and no range leaves the list out.

namespace {

// items without its first count, the rest moved down by count in pieces
// on the jobs' threads. Each piece of at least count items moves its own
// but its first count down within itself, and takes into its last count
// places the first count of the piece after it, kept aside beforehand.
void dropfront(std::vector<ReportItem>& items, std::size_t count) {
  constexpr std::size_t leastpiece = std::size_t{1} << 14;
  const std::size_t rest = items.size() - count;
  const std::size_t pieces = std::max<std::size_t>(1, rest / std::max(leastpiece, count));
  const auto start = [&](std::size_t p) { return count + p * rest / pieces; };
  std::vector<ReportItem> aside(pieces * count);
  forpieces(true, pieces, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t p = begin; p < end; ++p)
      std::move(items.begin() + static_cast<std::ptrdiff_t>(start(p)),
                items.begin() + static_cast<std::ptrdiff_t>(start(p) + count),
                aside.begin() + static_cast<std::ptrdiff_t>(p * count));
  });
  forpieces(true, pieces, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t p = begin; p < end; ++p) {
      const auto at = [&](std::size_t k) { return items.begin() + static_cast<std::ptrdiff_t>(k); };
      const auto kept = [&](std::size_t q) { return aside.begin() + static_cast<std::ptrdiff_t>(q * count); };
      if (p == 0) std::move(kept(0), kept(0) + static_cast<std::ptrdiff_t>(count), at(0));
      std::move(at(start(p) + count), at(start(p + 1)), at(start(p)));
      if (p + 1 < pieces)
        std::move(kept(p + 1), kept(p + 1) + static_cast<std::ptrdiff_t>(count), at(start(p + 1) - count));
    }
  });
  items.resize(rest);
}

}  // namespace

std::vector<ReportItem> takelistfindings(std::vector<ReportItem>& items, bool threaded) {
  std::vector<ReportItem> list;
  // The comparison puts them first: then the rest moves down on the jobs'
  // threads.
  const auto front =
      static_cast<std::size_t>(std::find_if_not(items.begin(), items.end(), islistfinding) - items.begin());
  std::atomic<bool> elsewhere = !threaded || front == 0 || items.size() - front < front;
  if (!elsewhere) {
    forpieces(true, items.size() - front, interruptinterval, [&](std::size_t begin, std::size_t end) {
      const auto first = items.begin() + static_cast<std::ptrdiff_t>(front);
      if (std::any_of(first + static_cast<std::ptrdiff_t>(begin), first + static_cast<std::ptrdiff_t>(end),
                      islistfinding))
        elsewhere = true;
    });
  }
  if (!elsewhere) {
    std::move(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(front), std::back_inserter(list));
    dropfront(items, front);
    return list;
  }
  for (ReportItem& item : items)
    if (islistfinding(item)) list.push_back(std::move(item));
  std::erase_if(items, islistfinding);
  return list;
}

namespace {

// The order of reportitembefore packed for quick comparison: the numbers
// two to a word, their sign bits flipped so that they order as unsigned,
// and the first eight bytes of the text, big-endian and padded with zeros
// (a padded byte is less than or equal to any byte, so the heads order as
// the texts wherever they differ); the item's place last, for a stable
// order.
struct SortKey {
  std::uint64_t zoneregion, hosthub, netnode, head;
  std::size_t index;
};

std::uint64_t pair(std::int32_t high, std::int32_t low) {
  constexpr std::uint32_t sign = 0x80000000u;
  return (std::uint64_t{static_cast<std::uint32_t>(high) ^ sign} << 32) | (static_cast<std::uint32_t>(low) ^ sign);
}

SortKey sortkey(const ReportItem& item, std::size_t index) {
  const EntryPosition& p = item.position;
  const std::string_view text = reporttext(item);
  std::array<unsigned char, 8> bytes{};
  if (!text.empty()) std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size()));
  std::uint64_t head = 0;
  for (const unsigned char byte : bytes) head = (head << 8) | byte;
  return SortKey{pair(p.zone, p.region), pair(p.host, p.hub), pair(p.net, p.node), head, index};
}

// As std::stable_sort by reportitembefore: the keys are sorted, and the
// items moved once into a new vector in their order.
void sortitems(std::vector<ReportItem>& items) {
  std::vector<SortKey> keys;
  keys.reserve(items.size());
  for (std::size_t k = 0; k < items.size(); ++k) keys.push_back(sortkey(items[k], k));
  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.zoneregion != b.zoneregion) return a.zoneregion < b.zoneregion;
    if (a.hosthub != b.hosthub) return a.hosthub < b.hosthub;
    if (a.netnode != b.netnode) return a.netnode < b.netnode;
    if (a.head != b.head) return a.head < b.head;
    const int text = reporttext(items[a.index]).compare(reporttext(items[b.index]));
    return text != 0 ? text < 0 : a.index < b.index;
  });
  std::vector<ReportItem> sorted;
  sorted.reserve(items.size());
  for (const SortKey& key : keys) sorted.push_back(std::move(items[key.index]));
  items = std::move(sorted);
}

}  // namespace

void keepinrange(std::vector<ReportItem>& items, const Settings& settings, bool threaded) {
  // No range keeps every item.
  if (settings.resultzone != -1) std::erase_if(items, [&](const ReportItem& item) { return !inrange(item, settings); });
  stopifinterrupted();
  // Findings compared with the previous list come sorted already: looked
  // at in pieces on the jobs' threads, each pair of neighbours once.
  std::atomic<bool> unsorted = false;
  forpieces(threaded, items.size(), interruptinterval, [&](std::size_t begin, std::size_t end) {
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = items.begin() + static_cast<std::ptrdiff_t>(std::min(end + 1, items.size()));
    if (!std::is_sorted(first, last, reportitembefore)) unsorted = true;
  });
  if (unsorted) sortitems(items);
  stopifinterrupted();
}

std::string_view reporttext(const ReportItem& item) { return item.text; }

ReportItem reportitemof(const Findings& findings, const Finding& finding) {
  ReportItem item;
  item.position = positionof(findings, finding);
  const RecordText record = recordtext(findings, finding);
  std::string_view text = record.text;
  item.carriagereturn = !text.empty() && text.back() == '\r';
  if (item.carriagereturn) text.remove_suffix(1);
  // Both outlive the items: the texts are the findings', the names literals.
  item.text = ItemText::viewing(text);
  item.messagesize = static_cast<std::uint32_t>(std::min(record.messagesize, text.size()));
  item.line = record.line;
  item.check = ItemText::viewing(record.check);
  return item;
}

bool reportitembefore(const ReportItem& a, const ReportItem& b) {
  // Field by field: a tuple compared for inequality and then for order
  // compares the equal ones twice.
  const EntryPosition& p = a.position;
  const EntryPosition& q = b.position;
  if (p.zone != q.zone) return p.zone < q.zone;
  if (p.region != q.region) return p.region < q.region;
  if (p.host != q.host) return p.host < q.host;
  if (p.hub != q.hub) return p.hub < q.hub;
  if (p.net != q.net) return p.net < q.net;
  if (p.node != q.node) return p.node < q.node;
  // std::string_view orders its characters as unsigned bytes.
  return reporttext(a) < reporttext(b);
}

std::vector<ReportItem> readreportitems(const Findings& findings, bool threaded) {
  std::vector<ReportItem> items;
  reserveprefaulted(threaded, items, findings.records.size());
  items.resize(findings.records.size());
  forpieces(threaded, items.size(), interruptinterval, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if (i % interruptinterval == 0) stopifinterrupted();
      items[i] = reportitemof(findings, findings.records[i]);
    }
  });
  return items;
}

std::vector<ReportItem> takeaccepted(std::vector<ReportItem>& items, const AcceptedList& accepted) {
  std::vector<ReportItem> taken;
  if (accepted.lines.empty()) return taken;
  for (ReportItem& item : items) {
    item.accepted = acceptedby(accepted, item.position, item.text);
    if (item.accepted) taken.push_back(std::move(item));
  }
  std::erase_if(items, [](const ReportItem& item) { return item.accepted; });
  return taken;
}

std::int64_t countaccepted(const Settings& settings, const Findings& findings) {
  if (settings.accepted.lines.empty()) return 0;
  std::int64_t accepted = 0;
  readitems(findings, [&](const ReportItem& item) {
    if (acceptedby(settings.accepted, item.position, item.text)) ++accepted;
  });
  return accepted;
}

ArrangedItems arrangeitems(const Settings& settings, std::vector<ReportItem> items, ReportAccepted accepted,
                           bool threaded) {
  // Listed in their places, which the sort below gives them.
  if (accepted.listed) std::move(accepted.items.begin(), accepted.items.end(), std::back_inserter(items));
  ArrangedItems arranged;
  arranged.list = takelistfindings(items, threaded);
  keepinrange(items, settings, threaded);
  arranged.entries = std::move(items);
  return arranged;
}

bool reportkeepsorder(const Settings& settings, const std::vector<ReportItem>& items, const ReportAccepted& accepted,
                      bool threaded) {
  if (settings.resultzone != -1 || (accepted.listed && !accepted.items.empty())) return false;
  const auto entries = std::find_if_not(items.begin(), items.end(), islistfinding);
  const auto front = static_cast<std::size_t>(entries - items.begin());
  std::atomic<bool> kept = true;
  forpieces(threaded, items.size() - front, interruptinterval, [&](std::size_t begin, std::size_t end) {
    const auto first = entries + static_cast<std::ptrdiff_t>(begin);
    const auto last = entries + static_cast<std::ptrdiff_t>(std::min(end + 1, items.size() - front));
    if (std::any_of(first, entries + static_cast<std::ptrdiff_t>(end), islistfinding) ||
        !std::is_sorted(first, last, reportitembefore))
      kept = false;
  });
  return kept;
}
