// JSON Lines of the findings: one object per item of the report, in the
// report's order, then one summary object, each on a line of its own, for
// programs that publish or compare the findings. Texts are bytes of any
// 8-bit code page: each byte above 127 becomes the Latin-1 character of
// the same number and control characters are escaped, so that every line
// is valid UTF-8 and a text comes back whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "nodelist/nodelistdate.h"
#include "report/outputfile.h"
#include "report/report.h"

struct JsonSummary {
  std::string nodelistpath;
  NodelistDate date;       // idline empty: the list has no identification line
  std::int64_t total = 0;  // every finding of the list, as the report's header counts
  std::string range;       // "Z:R:H:H" as the report range reads, 0 for any part; empty: the whole list
  // The week-over-week comparison (checkchanges): on, whether an earlier
  // list was there to compare with, and its counts as the console's.
  bool comparison = false;
  bool compared = false;
  std::int64_t added = 0;
  std::int64_t fixed = 0;
};

// One item as one line, without its line end; with compared, its "new"
// and "since" (the first-seen date).
std::string jsonfinding(const ReportItem& item, bool compared = false);
// The summary line after listed findings, without its line end.
std::string jsonsummary(const JsonSummary& summary, std::int64_t listed);
// Every item and the summary; false when a write failed. An interrupted
// run ends in it.
bool writejsonlines(std::FILE* file, std::span<const ReportItem> items, const JsonSummary& summary);

// Writes the lines to path (writeoutputfile). Fatal ("Could not create JSON file.", "Could
// not write JSON file.") when that fails, and when the run is interrupted,
// also while it waits for a FIFO's reader or for one that stopped reading
// (" Run interrupted."): no temporary file is left then.
void writejsonfile(const AtPath& path, JsonPlace place, std::span<const ReportItem> items, const JsonSummary& summary);
