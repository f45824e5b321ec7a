// Report files: the findings turned into a sorted report grouped by zone, region,
// host and hub, written to a new numbered file in results/, which appears
// only once it is whole. The items read for it (reportitems) feed the other
// outputs of the findings too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "output/findings.h"
#include "platform/directory.h"
#include "report/reportitems.h"

// What the report shows of the comparison with the previous list of the
// series (checkchanges).
struct ReportChanges {
  bool compared = false;          // false: no earlier list, and the report says so
  std::string previousdate;       // of the list compared with
  std::int64_t added = 0;         // findings marked new, in the whole list
  std::vector<ReportItem> fixed;  // the previous list's findings that are gone
};

// What the report names besides the findings.
struct ReportSubject {
  std::string nodelistpath;
  std::string idline;
  // What the report file is named after, when not the last part of
  // nodelistpath (an archive's member, standard input).
  std::string filename;
};

// The first resultsdir/NAME.n for the nodelist's file name that is free
// with the names of its companions (NAME.n.json, NAME.n.nets, NAME.n.html); never an
// existing file.
std::string choosereportfilename(const AtPath& resultsdir, const std::string& nodelistpath);
AtPath choosereportfile(const AtPath& resultsdir, const std::string& nodelistpath);
// The JSON Lines, the directory of the per-net reports and the HTML page
// that go with the report at reportpath.
std::string jsonreportpath(const std::string& reportpath);
std::string netreportsdir(const std::string& reportpath);
AtPath jsonreportpath(const AtPath& reportpath);
AtPath netreportsdir(const AtPath& reportpath);
AtPath htmlreportpath(const AtPath& reportpath);
// Where the report at reportpath is written before it is renamed there:
// ".NAME.n.tmp" beside it, a name the numbering never gives.
std::string temporaryreportpath(const std::string& reportpath);
AtPath temporaryreportpath(const AtPath& reportpath);

struct WrittenReport {
  std::string path;
  AtPath file;  // path, in the results directory held open
  // The findings the report lists: those about the list and those in the
  // range, none accepted.
  std::int64_t listed = 0;
  std::int64_t total = 0;  // the header's total: every finding of the list but the accepted ones
  ArrangedItems items;     // what it lists, for the outputs beside it
};

// The range line's words for a zone, region, host and hub (-1: any part):
// "all Zones, Regions, Hosts and Hubs: ", "Zone 2, Host 240: ".
std::string rangetext(std::int32_t zone, std::int32_t region, std::int32_t host, std::int32_t hub);
// The report's text of entry findings into file, without a block of list
// findings: false when a write failed. An interrupted run ends in it.
bool writereporttext(std::FILE* file, const ReportSubject& subject, std::int64_t total, std::string_view range,
                     std::span<const ReportItem> items);
// The header's lines down to the empty line after "Nodelist-ID: ", where
// the totals follow.
std::string reportheadtext(const ReportSubject& subject);
// The items under their headings as the report lists them, a new one
// marked "+ "; behind each whose since (per item, YYYYMMDD, 0: none) gives
// a date, " (since 1998-03-27)". False when a write failed.
bool writegroupedtext(std::FILE* file, std::span<const ReportItem> items, std::span<const std::int32_t> since = {});
// Chooses the name and writes the report from the records of findings
// under the temporary name, then renames it into place (the results
// directory is left to the caller to sync, syncdirectoryof(file), with
// the syncs at the run's end). Fatal when the
// report cannot be created or written, and when the run is interrupted:
// no temporary file is left then. Accepted findings are left out, or with
// listaccepted (--all) listed in their place and marked "[accepted]"; they
// never count in the totals.
WrittenReport writereport(const Settings& settings, const ReportSubject& subject, Findings& findings,
                          const AtPath& resultsdir, bool listaccepted = false);
// The same from the findings already read, those accepted taken out (total:
// all findings but them), with the comparison's marks and fixed findings
// when changes is given. The lines are made on the jobs' threads when
// threaded, the same lines.
// beside, when given, is called with the arranged items at once with the
// writing (on another of the jobs' threads when threaded); a report that
// fails ends once it has returned.
WrittenReport writereport(const Settings& settings, const ReportSubject& subject, std::vector<ReportItem> items,
                          std::int64_t total, const ReportChanges* changes, const AtPath& resultsdir,
                          ReportAccepted accepted = {}, bool threaded = false,
                          const std::function<void(const ArrangedItems&)>& beside = {});
// "Tue Dec 22 16:10:02 2026\n": the 24-character date form and a line end.
std::string reporttimestamp(const std::tm& time);
