#include "checks/duplicateaka.h"

#include <tbb/parallel_sort.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <tuple>
#include <vector>

#include "platform/mappedmemory.h"

namespace {

struct Listed {
  EntryPosition position;
  std::int64_t line;
};

// Equal addresses must end up next to each other whatever their keyword or
// hub, so the address leads and the rest only breaks ties; among equal
// positions the later line comes first, so that the findings name the
// lines that repeat an address.
// A lambda, so that the sort inlines it.
constexpr auto listedbefore = [](const Listed& a, const Listed& b) {
  const EntryPosition& p = a.position;
  const EntryPosition& q = b.position;
  // The lines change places: the later one is the lesser.
  return std::tie(p.zone, p.net, p.node, p.level, p.keyword, p.region, p.host, p.hub, b.line) <
         std::tie(q.zone, q.net, q.node, q.level, q.keyword, q.region, q.host, q.hub, a.line);
};

// A record sorted by its address: zone and net in one word with their
// sign bits flipped so that they order as unsigned, and its number.
struct Key {
  std::uint64_t zonenet;
  std::uint32_t node;
  std::uint32_t number;
};

bool sameaddress(const Key& a, const Key& b) { return a.zonenet == b.zonenet && a.node == b.node; }

// Keeps the keys of repeated addresses alone, in their sorted order.
void keeprepeated(std::vector<Key>& keys) {
  std::size_t kept = 0;
  for (std::size_t start = 0; start < keys.size();) {
    std::size_t end = start + 1;
    while (end < keys.size() && sameaddress(keys[start], keys[end])) ++end;
    if (end - start > 1)
      for (std::size_t k = start; k < end; ++k) keys[kept++] = keys[k];
    start = end;
  }
  keys.resize(kept);
  keys.shrink_to_fit();
}

// The findings of the repeated addresses' keys (sorted): their records
// read again, and each address's in the order of listedbefore; every one
// but the first in the list repeats the address, wherever it stands
// (under another hub, with another keyword), and the finding is its own.
void writeduplicates(const RecordStore& akas, const std::vector<Key>& keys, Findings& findings) {
  std::vector<std::uint32_t> numbers;
  numbers.reserve(keys.size());
  for (const Key& k : keys) numbers.push_back(k.number);
  std::sort(numbers.begin(), numbers.end());
  std::vector<Listed> listed(numbers.size());
  {
    EntryRecordReader reader(akas, false);
    EntryRecord record;
    std::size_t next = 0;
    for (std::uint32_t number = 0; next < numbers.size() && reader.next(record); ++number)
      if (number == numbers[next]) listed[next++] = Listed{record.position, record.line};
  }
  const auto listedof = [&](const Key& k) -> const Listed& {
    return listed[static_cast<std::size_t>(std::lower_bound(numbers.begin(), numbers.end(), k.number) -
                                           numbers.begin())];
  };
  std::vector<Listed> group;
  for (std::size_t start = 0; start < keys.size();) {
    std::size_t end = start + 1;
    while (end < keys.size() && sameaddress(keys[start], keys[end])) ++end;
    group.clear();
    for (std::size_t k = start; k < end; ++k) group.push_back(listedof(keys[k]));
    std::sort(group.begin(), group.end(), listedbefore);
    const auto first =
        std::min_element(group.begin(), group.end(), [](const Listed& a, const Listed& b) { return a.line < b.line; });
    for (auto listing = group.begin(); listing != group.end(); ++listing)
      if (listing != first) writeerror(findings, listing->position, listing->line, "Duplicate AKA.", "");
    start = end;
  }
}

}  // namespace

void recordaka(const NodelistEntry& entry, const Settings&, RecordStore& akas) {
  // A point's number counts under the node before it, which the position
  // does not hold: points of different nodes would look alike.
  if (entry.position.keyword == Keyword::point) return;
  restartatpart(akas, entry.position);
  appendentryrecord(akas, entry.position, entry.linenumber);
}

void findduplicateakas(RecordStore& akas, Findings& findings, std::size_t threads) {
  // Sorted are small keys of the address, zone and net in one word with
  // their sign bits flipped so that they order as unsigned, and the
  // record's number; the rest of the order is read for equal addresses
  // alone, which are rare, in a second pass over the store. The order is
  // that of listedbefore, and it is total: no two records share a line.
  if (akas.count > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) throw std::bad_alloc();
  const auto flipped = [](std::int32_t v) { return static_cast<std::uint32_t>(v) ^ 0x80000000u; };
  std::vector<Key> keys;
  // Held through the sort, by a thread of its own.
  reservemapped(keys, static_cast<std::size_t>(akas.count));
  {
    EntryRecordReader reader(akas, false);
    EntryRecord record;
    for (std::uint32_t number = 0; reader.next(record); ++number) {
      const EntryPosition& p = record.position;
      keys.push_back(Key{(std::uint64_t{flipped(p.zone)} << 32) | flipped(p.net), flipped(p.node), number});
    }
  }
  const auto keybefore = [](const Key& a, const Key& b) {
    if (a.zonenet != b.zonenet) return a.zonenet < b.zonenet;
    if (a.node != b.node) return a.node < b.node;
    return a.number < b.number;
  };
  // A total order: the sort on threads gives what one sort gives.
  if (threads > 1)
    tbb::parallel_sort(keys.begin(), keys.end(), keybefore);
  else
    std::sort(keys.begin(), keys.end(), keybefore);
  keeprepeated(keys);
  if (!keys.empty()) writeduplicates(akas, keys, findings);
}
