// Report files: Result turned into a sorted report grouped by zone, region,
// host and hub, written to a new numbered file in results/, which appears
// only once it is whole. The items read for it feed the other outputs of
// the findings too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "nodelist/nodelistdate.h"
#include "output/findings.h"
#include "output/position.h"

// One Result line taken apart. The position's level is not in the line
// and stays none. The fields after the text stay in it as written: a
// report may hold an item per entry, and only the JSON Lines read them.
struct ReportItem {
  EntryPosition position;
  std::string text;          // the line after its position: message, blank, detail, then the fields after them
  std::size_t textsize = 0;  // of message, blank and detail
};
// What the report shows of an item and sorts by: its message, blank and
// detail without a carriage return at their end, which the report has
// never shown.
std::string_view reporttext(const ReportItem& item);
// The message, detail, line and check of the item.
inline RecordText recordtextof(const ReportItem& item) { return splitrecordtext(item.text); }

// What the report names besides the findings.
struct ReportSubject {
  std::string nodelistpath;
  std::string idline;
};

// The first resultsdir/NAME.n for the nodelist's file name that is free
// with the names of its companions (NAME.n.json, NAME.n.nets); never an
// existing file.
std::string choosereportfilename(const std::string& resultsdir, const std::string& nodelistpath);
// The JSON Lines and the directory of the per-net reports that go with the
// report at reportpath.
std::string jsonreportpath(const std::string& reportpath);
std::string netreportsdir(const std::string& reportpath);
// Where the report at reportpath is written before it is renamed there:
// ".NAME.n.tmp" beside it, a name the numbering never gives.
std::string temporaryreportpath(const std::string& reportpath);

struct WrittenReport {
  std::string path;
  std::int64_t listed = 0;  // the findings listed under "Errors:", those in the report range
};

// The items of Result that the report lists: those in the report range,
// in report order. Fatal when Result cannot be read or the run is
// interrupted.
std::vector<ReportItem> readreportitems(const Settings& settings, Findings& findings);
// The range line's words for a zone, region, host and hub (-1: any part):
// "all Zones, Regions, Hosts and Hubs: ", "Zone 2, Host 240: ".
std::string rangetext(std::int32_t zone, std::int32_t region, std::int32_t host, std::int32_t hub);
// Writes the report of items (in report order) to path under its
// temporary name, then renames it into place; total is the header's count
// and range the range line's words. Fatal when the report cannot be
// created or written, and when the run is interrupted: no temporary file
// is left then.
void writereportfile(const std::string& path, const ReportSubject& subject, std::int64_t total, std::string_view range,
                     std::span<const ReportItem> items);
// The report's text into file: false when a write failed. An interrupted
// run ends in it.
bool writereporttext(std::FILE* file, const ReportSubject& subject, std::int64_t total, std::string_view range,
                     std::span<const ReportItem> items);
// Chooses the name and writes the report of the records of findings.
WrittenReport writereport(const Settings& settings, const ReportSubject& subject, Findings& findings,
                          const std::string& resultsdir);

// A Result line (without its line end) as an item.
ReportItem parsereportitem(std::string_view line);
// Ascending by zone, region, host, hub, net, node (signed), then the
// report's text as unsigned bytes.
bool reportitembefore(const ReportItem& a, const ReportItem& b);
// "Tue Dec 22 16:10:02 2026\n": the 24-character date form and a line end.
std::string reporttimestamp(const std::tm& time);
