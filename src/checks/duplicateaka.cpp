#include "checks/duplicateaka.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <tuple>
#include <vector>

#include "checks/finalwork.h"
#include "common/radixsort.h"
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
  // Made in place by the threads: not set before.
  Key() {}
  Key(std::uint64_t z, std::uint32_t n, std::uint32_t r) : zonenet(z), node(n), number(r) {}
  std::uint64_t zonenet;
  std::uint32_t node;
  std::uint32_t number;
};

bool sameaddress(const Key& a, const Key& b) { return a.zonenet == b.zonenet && a.node == b.node; }

// The findings of the repeated addresses' keys (sorted): their records
// read again, in the spans of the store that hold them, and each
// address's in the order of listedbefore; every one but the first in the
// list repeats the address, wherever it stands (under another hub, with
// another keyword), and the finding is its own.
void writeduplicates(const RecordStore& akas, const std::vector<Key>& keys, Findings& findings, std::size_t threads) {
  std::vector<std::uint32_t> numbers;
  numbers.reserve(keys.size());
  for (const Key& k : keys) numbers.push_back(k.number);
  sortkeys(numbers, std::less<>(), threads);
  std::vector<Listed> listed(numbers.size());
  forrecordspans(akas, threads, [&](const RecordStart& from, const RecordStart& to) {
    // Numbered below 2^32 (findduplicateakas), the end too.
    const auto at = [&](std::int64_t number) {
      return static_cast<std::size_t>(
          std::lower_bound(numbers.begin(), numbers.end(), static_cast<std::uint32_t>(number)) - numbers.begin());
    };
    std::size_t next = at(from.number);
    const std::size_t end = at(to.number);
    if (next == end) return;
    EntryRecordReader reader(akas, false, from, to);
    EntryRecord record;
    for (auto number = static_cast<std::uint64_t>(from.number); next < end && reader.next(record); ++number)
      if (number == numbers[next]) listed[next++] = Listed{record.position, record.line};
  });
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
  keys.resize(static_cast<std::size_t>(akas.count));
  forrecordspans(akas, threads, [&](const RecordStart& from, const RecordStart& to) {
    EntryRecordReader reader(akas, false, from, to);
    EntryRecord record;
    for (auto number = static_cast<std::uint32_t>(from.number); reader.next(record); ++number) {
      const EntryPosition& p = record.position;
      keys[number] = Key((std::uint64_t{flipped(p.zone)} << 32) | flipped(p.net), flipped(p.node), number);
    }
  });
  const auto keybefore = [](const Key& a, const Key& b) {
    if (a.zonenet != b.zonenet) return a.zonenet < b.zonenet;
    if (a.node != b.node) return a.node < b.node;
    return a.number < b.number;
  };
  // A total order: the sort on threads gives what one sort gives. On one
  // thread a stable radix sort by the address gives the same, the keys
  // made in the order of their numbers.
  // On several threads the library's sort stays: the radix sort on one
  // thread made the default run slower (fastest of 15 alternated runs at
  // 1,000,000 entries 0.212 s against 0.200 s).
  if (threads > 1)
    sortkeys(keys, keybefore, threads);
  else
    radixsort(keys, 2, [](const Key& k, std::size_t w) { return w == 0 ? k.zonenet : std::uint64_t{k.node}; });
  // Only the keys of repeated addresses are looked at again.
  keepequal(keys, sameaddress, threads);
  if (!keys.empty()) writeduplicates(akas, keys, findings, threads);
}
