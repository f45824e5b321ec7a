// Per-net reports: the report's items split by net, each part written as
// a report of its own (the range line naming the net, its own total) into
// a new directory beside the report, so that each can go to the net's
// coordinator as it is. A part is a Host with its hubs and nodes, named
// after the net ("2-240.txt"); the entries above any net go with their
// region ("2-24.txt") or their zone ("2.txt"). A net number that stands
// twice in a zone is one part.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "report/report.h"

struct NetPart {
  std::string name;   // the file's name
  std::string range;  // the range line's words
  // The items of the part, runs [first, end) of the report's items in
  // report order.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t count = 0;
};

// The parts of items (in report order), in the order they first appear:
// every item in exactly one.
std::vector<NetPart> splitbynet(std::span<const ReportItem> items);
// Writes a report per part into dir, which must not exist: written as a
// temporary directory beside it and renamed into place once every report
// is whole. Returns the number of reports. Fatal ("Could not create net
// report directory.", "Could not write net report.") when that fails, and
// when the run is interrupted: no temporary directory is left then.
std::size_t writenetreports(const ReportSubject& subject, std::span<const ReportItem> items, const AtPath& dir);
