// The HTML page of a run (--html, htmlfile): one self-contained page that
// a coordinator looks at rather than reads: the list and its totals, with
// the comparison the trend of the stored lists as an inline SVG plot, a
// table of the nets linking to their sections, and per net a table of its
// findings (address, line, entry, message, detail, check, new, first
// seen). Inline CSS with a print style, no script, nothing outside the
// page. UTF-8, the list's bytes taken as Latin-1, every text escaped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "nodelist/nodelistdate.h"
#include "platform/directory.h"
#include "report/jsonlines.h"
#include "report/netdirectory.h"
#include "report/report.h"
#include "report/season.h"

struct HtmlInput {
  ReportSubject subject;
  NodelistDate date;
  std::int64_t total = 0;     // every finding but the accepted ones
  std::int64_t accepted = 0;  // left out
  std::string range;          // the range words when the report has a range; empty: the whole list
  // What the page lists: the findings about the list, then the entries',
  // in report order; none accepted.
  std::span<const ReportItem> list;
  std::span<const ReportItem> entries;
  std::span<const NetRow> rows;            // netindex of entries and fixed
  std::span<const ReportItem> fixed;       // fixed entry findings, as netindex had them
  const ReportChanges* changes = nullptr;  // the comparison, when on
  const Season* season = nullptr;          // with the comparison; since per item of list and entries
};

// text (bytes of the list) as HTML text: & < > " ' escaped, bytes above
// 127 as the Latin-1 characters of their numbers, control characters as
// the pictures of their codes (U+2400 on), so that a line stays a line.
void appendhtml(std::string& out, std::string_view text);
std::string htmltext(std::string_view text);

// The page's id of a row's section: "net-2-240".
std::string htmlsectionid(const NetRow& row);

// The page into file; false when a write failed. An interrupted run ends
// in it.
bool writehtmlpage(std::FILE* file, const HtmlInput& input);
// Writes the page to path as the JSON Lines are written (place). Fatal
// ("Could not create HTML file.", "Could not write HTML file.") when that
// fails, and when the run is interrupted: no temporary file is left then.
void writehtmlfile(const AtPath& path, JsonPlace place, const HtmlInput& input);
