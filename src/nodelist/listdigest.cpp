#include "nodelist/listdigest.h"

void addentryline(ListDigest& digest, std::string_view line) {
  // The line end keeps "ab","c" apart from "a","bc".
  digest.lines.add(line);
  digest.lines.add("\n");
  ++digest.entries;
}
