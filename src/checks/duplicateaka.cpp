#include "checks/duplicateaka.h"

#include <algorithm>
#include <array>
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

bool sameaddress(const EntryPosition& a, const EntryPosition& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node;
}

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
  {
    listed.reserve(static_cast<std::size_t>(akas.count));
    for (const std::vector<unsigned char>& raw : akas.parts)
      for (std::size_t at = 0; at + akarecordsize <= raw.size(); at += akarecordsize)
        listed.push_back(Listed{getposition(raw.data() + at), getint64(raw.data() + at + positionsize)});
  }
  std::sort(listed.begin(), listed.end(), listedbefore);

  for (std::size_t i = 0; i + 1 < listed.size(); ++i) {
    if (sameaddress(listed[i].position, listed[i + 1].position))
      writeerror(findings, listed[i].position, listed[i].line, "Duplicate AKA.", "");
  }
}
