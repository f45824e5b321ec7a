// Hold/down tracking: Hold and Down entries are recorded during the
// loop, with their nodelist lines; afterwards HoldDown.dat carries their
// weeks forward and entries over their limit are reported.
//
// HoldDown.dat: a 280-byte header (the nodelist's ID text, zero-filled to
// 257 bytes, 3 unused bytes, then year, month, day, day number and the
// record count as little-endian int32), then the 36-byte records: the
// EntryPosition and the weeks. A new history is written beside the old one
// and renamed over it, so the file is always the old or the new history.
// With keepholddownbackup the history a run replaces is kept as
// HoldDown.bak (one generation, replaced the same way).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "config/settings.h"
#include "nodelist/entry.h"
#include "nodelist/nodelistdate.h"
#include "output/findings.h"
#include "output/log.h"
#include "output/recordstore.h"
#include "platform/atomicreplace.h"

constexpr std::size_t holddownheadersize = 280;
constexpr std::size_t holddownrecordsize = 36;
// More records than any nodelist holds: a count above it is damage, not a
// history to allocate.
constexpr std::int32_t holddownmaxrecords = 16 * 1024 * 1024;

// What became of the history; the run ends as failed unless it is written.
enum class HistoryState {
  written,     // carried forward or re-created, or nothing had to change
  unreadable,  // there but not readable: left as it is, nothing reported
  unwritable,  // the new history could not be put in place: the old stays
};

struct HistoryUpdate {
  HistoryState state = HistoryState::written;
  std::string reason;     // why an unreadable history could not be read
  std::string recreated;  // why a written history was re-created, as logged
};

// One block of the new history; false when it could not be written.
bool writehistoryblock(std::FILE* file, const unsigned char* data, std::size_t size);

// The steps that put a new history in place; each is false when it fails.
// Tests replace one of them to stop the update midway.
struct HistoryWriter {
  std::function<bool(std::FILE*, const unsigned char*, std::size_t)> write = writehistoryblock;
  std::function<bool(std::FILE*)> sync = syncfile;
  std::function<bool(const AtPath&, const AtPath&)> replace = replacefile;
};

// Where the new history is written before it replaces the one at
// historypath.
AtPath newhistorypath(const AtPath& historypath);
std::string newhistorypath(const std::string& historypath);
// Where the replaced history is kept: HoldDown.bak beside HoldDown.dat.
AtPath holddownbackuppath(const AtPath& historypath);
std::string holddownbackuppath(const std::string& historypath);

void recordholddown(const NodelistEntry& entry, const Settings& settings, RecordStore& holddowns);

// Carries the weeks of the history at historypath forward, reports the
// entries over their limit and writes the new history; a missing history
// is created, one that is damaged, of another series or of a later list
// is re-created (the log and the result say why). A history that is there but cannot
// be opened or read is left untouched. Failures are the caller's to show
// and log.
[[nodiscard]] HistoryUpdate updateholddown(const Settings& settings, const NodelistDate& date, RecordStore& holddowns,
                                           const AtPath& historypath, Findings& findings, Log& log,
                                           const HistoryWriter& writer = {});
// Writes a history that holds this run's records alone; false when it
// could not be written.
bool recreateholddown(const NodelistDate& date, RecordStore& holddowns, const AtPath& historypath,
                      const HistoryWriter& writer = {});
