#include "checks/duplicateaka.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

#include "checks/recordfile.h"
#include "report/errorrecord.h"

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

void recordaka(const NodelistEntry& entry, RunState& state, ProgramFiles& files) {
  // A point's number counts under the node before it, which the position
  // does not hold: points of different nodes would look alike.
  if (entry.keyword == keywordpoint) return;
  std::array<unsigned char, positionsize> record{};
  putposition(record.data(), positionof(entry));
  appendrecord(files.akafile.get(), files.akapath, record.data(), record.size());
  ++state.akacount;
}

int findduplicateakas(RunState& state, ProgramFiles& files) {
  std::vector<EntryPosition> akas;
  {
    const std::vector<unsigned char> raw = readallrecords(
        files.akafile.get(), files.akapath, static_cast<std::size_t>(std::max(state.akacount, 0)), positionsize);
    akas.reserve(raw.size() / positionsize);
    for (std::size_t at = 0; at + positionsize <= raw.size(); at += positionsize)
      akas.push_back(getposition(raw.data() + at));
  }
  std::sort(akas.begin(), akas.end(),
            [](const EntryPosition& a, const EntryPosition& b) { return sortkey(a) < sortkey(b); });

  int found = 0;
  for (std::size_t i = 0; i + 1 < akas.size(); ++i) {
    if (!sameaddress(akas[i], akas[i + 1])) continue;
    writeerror(files, akas[i], "Duplicate AKA.", "");
    ++found;
  }
  return found;
}
