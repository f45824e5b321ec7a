// --segment: a coordinator's part of a list (a Zone, Region, Host or Hub
// with what stands under it) checked inside the list it joins. The part
// replaces the list's part of the same level and number, or is added at
// the end of the part above it; the merged list is checked as a whole and
// only the findings in which the segment's entries take part are kept.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "output/fatal.h"
#include "output/position.h"
#include "platform/textfile.h"
#include "report/report.h"

// Which findings of the merged list are the segment's, and the lines they
// are named by.
struct SegmentScope {
  std::int64_t first = 0;     // the merged list's line of the segment's first line
  std::int64_t lines = 0;     // the segment's lines
  std::int64_t replaced = 0;  // the list's lines it took the place of
  // The addresses (zone, net, node) of the segment's entries, sorted: a
  // duplicate address is written about the other entry when the segment's
  // comes last.
  struct Address {
    std::int32_t zone = 0;
    std::int32_t net = 0;
    std::int32_t node = 0;
    auto operator<=>(const Address&) const = default;
  };
  std::vector<Address> addresses;
};

struct SegmentRun {
  std::string shown;       // "FILE (Host 2:240) in LIST", as the console and the log show it
  std::string name;        // the segment as the report names it: the path, or "ARCHIVE (MEMBER)"
  std::string reportname;  // the report file's name before ".n": the segment file's
  SegmentScope scope;
  std::shared_ptr<const std::string> text;  // the merged list, as it is checked
};

// Reads the list from list (listname as shown, listinarchive: read to its
// end for its CRC) and the segment at path, merges them and opens list
// again on the merged list. zone is --zone's Z[:R[:H]], where a part
// without a unique place goes. Fatal when the segment cannot be read or
// placed: no part line before its first entry, a second part line of its
// level or a higher one, no unique place and no --zone, a --zone that
// names no part of the list.
SegmentRun mergesegment(const std::string& path, const std::optional<std::string>& zone, const Settings& settings,
                        TextReader& list, const std::string& listname, bool listinarchive);

// The settings of a segment's run: the checks of the list as a whole off
// (the list is not the coordinator's). Its run neither reads nor writes a
// lasting file (LastingAccess).
void checkassegment(Settings& settings);

// Keeps the items of the segment's entries, and those of duplicate
// addresses that a segment entry shares, each named by its line in the
// segment file, or in the list for an entry of the list.
void keepsegmentitems(std::vector<ReportItem>& items, const SegmentScope& scope);
// An entry that stopped the run named by its line in the segment file
// ("Segment line N: ..."), or in the list, in place of the merged list's.
void namesegmentline(FatalError& failure, const SegmentScope& scope);
