// LastRun.dat: what the week-over-week comparison keeps of the lists of one
// series (the ID text of the identification line) from run to run: of the
// last checked list of an earlier date and of the last one of the latest
// date, the date, the number of entries, the digest of the entry lines
// and the findings (position, text and the date of the list each was first
// seen on without a break); and of the last 104 lists of the series their
// counts: entries, findings, new, fixed and the findings of every net.
//
// The file, little-endian throughout (version 2):
//   8 bytes    "ZVLASTRN"
//   u32        version, 2
//   u32        lists stored, 0 to 2, the older first, dates strictly rising
//   u32        size of the ID text, at most 256; then its bytes
//   per list   i32 year, month, day, day number; i64 entries; u64 digest
//              of the entry lines (ListDigest); i64 findings; i64 bytes of
//              their texts
//   u32        lists of the history, at most 104, dates strictly rising;
//              every stored list among them (same date, entries and
//              findings)
//   per list   i32 year, month, day, day number; i64 entries, findings,
//              new, fixed (both -1: not compared); u32 nets; per net, in
//              rising order of zone and net, i32 zone, net and findings
//              (above 0, together at most the list's)
//   per list   per finding: i32 zone, region, host, hub, net, node,
//              keyword code and the first-seen date (YYYYMMDD); u32 size
//              of the text; the text
//   u64        XXH3-64 of every byte before it
// Version 1 had neither the history nor the first-seen dates, an FNV-1a
// checksum of the entry lines (which cannot be compared with a digest) and
// the file's FNV-1a 64 in four lanes (common/checksum.h); it is read and
// replaced by version 2. Anything else is a damaged file. A new file is
// written beside the old one, synced and renamed over it, so the file is
// always old or new.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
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
  std::uint64_t checksum = 0;  // digest of the entry lines, ListDigest::lines
  // false: read from a version 1 file, whose checksum no digest equals.
  bool hashed = true;
};

// Whether two lists have the same entries, as far as their summaries can
// tell: the count, and the digest where both have one.
bool sameentries(const ListSummary& a, const ListSummary& b);

// A date as one number, YYYYMMDD: year 0 to 9999, month and day 0 to 99 (a
// value beyond is held to the nearest), the form of the first-seen dates.
std::int32_t datenumber(std::int32_t year, std::int32_t month, std::int32_t day);
inline std::int32_t datenumber(const ListSummary& s) { return datenumber(s.year, s.month, s.day); }
// "2026-12-18".
std::string isodateof(std::int32_t datenumber);

// The findings of one net (zone:net) of a list.
struct NetTotal {
  std::int32_t zone = 0;
  std::int32_t net = 0;
  std::int32_t total = 0;
};

// One list of the series as the history keeps it.
struct ListHistory {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t daynumber = 0;
  std::int64_t entries = 0;
  std::int64_t total = 0;   // findings, none accepted: the report's total
  std::int64_t added = -1;  // marked new; -1 (and fixed -1): not compared with a list
  std::int64_t fixed = -1;
  std::vector<NetTotal> nets;  // every net with findings, in rising order of zone and net
};

constexpr std::size_t lasthistorymax = 104;

// The history's record of a list of summary with these findings (the
// entries' counted by net; those about the list belong to none), counted in
// pieces on the jobs' threads when threaded (2 ms on one thread at
// 1,000,000 entries).
ListHistory historyof(const ListSummary& summary, std::span<const ReportItem> findings, std::int64_t added,
                      std::int64_t fixed, bool threaded = false);

// A finding of a stored list; its text is held by the list, whose texts
// stay under 4 GiB when its findings are read (as a run's findings do).
struct StoredFinding {
  EntryPosition position;  // level none
  std::uint32_t textat = 0;
  std::uint32_t textsize = 0;
  std::int32_t since = 0;  // first seen on the list of this date (datenumber)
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
  std::uint32_t version = 0;  // of the file read
  std::string idtext;
  std::vector<StoredList> lists;     // the older first
  std::vector<ListHistory> history;  // the older first; of a version 1 file, its lists
};

constexpr std::size_t lastrunidmax = 256;

// unreadable: there but no regular file, or it cannot be opened or read
// (not a matter of its contents).
enum class LastRunState { missing, unreadable, damaged, read };

// Chooses, from the ID text and the summaries, the list whose findings are
// read; the others are checked but not kept.
using ListChoice = std::function<std::optional<std::size_t>(const LastRun&)>;

// Reads and checks the whole file at path; stored is left empty unless
// the file is read. With givebackcache the system's cache of a file read
// is given back (dropcachedpages), for a read beside other work: the
// rename over it at the run's end then frees none of it (5 ms for 67 MB).
LastRunState readlastrun(const AtPath& path, const ListChoice& choose, LastRun& stored, bool givebackcache = false);

// The steps that put a new file in place; each is false when it fails.
// Tests replace one of them to stop the writing midway.
struct LastRunWriter {
  std::function<bool(std::FILE*, std::string_view)> write = [](std::FILE* file, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  };
  std::function<bool(std::FILE*)> sync = syncfile;
  // The backup's rename, with the directory's sync: it is in place before
  // the file it keeps is replaced.
  std::function<bool(const AtPath&, const AtPath&)> replace = replacefile;
  // The file's own rename; placelastrun's caller syncs the directory.
  std::function<bool(const AtPath&, const AtPath&)> rename = renamefile;
};

// Where the new file is written before it replaces the one at path.
AtPath newlastrunpath(const AtPath& path);
std::string newlastrunpath(const std::string& path);
// Where a damaged file, or one of another series, is kept before the new
// one replaces it: LastRun.bak.
AtPath lastrunbackuppath(const AtPath& path);

// Writes the file of one series: the stored list kept (if any, its findings
// read) and then this run's list with its findings (each first seen on the
// list of its since, or on this one when 0), and the history (this list
// last). With backup the file at path, if any, is first copied to
// lastrunbackuppath, once the new one is whole. False, with the old files
// left as they were, when it could not be written.
bool writelastrun(const AtPath& path, std::string_view idtext, const StoredList* kept, const ListSummary& current,
                  const std::vector<ReportItem>& findings, const std::vector<ListHistory>& history, bool backup = false,
                  const LastRunWriter& writer = {});

// This list's findings as two parts, one after the other: the report's
// findings about the list and its entries' hold them in the order the
// comparison gives, without a copy.
struct FindingParts {
  std::span<const ReportItem> first;
  std::span<const ReportItem> second;
  std::size_t size() const { return first.size() + second.size(); }
  const ReportItem& operator[](std::size_t k) const { return k < first.size() ? first[k] : second[k - first.size()]; }
};

// The same in two halves, so that the second, which waits for the disk,
// can go on beside other work: the file written under its new name, then
// synced and put in place.
struct WrittenLastRun {
  AtPath path;
  AtPath newpath;
  File file;
  bool ok = false;
  std::optional<AtPath> backuppath;  // where the old file goes first; none: nowhere
};
struct LastRunAhead;
// The findings' bytes are made on the jobs' threads when threaded, the
// same bytes; with ahead (threaded), the stored list's findings written
// ahead are used.
WrittenLastRun startlastrun(const AtPath& path, std::string_view idtext, const StoredList* kept,
                            const ListSummary& current, FindingParts findings, const std::vector<ListHistory>& history,
                            bool backup = false, const LastRunWriter& writer = {}, bool threaded = false,
                            LastRunAhead* ahead = nullptr);
bool finishlastrun(WrittenLastRun& written, const LastRunWriter& writer = {});

// The stored list's findings, half of the file at 1,000,000 entries, made
// on the jobs' threads beside the comparison and written at the place the
// header's size gives them. Given to startlastrun, which writes the header
// and this list's findings around them, reading them back for the
// checksum, which is over the file's bytes in order (or, if the header's
// size is not the one foreseen, writes the whole file as without them).
// Removed unless handed over.
struct LastRunAhead {
  WrittenLastRun written;
  const StoredList* kept = nullptr;
  std::uint64_t at = 0;    // where the stored list's findings start
  std::uint64_t size = 0;  // their bytes
  File reader;             // the new file opened for reading them back

  LastRunAhead() = default;
  LastRunAhead(LastRunAhead&&) = default;
  LastRunAhead& operator=(LastRunAhead&&) = default;
  ~LastRunAhead();
};
// The history's size (this list's nets included) is the one the file gets.
LastRunAhead writestoredahead(const AtPath& path, std::string_view idtext, const StoredList& kept,
                              const std::vector<ListHistory>& history, bool backup, bool threaded);
// finishlastrun in two steps, so that a run can put the file in place as
// its last step: synced and closed under its new name, then renamed over
// the old one (the directory then synced by the caller, syncdirectoryof,
// once after every lasting file's rename). Each is false, with the new
// file removed, when it fails;
// droplastrun removes a new file that is not to be put in place.
bool synclastrun(WrittenLastRun& written, const LastRunWriter& writer = {});
bool placelastrun(WrittenLastRun& written, const LastRunWriter& writer = {});
void droplastrun(WrittenLastRun& written);
