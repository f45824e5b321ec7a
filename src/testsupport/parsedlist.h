// The entries of a small nodelist fixture, parsed in order so that each
// carries the position of the lines before it; found by their system name.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "nodelist/entry.h"
#include "output/findings.h"

class ParsedList {
 public:
  // relative: a fixture path under the source tree.
  ParsedList(const std::string& relative, const Settings& settings, Findings& findings);
  NodelistEntry& operator[](std::string_view name);

 private:
  std::deque<NodelistEntry> entries_;  // stable addresses: the fields point into each entry's line
};
