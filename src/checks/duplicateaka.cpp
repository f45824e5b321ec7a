#include "checks/duplicateaka.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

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

}  // namespace

void recordaka(const NodelistEntry& entry, const Settings&, RecordStore& akas) {
  // A point's number counts under the node before it, which the position
  // does not hold: points of different nodes would look alike.
  if (entry.position.keyword == Keyword::point) return;
  std::array<unsigned char, akarecordsize> record{};
  putposition(record.data(), entry.position);
  putint64(record.data() + positionsize, entry.linenumber);
  appendrecord(akas, record.data(), record.size());
}

void findduplicateakas(RecordStore& akas, Findings& findings) {
  std::vector<Listed> listed;
  listed.reserve(static_cast<std::size_t>(akas.count));
  for (const std::vector<unsigned char>& raw : akas.parts)
    for (std::size_t at = 0; at + akarecordsize <= raw.size(); at += akarecordsize)
      listed.push_back(Listed{getposition(raw.data() + at), getint64(raw.data() + at + positionsize)});
  const std::size_t count = listed.size();
  const auto listedat = [&](std::size_t i) { return listed[i]; };
  // Sorted are small keys of the address, zone and net in one word with
  // their sign bits flipped so that they order as unsigned; the rest of the
  // order is looked up in the records only for equal addresses, which are
  // rare. The order is that of listedbefore, and it is total: no two
  // records share a line.
  struct Key {
    std::uint64_t zonenet;
    std::uint32_t node;
    std::size_t index;
  };
  const auto flipped = [](std::int32_t v) { return static_cast<std::uint32_t>(v) ^ 0x80000000u; };
  std::vector<Key> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const EntryPosition p = listedat(i).position;
    keys.push_back(Key{(std::uint64_t{flipped(p.zone)} << 32) | flipped(p.net), flipped(p.node), i});
  }
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.zonenet != b.zonenet) return a.zonenet < b.zonenet;
    if (a.node != b.node) return a.node < b.node;
    return listedbefore(listedat(a.index), listedat(b.index));
  });

  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    if (keys[i].zonenet == keys[i + 1].zonenet && keys[i].node == keys[i + 1].node) {
      const Listed repeated = listedat(keys[i].index);
      writeerror(findings, repeated.position, repeated.line, "Duplicate AKA.", "");
    }
  }
}
