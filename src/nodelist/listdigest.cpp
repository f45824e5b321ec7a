#include "nodelist/listdigest.h"

void addentryline(ListDigest& digest, std::string_view line) {
  // A hash per line keeps "ab","c" apart from "a","bc".
  digest.lines.add(line);
  ++digest.entries;
}

void addentryhash(ListDigest& digest, std::uint64_t hash) {
  digest.lines.addhash(hash);
  ++digest.entries;
}
