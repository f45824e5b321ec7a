// Report files: the findings turned into a sorted report grouped by zone, region,
// host and hub, written to a new numbered file in results/, which appears
// only once it is whole. The items read for it feed the other outputs of
// the findings too.
#pragma once

#include <compare>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "nodelist/nodelistdate.h"
#include "output/findings.h"
#include "output/position.h"

// A text of an item: a view of a text that outlives the item (the run's
// findings, the stored list's), so that the items of a run copy no text;
// or, given any other way, a copy of its own. 16 bytes: a text has less
// than 4 GiB (more is out of memory).
class ItemText {
 public:
  ItemText() = default;
  ItemText(std::string_view text) { own(text); }    // NOLINT(google-explicit-constructor): assigned like a string
  ItemText(const std::string& text) { own(text); }  // NOLINT(google-explicit-constructor)
  ItemText(const char* text) { own(text); }         // NOLINT(google-explicit-constructor)
  ItemText(const ItemText& other) {
    if (other.owned_)
      own(other.view());
    else
      set(other.view());
  }
  ItemText(ItemText&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        owned_(std::exchange(other.owned_, false)) {}
  ItemText& operator=(const ItemText& other) {
    if (this != &other) *this = ItemText(other);
    return *this;
  }
  ItemText& operator=(ItemText&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      owned_ = std::exchange(other.owned_, false);
    }
    return *this;
  }
  ~ItemText() { release(); }
  // text, which must outlive the item.
  static ItemText viewing(std::string_view text) {
    ItemText item;
    item.set(text);
    return item;
  }

  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
  std::string_view view() const { return std::string_view(data_, size_); }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char back() const { return data_[size_ - 1]; }
  friend bool operator==(const ItemText& a, const ItemText& b) { return a.view() == b.view(); }
  friend auto operator<=>(const ItemText& a, const ItemText& b) { return a.view() <=> b.view(); }
  friend std::string operator+(std::string a, const ItemText& b) { return a.append(b.view()); }
  friend std::string operator+(const ItemText& a, std::string_view b) { return std::string(a.view()).append(b); }

 private:
  void set(std::string_view text);
  void own(std::string_view text);
  void release() noexcept;
  const char* data_ = nullptr;
  std::uint32_t size_ = 0;
  bool owned_ = false;
};
std::ostream& operator<<(std::ostream& out, const ItemText& text);

// One finding as the report and the outputs beside it use it. The
// position's level stays none. A finding about the list as a whole, not
// one entry, has the keyword none.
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

// What the report shows of the comparison with the previous list of the
// series (checkchanges).
struct ReportChanges {
  bool compared = false;          // false: no earlier list, and the report says so
  std::string previousdate;       // of the list compared with
  std::int64_t added = 0;         // findings marked new, in the whole list
  std::vector<ReportItem> fixed;  // the previous list's findings that are gone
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

// The items in the order the report lists them: the findings about the
// list, then those of the range in report order; the accepted ones among
// them with --all (marked accepted), otherwise left out.
struct ArrangedItems {
  std::vector<ReportItem> list;
  std::vector<ReportItem> entries;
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
// The items in the order the report lists them (see ArrangedItems).
ArrangedItems arrangeitems(const Settings& settings, std::vector<ReportItem> items, ReportAccepted accepted);
// Chooses the name and writes the report from the records of findings
// under the temporary name, then renames it into place. Fatal when the
// report cannot be created or written, and when the run is interrupted:
// no temporary file is left then. Accepted findings are left out, or with
// listaccepted (--all) listed in their place and marked "[accepted]"; they
// never count in the totals.
WrittenReport writereport(const Settings& settings, const ReportSubject& subject, Findings& findings,
                          const std::string& resultsdir, bool listaccepted = false);
// The same from the findings already read, those accepted taken out (total:
// all findings but them), with the comparison's marks and fixed findings
// when changes is given.
WrittenReport writereport(const Settings& settings, const ReportSubject& subject, std::vector<ReportItem> items,
                          std::int64_t total, const ReportChanges* changes, const std::string& resultsdir,
                          ReportAccepted accepted = {});
// Every finding, in the order written; fatal when the run is interrupted.
std::vector<ReportItem> readreportitems(const Findings& findings);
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
// "Tue Dec 22 16:10:02 2026\n": the 24-character date form and a line end.
std::string reporttimestamp(const std::tm& time);
