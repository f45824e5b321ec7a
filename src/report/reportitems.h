// Report items: one finding as the report and the outputs beside it use
// it, read from the findings; which of them [accepted] accepts; and the
// order and range in which the report lists them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "output/findings.h"
#include "output/position.h"
#include "report/itemtext.h"

// One finding as the report and the outputs beside it use it. The
// position's level stays none. A finding about the list as a whole, not
// one entry, has the keyword none. 88 bytes (the texts of 12): a run
// holds one per finding.
struct ReportItem {
  EntryPosition position;
  ItemText text;          // message, blank, detail, without a carriage return at the end
  ItemText check;         // the [checks] switch or "rules"; empty in a record without it
  std::int64_t line = 0;  // the entry's nodelist line; 0: none
  std::uint32_t messagesize = 0;
  bool carriagereturn = false;  // the record's text ended in one, which only the JSON Lines keep
  bool accepted = false;        // a line of [accepted] matches it (takeaccepted)
  bool isnew = false;           // not among the previous list's findings (checkchanges)
  // The entry's line as it stands in the list (case and all, no line end),
  // for the outputs that show it (the JSON Lines' "entry"); given to the
  // items those outputs take, empty otherwise and for findings about the
  // list.
  ItemText entry;
  // checkchanges: the date (YYYYMMDD, datenumber in report/lastrun.h) of
  // the list it was first seen on without a break; 0 without the comparison.
  std::int32_t since = 0;
};

// The findings that takeaccepted took out of the report's items.
struct ReportAccepted {
  std::vector<ReportItem> items;  // marked accepted
  bool listed = false;            // --all: listed among the others, marked "[accepted]"
};
// What the report shows of an item and sorts by: its message, blank and
// detail without a carriage return at their end, which the report has
// never shown.
std::string_view reporttext(const ReportItem& item);
// The message, detail, line and check of the item.
inline RecordText recordtextof(const ReportItem& item) {
  return RecordText{item.text, item.messagesize, item.line, item.check};
}

// The items in the order the report lists them (see ArrangedItems).

// Every finding, in the order written; fatal when the run is interrupted.
// In pieces on the jobs' threads when threaded.
std::vector<ReportItem> readreportitems(const Findings& findings, bool threaded = false);
// Takes the findings that a line of [accepted] accepts out of items, in
// their order, and returns them marked. Here alone is a finding the report
// or the comparison works on tested against [accepted].
std::vector<ReportItem> takeaccepted(std::vector<ReportItem>& items, const AcceptedList& accepted);

// How many findings the [accepted] lines accept, for a run without report
// and comparison; 0 without looking when there are no such lines.
std::int64_t countaccepted(const Settings& settings, const Findings& findings);

// A finding as an item.
ReportItem reportitemof(const Findings& findings, const Finding& finding);
// Ascending by zone, region, host, hub, net, node (signed), then the
// report's text as unsigned bytes.
bool reportitembefore(const ReportItem& a, const ReportItem& b);

// The findings about the list taken out of items, in their order.
// On the jobs' threads when threaded, the same result.
std::vector<ReportItem> takelistfindings(std::vector<ReportItem>& items, bool threaded = false);
// What the report lists of the range (resultrange, --range), in its order;
// fatal when the run is interrupted.
void keepinrange(std::vector<ReportItem>& items, const Settings& settings, bool threaded = false);
// The items in the order the report lists them: the findings about the
// list, then those of the range in report order; the accepted ones among
// them with --all (marked accepted), otherwise left out.
struct ArrangedItems {
  std::vector<ReportItem> list;
  std::vector<ReportItem> entries;
};
ArrangedItems arrangeitems(const Settings& settings, std::vector<ReportItem> items, ReportAccepted accepted,
                           bool threaded = false);
// Whether arrangeitems leaves items as they are, the list's then the
// entries' in their order: no range, no accepted finding listed, the
// findings about the list first and the entries' in report order (as the
// comparison leaves them but for a rare text). Looked at on the jobs'
// threads when threaded.
bool reportkeepsorder(const Settings& settings, const std::vector<ReportItem>& items, const ReportAccepted& accepted,
                      bool threaded = false);
