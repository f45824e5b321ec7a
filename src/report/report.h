// Report files: Result turned into a sorted report grouped by zone, region,
// host and hub, written to a new numbered file in results/, which appears
// only once it is whole.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "nodelist/nodelistdate.h"
#include "output/findings.h"
#include "output/position.h"

// One Result line taken apart; text is message, blank and detail. The
// position's level is not in the line and stays none.
struct ReportItem {
  EntryPosition position;
  std::string text;
};

// What the report names besides the findings.
struct ReportSubject {
  std::string nodelistpath;
  std::string idline;
};

// The first free resultsdir/NAME.n for the nodelist's file name; never an
// existing file.
std::string choosereportfilename(const std::string& resultsdir, const std::string& nodelistpath);
// Where the report at reportpath is written before it is renamed there:
// ".NAME.n.tmp" beside it, a name the numbering never gives.
std::string temporaryreportpath(const std::string& reportpath);

struct WrittenReport {
  std::string path;
  std::int64_t listed = 0;  // the findings the report lists: those about the list and those in the range
};

// Chooses the name and writes the report from the records of findings
// under the temporary name, then renames it into place. Fatal when the
// report cannot be created or written, and when the run is interrupted:
// no temporary file is left then.
WrittenReport writereport(const Settings& settings, const ReportSubject& subject, Findings& findings,
                          const std::string& resultsdir);

// A Result line (without its line end) as an item.
ReportItem parsereportitem(std::string_view line);
// Ascending by zone, region, host, hub, net, node (signed), then text as
// unsigned bytes.
bool reportitembefore(const ReportItem& a, const ReportItem& b);
// "Tue Dec 22 16:10:02 2026\n": the 24-character date form and a line end.
std::string reporttimestamp(const std::tm& time);
