#include "checks/holddown.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "checks/recordfile.h"
#include "report/errorrecord.h"
#include "run/console.h"
#include "run/log.h"
#include "run/selection.h"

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

// This run's records, in nodelist order.
std::vector<Record> thisrunrecords(const RunState& state, ProgramFiles& files) {
  const std::size_t count = static_cast<std::size_t>(std::max<std::int32_t>(state.holddowncount, 0));
  const std::vector<unsigned char> data =
      readallrecords(files.holddowntmpfile.get(), files.holddowntmppath, count, holddownrecordsize);
  return torecords(data.data(), data.size() / holddownrecordsize);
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

enum class Stored { missing, damaged, read };

// Reads HoldDown.dat whole; its record count is believed only when the
// file is long enough to hold that many records.
Stored readstoredhistory(ProgramFiles& files, StoredHistory& history) {
  files.holddowndatfile = openfile(files.holddowndatpath, "rb");
  std::FILE* file = files.holddowndatfile.get();
  if (file == nullptr) return Stored::missing;
  Stored result = Stored::damaged;
  struct stat st {};
  Header header{};
  if (::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode) &&
      std::fread(header.data(), 1, header.size(), file) == header.size()) {
    const std::int32_t count = getint32(header.data() + countoffset);
    const auto needed = static_cast<std::int64_t>(holddownheadersize) +
                        static_cast<std::int64_t>(count) * static_cast<std::int64_t>(holddownrecordsize);
    if (count >= 0 && static_cast<std::int64_t>(st.st_size) >= needed) {
      std::vector<unsigned char> data(static_cast<std::size_t>(count) * holddownrecordsize);
      if (std::fread(data.data(), 1, data.size(), file) == data.size()) {
        const auto* id = reinterpret_cast<const char*>(header.data());
        history.idtext.assign(id, ::strnlen(id, idsize));
        history.year = getint32(header.data() + yearoffset);
        history.month = getint32(header.data() + monthoffset);
        history.day = getint32(header.data() + dayoffset);
        history.records = torecords(data.data(), static_cast<std::size_t>(count));
        result = Stored::read;
      }
    }
  }
  files.holddowndatfile.reset();
  return result;
}

File createnewfile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return File();
  File file(::fdopen(fd, "wb"));
  if (!file) ::close(fd);
  return file;
}

// The new history beside the old one, then renamed over it; on any
// failure the old history stays and the new file is removed.
bool writenewhistory(const ProgramFiles& files, const Header& header, const std::vector<Record>& records,
                     const HistoryWriter& writer) {
  const std::string newpath = newhistorypath(files);
  File file = createnewfile(newpath);
  if (!file) return false;
  bool ok = writer.write(file.get(), header.data(), header.size());
  for (std::size_t i = 0; ok && i < records.size(); ++i)
    ok = writer.write(file.get(), records[i].data(), records[i].size());
  ok = ok && writer.sync(file.get());
  const bool closed = std::fclose(file.release()) == 0;
  ok = ok && closed && writer.replace(newpath, files.holddowndatpath);
  if (!ok) std::remove(newpath.c_str());
  return ok;
}

bool savehistory(ProgramFiles& files, RunState& state, const std::vector<Record>& records,
                 const HistoryWriter& writer) {
  if (writenewhistory(files, makeheader(state, records.size()), records, writer)) return true;
  showmessage("Could not write hold/down data.");
  writelog(files.logfile.get(), "!", "Could not write hold/down data.", "");
  state.holddownwritefailed = true;
  return false;
}

bool recreate(ProgramFiles& files, RunState& state, const HistoryWriter& writer) {
  files.holddowndatfile.reset();
  return savehistory(files, state, thisrunrecords(state, files), writer);
}

// A history that could not be written is not said to be re-created.
void startover(ProgramFiles& files, RunState& state, const HistoryWriter& writer, std::string_view why) {
  if (recreate(files, state, writer)) writelog(files.logfile.get(), "*", why, "");
}

}  // namespace

bool writehistoryblock(std::FILE* file, const unsigned char* data, std::size_t size) {
  return std::fwrite(data, 1, size, file) == size;
}

bool synchistory(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0; }

bool replacehistory(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  // The rename itself reaches the disk with its directory; not every file
  // system can sync a directory, so that failure is no failure.
  const std::size_t slash = to.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : to.substr(0, slash + 1);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return true;
}

std::string newhistorypath(const ProgramFiles& files) { return files.holddowndatpath + ".new"; }

void recordholddown(const NodelistEntry& entry, RunState& state, ProgramFiles& files) {
  if (entry.keyword != keywordhold && entry.keyword != keyworddown) return;
  ++state.holddowncount;
  Record record{};
  putposition(record.data(), positionof(entry));
  putint32(record.data() + weeksoffset, 1);
  appendrecord(files.holddowntmpfile.get(), files.holddowntmppath, record.data(), record.size());
}

int updateholddown(const Settings& settings, RunState& state, ProgramFiles& files) {
  return updateholddown(settings, state, files, HistoryWriter{});
}

int updateholddown(const Settings& settings, RunState& state, ProgramFiles& files, const HistoryWriter& writer) {
  StoredHistory stored;
  switch (readstoredhistory(files, stored)) {
    case Stored::missing: recreateholddown(files, state, writer); return 0;
    case Stored::damaged:
      startover(files, state, writer, "Hold/down data damaged. Hold/down data re-created.");
      return 0;
    case Stored::read: break;
  }
  if (stored.idtext != storedid(state.idtext)) {
    startover(files, state, writer, "ID mismatch. Hold/down data re-created.");
    return 0;
  }
  const std::int32_t storeddays = daycount(stored.day, stored.month, stored.year);
  const std::int32_t days = daycount(state.day, state.month, state.year);
  if (days < storeddays) {
    startover(files, state, writer, "Date mismatch. Hold/down data re-created.");
    return 0;
  }
  // A later list moves the weeks on; the same list again only looks up
  // the weeks of the run that moved them, so it reports the same.
  const bool later = days > storeddays;
  std::vector<Record> records = thisrunrecords(state, files);
  std::sort(records.begin(), records.end(), imageless);
  std::sort(stored.records.begin(), stored.records.end(), imageless);
  for (Record& record : records) {
    const auto match = std::lower_bound(stored.records.begin(), stored.records.end(), record, positionless);
    const bool found = match != stored.records.end() && !positionless(record, *match);
    std::int64_t weeks = weeksof(record);
    if (found) weeks = later ? weeks + weeksof(*match) : weeksof(*match);
    putint32(record.data() + weeksoffset, clampweeks(weeks));
  }

  int findings = 0;
  for (const Record& record : records) {
    const EntryPosition position = getposition(record.data());
    const std::int32_t weeks = weeksof(record);
    if (position.keyword == keywordhold && weeks > settings.maxweekhold) {
      writeerror(files, position, std::to_string(weeks), "Weeks hold");
      ++findings;
    } else if (position.keyword == keyworddown && weeks > settings.maxweekdown) {
      writeerror(files, position, std::to_string(weeks), "Weeks down");
      ++findings;
    }
  }
  if (later) savehistory(files, state, records, writer);
  return findings;
}

void recreateholddown(ProgramFiles& files, RunState& state) { recreateholddown(files, state, HistoryWriter{}); }

void recreateholddown(ProgramFiles& files, RunState& state, const HistoryWriter& writer) {
  recreate(files, state, writer);
}
