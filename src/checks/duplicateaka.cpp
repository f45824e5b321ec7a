#include "checks/duplicateaka.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

namespace {

// Equal addresses must end up next to each other whatever their keyword or
// hub, so the address leads and the rest only breaks ties.
auto sortkey(const EntryPosition& p) {
  return std::tie(p.zone, p.net, p.node, p.level, p.keyword, p.region, p.host, p.hub);
}

bool sameaddress(const EntryPosition& a, const EntryPosition& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node;
}

}  // namespace

void recordaka(const NodelistEntry& entry, const Settings&, RecordFile& akas) {
  // A point's number counts under the node before it, which the position
  // does not hold: points of different nodes would look alike.
  if (entry.position.keyword == Keyword::point) return;
  std::array<unsigned char, positionsize> record{};
  putposition(record.data(), entry.position);
  appendrecord(akas, record.data(), record.size());
}

void findduplicateakas(RecordFile& akas, Findings& findings) {
  std::vector<EntryPosition> positions;
  {
    const std::vector<unsigned char> raw = readallrecords(akas, positionsize);
    positions.reserve(raw.size() / positionsize);
    for (std::size_t at = 0; at + positionsize <= raw.size(); at += positionsize)
      positions.push_back(getposition(raw.data() + at));
  }
  std::sort(positions.begin(), positions.end(),
            [](const EntryPosition& a, const EntryPosition& b) { return sortkey(a) < sortkey(b); });

  for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
    if (sameaddress(positions[i], positions[i + 1])) writeerror(findings, positions[i], "Duplicate AKA.", "");
  }
}
