// Per-net reports: the report's items split by net, each part written as
// a report of its own, ready to mail to the net's coordinator: the header
// names the net and its host and gives the net's own total and, with the
// comparison, its own new and fixed findings; each finding seen on an
// earlier list carries the date it was first seen. A part is a Host with
// its hubs and nodes, named after the net ("2-240.txt"); the entries above
// any net go with their region ("2-24.txt") or their zone ("2.txt"). A
// net number that stands twice in a zone is one part. Every net of the
// list within the range gets a file, a clean one a short one, and the
// directory an index of them all (index.txt, index.csv).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/directory.h"
#include "report/netdirectory.h"
#include "report/report.h"

struct NetReportInput {
  const NetDirectory* directory = nullptr;  // the list's nets; none: the nets with findings alone
  std::span<const ReportItem> entries;      // the entry findings the report lists, none accepted
  std::span<const std::int32_t> since;      // per entry, YYYYMMDD or 0; empty: none known
  const ReportChanges* changes = nullptr;   // the comparison, when on
};

// The fixed entry findings of changes within the report range, in report
// order; none without a comparison.
std::vector<ReportItem> fixedentries(const Settings& settings, const ReportChanges* changes);

// The header of a row's report: the report's, with the part named (and
// its head line's name and sysop), its total and, when compared, its own
// new and fixed counts.
std::string netreportheader(const ReportSubject& subject, const NetRow& row, const ReportChanges* changes);
// The index as text and as RFC 4180 CSV.
std::string netindextext(const ReportSubject& subject, std::span<const NetRow> rows, bool compared);
std::string netindexcsv(std::span<const NetRow> rows, bool compared);

// Writes a report per row of the index and the index into dir, which must
// not exist: written as a temporary directory beside it and renamed into
// place once every file is whole. Returns the number of reports. Fatal
// ("Could not create net report directory.", "Could not write net
// report.") when that fails, and when the run is interrupted: no
// temporary directory is left then.
std::size_t writenetreports(const ReportSubject& subject, const Settings& settings, const NetReportInput& input,
                            const AtPath& dir);
