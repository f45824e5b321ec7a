#include "checks/holddown.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "common/littleendian.h"
#include "platform/fileinfo.h"
#include "platform/regularfile.h"

namespace {

constexpr std::size_t idsize = 257;
constexpr std::size_t yearoffset = 260;
constexpr std::size_t monthoffset = 264;
constexpr std::size_t dayoffset = 268;
constexpr std::size_t daynumberoffset = 272;
constexpr std::size_t countoffset = 276;
constexpr std::size_t weeksoffset = positionsize;

using Record = std::array<unsigned char, holddownrecordsize>;
using Header = std::array<unsigned char, holddownheadersize>;

// A record of this run and the entry's nodelist line (0: none).
struct RunRecord {
  Record record;
  std::int64_t line;
};

// Sorted by the stored bytes, each as an unsigned value.
bool imageless(const Record& a, const Record& b) { return std::memcmp(a.data(), b.data(), a.size()) < 0; }
bool positionless(const Record& a, const Record& b) { return std::memcmp(a.data(), b.data(), positionsize) < 0; }

std::int32_t weeksof(const Record& r) { return getint32(r.data() + weeksoffset); }

std::int32_t clampweeks(std::int64_t weeks) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(weeks, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::vector<Record> torecords(const unsigned char* data, std::size_t count) {
  std::vector<Record> records(count);
  for (std::size_t i = 0; i < count; ++i)
    std::memcpy(records[i].data(), data + i * holddownrecordsize, holddownrecordsize);
  return records;
}

// This run's records, in nodelist order, each of one week. A recorded
// entry has the history's record size: the weeks field of a new record,
// always 1, carries the entry's line there, unsigned, 0 beyond 32 bits.
std::vector<RunRecord> thisrunrecords(RecordStore& holddowns) {
  std::vector<RunRecord> records;
  for (const std::vector<unsigned char>& data : holddowns.parts) {
    for (const Record& record : torecords(data.data(), data.size() / holddownrecordsize)) {
      RunRecord run{record, static_cast<std::uint32_t>(getint32(record.data() + weeksoffset))};
      putint32(run.record.data() + weeksoffset, 1);
      records.push_back(run);
    }
  }
  return records;
}

std::vector<Record> historyof(const std::vector<RunRecord>& records) {
  std::vector<Record> history(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) history[i] = records[i].record;
  return history;
}

// The ID text as the header holds it: up to a NUL, with room for one.
std::string_view storedid(std::string_view idtext) {
  idtext = idtext.substr(0, idtext.find('\0'));
  return idtext.substr(0, idsize - 1);
}

Header makeheader(const NodelistDate& date, std::size_t count) {
  Header header{};
  const std::string_view id = storedid(date.idtext);
  std::copy(id.begin(), id.end(), header.begin());
  putint32(header.data() + yearoffset, date.year);
  putint32(header.data() + monthoffset, date.month);
  putint32(header.data() + dayoffset, date.day);
  putint32(header.data() + daynumberoffset, date.daynumber);
  putint32(header.data() + countoffset, static_cast<std::int32_t>(count));
  return header;
}

struct StoredHistory {
  std::string idtext;
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::vector<Record> records;
};

enum class Stored { missing, damaged, unreadable, read };

enum class Block { whole, cut, failed };

// A block read whole, cut short by the end of the file, or failed (the
// reason kept).
Block readblock(std::FILE* file, unsigned char* data, std::size_t size, std::string& reason) {
  if (std::fread(data, 1, size, file) == size) return Block::whole;
  if (!std::ferror(file)) return Block::cut;
  reason = std::strerror(errno);
  return Block::failed;
}

// Reads the history whole; its record count is believed only when it is
// one a nodelist can have and the file is long enough to hold that many
// records. Only a history that is not there is missing: any other failure
// to open or read it keeps it from being taken for missing or damaged and
// re-created.
Stored readstoredhistory(const AtPath& historypath, StoredHistory& history, std::string& reason) {
  const File file = readregularfile(historypath);
  if (!file) {
    const int error = errno;
    if (error == ENOENT) return Stored::missing;
    reason = errortext(error);
    return Stored::unreadable;
  }
  Header header{};
  switch (readblock(file.get(), header.data(), header.size(), reason)) {
    case Block::whole: break;
    case Block::cut: return Stored::damaged;
    case Block::failed: return Stored::unreadable;
  }
  const std::optional<std::int64_t> size = regularfilesize(file.get());
  const std::int32_t count = getint32(header.data() + countoffset);
  const auto needed = static_cast<std::int64_t>(holddownheadersize) +
                      static_cast<std::int64_t>(count) * static_cast<std::int64_t>(holddownrecordsize);
  if (!size || count < 0 || count > holddownmaxrecords || *size < needed) return Stored::damaged;
  std::vector<unsigned char> data(static_cast<std::size_t>(count) * holddownrecordsize);
  switch (readblock(file.get(), data.data(), data.size(), reason)) {
    case Block::whole: break;
    case Block::cut: return Stored::damaged;
    case Block::failed: return Stored::unreadable;
  }
  const auto* id = reinterpret_cast<const char*>(header.data());
  history.idtext.assign(id, std::find(id, id + idsize, '\0'));
  history.year = getint32(header.data() + yearoffset);
  history.month = getint32(header.data() + monthoffset);
  history.day = getint32(header.data() + dayoffset);
  history.records = torecords(data.data(), static_cast<std::size_t>(count));
  return Stored::read;
}

// The bytes of the history at historypath as they are, whatever they hold.
bool readwhole(const AtPath& historypath, std::string& bytes) {
  const File file = readregularfile(historypath);
  if (!file) return false;
  const std::optional<std::int64_t> size = regularfilesize(file.get());
  if (!size) return false;
  bytes.resize(static_cast<std::size_t>(*size));
  return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

// The history about to be replaced, copied to HoldDown.bak's temporary
// name; backup is false when there is none to keep.
bool preparebackup(const AtPath& historypath, const HistoryWriter& writer, bool& backup) {
  backup = false;
  if (!pathexists(historypath)) return true;
  std::string bytes;
  if (!readwhole(historypath, bytes)) return false;
  const AtPath backuppath = holddownbackuppath(historypath);
  // A FIFO, a device or a socket there is no backup of ours to replace.
  if (!issymboliclink(backuppath) && isspecialfile(backuppath)) return false;
  const AtPath newpath = newhistorypath(backuppath);
  File file = createreplacement(newpath);
  if (!file) return false;
  bool ok = writer.write(file.get(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) &&
            startwriteback(file.get());
  const bool closed = std::fclose(file.release()) == 0;
  ok = ok && closed;
  if (!ok) removefile(newpath);
  backup = ok;
  return ok;
}

HistoryUpdate writtenif(bool ok) { return {ok ? HistoryState::written : HistoryState::unwritable, {}, {}, {}, {}}; }

// The new history beside the old one, written whole and synced; on any
// failure nothing is left of it. With backup the old history is prepared
// as HoldDown.bak too, once the new one is written whole.
bool preparehistory(const AtPath& historypath, const NodelistDate& date, const std::vector<Record>& records,
                    const HistoryWriter& writer, bool backup, PreparedHistory& prepared) {
  const Header header = makeheader(date, records.size());
  const AtPath newpath = newhistorypath(historypath);
  File file = createreplacement(newpath);
  if (!file) return false;
  bool ok = writer.write(file.get(), header.data(), header.size());
  for (std::size_t i = 0; ok && i < records.size(); ++i)
    ok = writer.write(file.get(), records[i].data(), records[i].size());
  ok = ok && startwriteback(file.get());
  const bool closed = std::fclose(file.release()) == 0;
  bool backedup = false;
  ok = ok && closed && (!backup || preparebackup(historypath, writer, backedup));
  if (!ok) {
    removefile(newpath);
    return false;
  }
  prepared = PreparedHistory{historypath, backedup};
  return true;
}

// A history that could not be written is not said to be re-created; why
// it was re-created goes into the result, for the caller to log and show.
HistoryUpdate startover(const Settings& settings, const NodelistDate& date, RecordStore& holddowns,
                        const AtPath& historypath, const HistoryWriter& writer, std::string_view why) {
  HistoryUpdate update = writtenif(true);
  if (!preparehistory(historypath, date, historyof(thisrunrecords(holddowns)), writer, settings.keepholddownbackup,
                      update.prepared))
    return writtenif(false);
  update.recreated = why;
  return update;
}

}  // namespace

bool writehistoryblock(std::FILE* file, const unsigned char* data, std::size_t size) {
  return std::fwrite(data, 1, size, file) == size;
}

AtPath newhistorypath(const AtPath& historypath) { return withsuffix(historypath, ".new"); }

std::string newhistorypath(const std::string& historypath) { return newhistorypath(AtPath(historypath)).path; }

std::string holddownbackuppath(const std::string& historypath) { return holddownbackuppath(AtPath(historypath)).path; }

AtPath holddownbackuppath(const AtPath& historypath) { return backupbeside(historypath); }

void recordholddown(const NodelistEntry& entry, const Settings&, RecordStore& holddowns) {
  if (entry.position.keyword != Keyword::hold && entry.position.keyword != Keyword::down) return;
  Record record{};
  putposition(record.data(), entry.position);
  const std::int64_t line = entry.linenumber <= std::numeric_limits<std::uint32_t>::max() ? entry.linenumber : 0;
  putint32(record.data() + weeksoffset, static_cast<std::int32_t>(static_cast<std::uint32_t>(line)));
  appendrecord(holddowns, record.data(), record.size());
}

HistoryUpdate prepareholddown(const Settings& settings, const NodelistDate& date, RecordStore& holddowns,
                              const AtPath& historypath, Findings& findings, const HistoryWriter& writer) {
  StoredHistory stored;
  std::string reason;
  switch (readstoredhistory(historypath, stored, reason)) {
    case Stored::missing: {
      HistoryUpdate update = writtenif(true);
      if (!preparehistory(historypath, date, historyof(thisrunrecords(holddowns)), writer, false, update.prepared))
        return writtenif(false);
      return update;
    }
    case Stored::unreadable: return {HistoryState::unreadable, reason, {}, {}, {}};
    case Stored::damaged:
      return startover(settings, date, holddowns, historypath, writer,
                       "Hold/down data damaged. Hold/down data re-created.");
    case Stored::read: break;
  }
  if (stored.idtext != storedid(date.idtext))
    return startover(settings, date, holddowns, historypath, writer, "ID mismatch. Hold/down data re-created.");
  const HistoryDate storeddate{stored.year, stored.month, stored.day};
  const std::int32_t storeddays = daycount(stored.day, stored.month, stored.year);
  const std::int32_t days = daycount(date.day, date.month, date.year);
  if (days < storeddays) {
    HistoryUpdate update =
        startover(settings, date, holddowns, historypath, writer, "Date mismatch. Hold/down data re-created.");
    update.stored = storeddate;
    return update;
  }
  // A later list moves the weeks on; the same list again only looks up
  // the weeks of the run that moved them, so it reports the same.
  const bool later = days > storeddays;
  std::vector<RunRecord> records = thisrunrecords(holddowns);
  // Equal records keep their lines in nodelist order.
  std::sort(records.begin(), records.end(), [](const RunRecord& a, const RunRecord& b) {
    const int image = std::memcmp(a.record.data(), b.record.data(), a.record.size());
    return image < 0 || (image == 0 && a.line < b.line);
  });
  std::sort(stored.records.begin(), stored.records.end(), imageless);
  for (RunRecord& run : records) {
    Record& record = run.record;
    const auto match = std::lower_bound(stored.records.begin(), stored.records.end(), record, positionless);
    const bool found = match != stored.records.end() && !positionless(record, *match);
    std::int64_t weeks = weeksof(record);
    if (found) weeks = later ? weeks + weeksof(*match) : weeksof(*match);
    putint32(record.data() + weeksoffset, clampweeks(weeks));
  }

  for (const RunRecord& run : records) {
    const EntryPosition position = getposition(run.record.data());
    const std::int32_t weeks = weeksof(run.record);
    if (position.keyword == Keyword::hold && weeks > settings.maxweekhold)
      writeerror(findings, position, run.line, std::to_string(weeks), "Weeks hold");
    else if (position.keyword == Keyword::down && weeks > settings.maxweekdown)
      writeerror(findings, position, run.line, std::to_string(weeks), "Weeks down");
  }
  HistoryUpdate update = writtenif(true);
  update.stored = storeddate;
  if (later &&
      !preparehistory(historypath, date, historyof(records), writer, settings.keepholddownbackup, update.prepared))
    return writtenif(false);
  return update;
}

bool placehistory(PreparedHistory& prepared, const HistoryWriter& writer) {
  if (!prepared.path) return true;
  const AtPath& path = *prepared.path;
  const AtPath backup = holddownbackuppath(path);
  const auto synced = [&writer](const AtPath& newpath) {
    const File file = reopenwritten(newpath);
    return file && writer.sync(file.get());
  };
  // Both synced before either is renamed: on the disk whole before any
  // name points at them.
  const bool ok = (!prepared.backup || synced(newhistorypath(backup))) && synced(newhistorypath(path)) &&
                  (!prepared.backup || writer.replace(newhistorypath(backup), backup)) &&
                  writer.rename(newhistorypath(path), path);
  drophistory(prepared);
  return ok;
}

void drophistory(PreparedHistory& prepared) {
  if (!prepared.path) return;
  removefile(newhistorypath(*prepared.path));
  if (prepared.backup) removefile(newhistorypath(holddownbackuppath(*prepared.path)));
  prepared = PreparedHistory{};
}

HistoryUpdate updateholddown(const Settings& settings, const NodelistDate& date, RecordStore& holddowns,
                             const AtPath& historypath, Findings& findings, Log& log, const HistoryWriter& writer) {
  HistoryUpdate update = prepareholddown(settings, date, holddowns, historypath, findings, writer);
  if (update.state != HistoryState::written) return update;
  const bool placing = update.prepared.path.has_value();
  if (!placehistory(update.prepared, writer)) return writtenif(false);
  if (placing) syncdirectoryof(historypath);
  if (!update.recreated.empty()) writelog(log, markinfo, update.recreated, "");
  return update;
}

bool recreateholddown(const NodelistDate& date, RecordStore& holddowns, const AtPath& historypath,
                      const HistoryWriter& writer) {
  PreparedHistory prepared;
  if (!preparehistory(historypath, date, historyof(thisrunrecords(holddowns)), writer, false, prepared) ||
      !placehistory(prepared, writer))
    return false;
  syncdirectoryof(historypath);
  return true;
}
