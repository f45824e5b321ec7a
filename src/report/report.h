// Report files: Result turned into a sorted report grouped by zone, region,
// host and hub, written to a new numbered file in results/.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "run/programfiles.h"
#include "run/runstate.h"

// One Result line taken apart; text is message, blank and detail.
struct ReportItem {
  std::int32_t zone = 0;
  std::int32_t region = 0;
  std::int32_t host = 0;
  std::int32_t hub = 0;
  std::int32_t net = 0;
  std::int32_t node = 0;
  std::string text;
  std::int32_t keyword = 0;
};

// The first free results/NAME.n; never an existing file.
void choosereportfilename(ProgramFiles& files);
// Chooses the name, creates the file (fatal when it cannot be) and writes
// the report; fills reportpath and closes reportfile.
void writereport(const Settings& settings, const RunState& state, ProgramFiles& files);

// A Result line (without its line end) as an item.
ReportItem parsereportitem(std::string_view line);
// Ascending by zone, region, host, hub, net, node (signed), then text as
// unsigned bytes.
bool reportitembefore(const ReportItem& a, const ReportItem& b);
// "Tue Dec 22 16:10:02 2026\n": the 24-character date form and a line end.
std::string reporttimestamp(const std::tm& time);
