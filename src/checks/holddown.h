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
//
// A run prepares the new files (prepareholddown: written whole and synced
// under their temporary names) and puts them in place as its last step
// (placehistory), so that a run stopped before that leaves the old ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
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

// A new history written whole under its temporary name and, with
// keepholddownbackup, the history it replaces under the backup's; their
// writing out is started, and placehistory syncs them before it renames
// them, so that the file system commits them with the files written after
// them (the report's sync) rather than in a commit of their own.
struct PreparedHistory {
  std::optional<AtPath> path;  // HoldDown.dat; none: nothing to put in place
  bool backup = false;         // HoldDown.bak too, put in place first
};

// The date of the stored history, as its header gives it.
struct HistoryDate {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
};

struct HistoryUpdate {
  HistoryState state = HistoryState::written;
  std::string reason;     // why an unreadable history could not be read
  std::string recreated;  // why a written history was re-created, as logged
  PreparedHistory prepared;
  // The stored history of this list's series (the same ID text), if read.
  std::optional<HistoryDate> stored;
};

// One block of the new history; false when it could not be written.
bool writehistoryblock(std::FILE* file, const unsigned char* data, std::size_t size);

// The steps that put a new history in place; each is false when it fails.
// Tests replace one of them to stop the update midway.
struct HistoryWriter {
  std::function<bool(std::FILE*, const unsigned char*, std::size_t)> write = writehistoryblock;
  std::function<bool(std::FILE*)> sync = syncfile;  // by placehistory, before the renames
  // The backup's rename, with the directory's sync: it is in place before
  // the history it keeps is replaced.
  std::function<bool(const AtPath&, const AtPath&)> replace = replacefile;
  // The history's own rename; its directory is synced by the caller of
  // placehistory, once after every lasting file's rename.
  std::function<bool(const AtPath&, const AtPath&)> rename = renamefile;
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
// and log. The run itself uses the two halves below.
[[nodiscard]] HistoryUpdate updateholddown(const Settings& settings, const NodelistDate& date, RecordStore& holddowns,
                                           const AtPath& historypath, Findings& findings, Log& log,
                                           const HistoryWriter& writer = {});
// The same in two halves: the new history (and its backup) prepared, the
// why of a re-creation left to the caller to log once it is in place, and
// then put in place, the backup first, or dropped. placehistory is false,
// with the old files kept, when a rename fails; it leaves the directory's
// sync after the history's rename to its caller (syncdirectoryof).
[[nodiscard]] HistoryUpdate prepareholddown(const Settings& settings, const NodelistDate& date, RecordStore& holddowns,
                                            const AtPath& historypath, Findings& findings,
                                            const HistoryWriter& writer = {});
bool placehistory(PreparedHistory& prepared, const HistoryWriter& writer = {});
void drophistory(PreparedHistory& prepared);
// Writes a history that holds this run's records alone; false when it
// could not be written.
bool recreateholddown(const NodelistDate& date, RecordStore& holddowns, const AtPath& historypath,
                      const HistoryWriter& writer = {});
