// The nets of a list as the per-net reports and the HTML page name them:
// the Zone, Region and Host lines noted as the list is read (their names
// and sysops as they stand in the list, case and all), and the index of
// the parts of the report: every net of the list within the report range,
// with or without findings, each with its findings, new and fixed ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "nodelist/keywords.h"
#include "output/position.h"
#include "report/report.h"

// A Zone, Region or Host line of the list.
struct NetHead {
  EntryPosition position;  // zone, region, host as its entries have them
  std::int32_t number = 0;
  std::string name;   // system name
  std::string sysop;  // as they stand in the list
  std::int64_t line = 0;
};

struct NetDirectory {
  std::vector<NetHead> heads;  // in list order
  // The position the lines read so far leave.
  std::int32_t zone = 0;
  std::int32_t region = 0;
  std::string scratch;
};

// Notes line (an entry line as read, before the parser edits it) when it
// is a Zone, Region or Host line.
void notenetline(NetDirectory& directory, const Settings& settings, std::string_view line, std::int64_t number);

// Keeps the heads of the lines first to last alone: the nets of a part
// of the list.
void keepheadsbetween(NetDirectory& directory, std::int64_t first, std::int64_t last);

// One part of the report as the index lists it: a host with its hubs and
// nodes, or the entries above any net, with their region or zone.
struct NetRow {
  std::string file;     // "2-240.txt", "2-24.txt", "2.txt"
  std::string kind;     // "net", "region", "zone"
  std::string address;  // "2:240": zone and net number of its head's address
  std::int32_t zone = 0;
  std::int32_t net = 0;
  std::string range;  // the report's range words for it
  const NetHead* head = nullptr;
  // The part's entry findings and fixed findings: runs [first, end) of the
  // items given to netindex, in report order.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::vector<std::pair<std::size_t, std::size_t>> fixedruns;
  std::int64_t total = 0;
  std::int64_t added = 0;
  std::int64_t fixed = 0;
};

// "net 2:240", "region 2:24", "zone 2": how the report names the part.
std::string rowtitle(const NetRow& row);

// Every part with findings (entries) or fixed findings (fixed, both
// entry findings in report order) and every head within the report
// range, sorted by address: zone, then net number, a zone before a region
// and a region before a net of the same number.
std::vector<NetRow> netindex(const NetDirectory& directory, const Settings& settings,
                             std::span<const ReportItem> entries, std::span<const ReportItem> fixed);
