// LastRun.dat: what the week-over-week comparison keeps of the lists of one
// series (the ID text of the identification line) from run to run: of the
// last checked list of an earlier date and of the last one of the latest
// date, the date, the number of entries, the checksum of the entry lines
// and the findings (position and text).
//
// The file, little-endian throughout:
//   8 bytes    "ZVLASTRN"
//   u32        version, 1
//   u32        lists stored, 0 to 2, the older first, dates strictly rising
//   u32        size of the ID text, at most 256; then its bytes
//   per list   i32 year, month, day, day number; i64 entries; u64 checksum
//              of the entry lines; i64 findings; i64 bytes of their texts
//   per list   per finding: i32 zone, region, host, hub, net, node and
//              keyword code; u32 size of the text; the text
//   u64        checksum of every byte before it (FNV-1a 64 in four lanes,
//              common/checksum.h)
// Anything else is a damaged file. A new file is written beside the old
// one, synced and renamed over it, so the file is always old or new.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/position.h"
#include "platform/atomicreplace.h"
#include "report/report.h"

// What a list is compared by, besides its findings.
struct ListSummary {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t daynumber = 0;
  std::int64_t entries = 0;
  std::uint64_t checksum = 0;  // of the entry lines, ListDigest::lines
};

// A finding of a stored list; its text is held by the list.
struct StoredFinding {
  EntryPosition position;  // level none
  std::size_t textat = 0;
  std::size_t textsize = 0;
};

struct StoredList {
  ListSummary summary;
  std::int64_t findingcount = 0;  // as stored, whether read or not
  bool loaded = false;            // findings and texts read
  std::vector<StoredFinding> findings;
  std::string texts;  // the texts of the findings one after another

  std::string_view textof(const StoredFinding& finding) const {
    return std::string_view(texts).substr(finding.textat, finding.textsize);
  }
};

struct LastRun {
  std::string idtext;
  std::vector<StoredList> lists;  // the older first
};

constexpr std::size_t lastrunidmax = 256;

// unreadable: there but no regular file, or it cannot be opened or read
// (not a matter of its contents).
enum class LastRunState { missing, unreadable, damaged, read };

// Chooses, from the ID text and the summaries, the list whose findings are
// read; the others are checked but not kept.
using ListChoice = std::function<std::optional<std::size_t>(const LastRun&)>;

// Reads and checks the whole file at path; stored is left empty unless
// the file is read.
LastRunState readlastrun(const AtPath& path, const ListChoice& choose, LastRun& stored);

// The steps that put a new file in place; each is false when it fails.
// Tests replace one of them to stop the writing midway.
struct LastRunWriter {
  std::function<bool(std::FILE*, std::string_view)> write = [](std::FILE* file, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  };
  std::function<bool(std::FILE*)> sync = syncfile;
  std::function<bool(const AtPath&, const AtPath&)> replace = replacefile;
};

// Where the new file is written before it replaces the one at path.
AtPath newlastrunpath(const AtPath& path);
std::string newlastrunpath(const std::string& path);

// Writes the file of one series: the stored list kept (if any, its findings
// read) and then this run's list with its findings. False, with the old
// file left as it was, when it could not be written.
bool writelastrun(const AtPath& path, std::string_view idtext, const StoredList* kept, const ListSummary& current,
                  const std::vector<ReportItem>& findings, const LastRunWriter& writer = {});

// The same in two halves, so that the second, which waits for the disk,
// can go on beside other work: the file written under its new name, then
// synced and put in place.
struct WrittenLastRun {
  AtPath path;
  AtPath newpath;
  File file;
  bool ok = false;
};
WrittenLastRun startlastrun(const AtPath& path, std::string_view idtext, const StoredList* kept,
                            const ListSummary& current, const std::vector<ReportItem>& findings,
                            const LastRunWriter& writer = {});
bool finishlastrun(WrittenLastRun& written, const LastRunWriter& writer = {});
