#include "nodelist/listdigest.h"

void addentryline(ListDigest& digest, std::string_view line) {
  // The line end keeps "ab","c" apart from "a","bc".
  digest.checksum = fnv1a64(fnv1a64(digest.checksum, line), "\n");
  ++digest.entries;
}
