#include "checks/holddown.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nodelist/nodelistdate.h"
#include "platform/atomicreplace.h"
#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

namespace {

namespace fs = std::filesystem;

// The identification line of a TestNet list of 2023; date as "January 6".
std::string listof(const std::string& date, int daynumber, const std::string& net = "TestNet") {
  return ";A " + net + " Nodelist for Friday, " + date + ", 2023 -- Day number " + std::to_string(daynumber) +
         " : 12345";
}

// Entries of zone 2, region 24 after the host line of net 240.
std::vector<std::string> net240(const std::vector<std::string>& entries) {
  std::vector<std::string> lines = {
      "Zone,2,Zone_2,Europe,Sysop,-Unpublished-,300,CM",
      "Region,24,Region_24,Germany,Sysop,-Unpublished-,300,CM",
      "Host,240,Net_240,Town,Sysop,49-1-1,300,CM",
  };
  for (const auto& e : entries) lines.push_back(e + ",Node,Town,Sysop,49-1-1,300,CM");
  return lines;
}

// The history as bytes, built from its layout alone.
std::string le32(std::int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xff);
  return bytes;
}
std::string header(const std::string& id, int year, int month, int day, int daynumber, int count) {
  std::string h = id;
  h.resize(260, '\0');
  return h + le32(year) + le32(month) + le32(day) + le32(daynumber) + le32(count);
}
const std::string testnet = ";A TestNet Nodelist for";
// A record of net 240 outside any hub.
std::string record240(int keyword, int node, int weeks) {
  std::string r;
  for (int v : {3, keyword, 2, 24, 240, 0, 240, node, weeks}) r += le32(v);
  return r;
}

std::string readbytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Outcome {
  int findings = 0;
  std::vector<std::string> result;
  std::vector<std::string> log;  // this run's lines, stamps masked
  std::string console;
  HistoryUpdate update;
  bool writefailed = false;  // the update said unwritable
};

// One program directory over a series of runs: each run records the Hold
// and Down entries of its list and then updates the history.
class Series {
 public:
  Series() { settings.checkholddown = true; }

  Outcome run(const std::string& idline, const std::vector<std::string>& lines,
              const HistoryWriter& writer = HistoryWriter{}) {
    t.holddown = RecordStore{};
    t.findings = Findings{};
    const std::size_t logstart = t.loglines().size();
    NodelistDate date;
    if (!idline.empty()) {
      date.idline = idline;
      readidline(date);
    }
    NodelistEntry entry;
    for (const auto& line : lines) {
      EXPECT_NO_THROW(parseline(line, settings, entry, t.findings)) << line;
      recordholddown(entry, settings, t.holddown);
    }
    Outcome out;
    const std::int64_t counted = t.findings.count;
    testing::internal::CaptureStdout();
    out.update = updateholddown(settings, date, t.holddown, historypath(), t.findings, t.log, writer);
    out.console = testing::internal::GetCapturedStdout();
    out.findings = static_cast<int>(t.findings.count - counted);
    out.result = t.resultlines();
    const std::vector<std::string> log = t.loglines();
    for (std::size_t i = logstart; i < log.size(); ++i) out.log.push_back(maskstamps(log[i]));
    out.writefailed = out.update.state == HistoryState::unwritable;
    EXPECT_EQ(out.update.reason.empty(), out.update.state != HistoryState::unreadable);
    EXPECT_EQ(out.findings, static_cast<int>(out.result.size()));
    // A failed write is the caller's to show and log, and so is a notice:
    // the result names the re-creation the log tells of.
    EXPECT_EQ(out.console, "");
    std::string notice;
    const std::string stamp = "*  DD.MM.YYYY HH:MM:SS ";
    for (const std::string& line : out.log)
      if (line.starts_with(stamp)) notice = line.substr(stamp.size(), line.size() - stamp.size() - 1);
    EXPECT_EQ(out.update.recreated, notice);
    return out;
  }

  std::string historypath() const { return t.dir() + "HoldDown.dat"; }
  std::string history() const { return readbytes(historypath()); }
  std::string backup() const { return readbytes(holddownbackuppath(historypath())); }
  bool hasbackup() const { return fs::exists(holddownbackuppath(historypath())); }
  void sethistory(const std::string& bytes) const {
    std::ofstream(historypath(), std::ios::binary | std::ios::trunc) << bytes;
  }
  bool newfileleft() const { return fs::exists(newhistorypath(historypath())); }

  TestFiles t;
  Settings settings = defaultsettings();
};

const std::vector<std::string> holddown = net240({"Hold,5", "Down,6", ",7"});
const std::string week1 = listof("January 6", 6);
const std::string week2 = listof("January 13", 13);
const std::string week3 = listof("January 20", 20);
const std::string week4 = listof("January 27", 27);

}  // namespace

TEST(HoldDown, FirstRunWritesTheListsEntriesInNodelistOrder) {
  Series s;
  s.settings.maxweekhold = s.settings.maxweekdown = 0;
  std::vector<std::string> lines = net240({"Down,9", "Hold,5", ",7", "Pvt,8"});
  lines.push_back("Hub,100,Hub,Town,Sysop,49-1-1,300,CM");
  lines.push_back("Hold,101,Node,Town,Sysop,49-1-1,300,CM");
  const Outcome out = s.run(week1, lines);
  EXPECT_EQ(out.findings, 0);
  EXPECT_TRUE(out.log.empty());
  std::string hub101;
  for (int v : {4, 6, 2, 24, 240, 100, 240, 101, 1}) hub101 += le32(v);
  EXPECT_EQ(s.history(), header(testnet, 2023, 1, 6, 6, 3) + record240(7, 9, 1) + record240(6, 5, 1) + hub101);
  EXPECT_FALSE(s.newfileleft());
}

TEST(HoldDown, WeeksGrowWithEachLaterList) {
  Series s;
  EXPECT_EQ(s.run(week1, holddown).findings, 0);
  EXPECT_EQ(s.run(week2, holddown).findings, 0);
  // Sorted by the stored bytes: Hold (6) before Down (7).
  EXPECT_EQ(s.history(), header(testnet, 2023, 1, 13, 13, 2) + record240(6, 5, 2) + record240(7, 6, 2));

  Outcome out = s.run(week3, holddown);
  EXPECT_EQ(out.result,
            (std::vector<std::string>{"2:24:240:0:240/5/6 3 Weeks hold", "2:24:240:0:240/6/7 3 Weeks down"}));
  EXPECT_TRUE(out.log.empty());

  // Node 5 goes Down: its weeks start again; node 7 is Hold for the first time.
  out = s.run(week4, net240({"Down,5", "Down,6", "Hold,7"}));
  EXPECT_EQ(out.result, (std::vector<std::string>{"2:24:240:0:240/6/7 4 Weeks down"}));
  EXPECT_EQ(s.history(),
            header(testnet, 2023, 1, 27, 27, 3) + record240(6, 7, 1) + record240(7, 5, 1) + record240(7, 6, 4));
}

TEST(HoldDown, FindingsFollowTheOrderOfTheStoredBytes) {
  Series s;
  s.settings.maxweekhold = 0;
  const auto lines = net240({"Hold,2", "Hold,1", "Hold,256"});
  s.run(week1, lines);
  // 256 is stored as 00 01 00 00 and so comes before 1 (01 00 00 00).
  EXPECT_EQ(s.run(week2, lines).result,
            (std::vector<std::string>{"2:24:240:0:240/256/6 2 Weeks hold", "2:24:240:0:240/1/6 2 Weeks hold",
                                      "2:24:240:0:240/2/6 2 Weeks hold"}));
}

TEST(HoldDown, SameListAgainKeepsTheHistoryAndTheFindings) {
  Series s;
  s.run(week1, holddown);
  const std::string first = s.history();
  EXPECT_EQ(s.run(week1, holddown).findings, 0);
  EXPECT_EQ(s.history(), first);

  s.run(week2, holddown);
  const Outcome moved = s.run(week3, holddown);
  ASSERT_EQ(moved.findings, 2);
  const std::string third = s.history();
  for (int again = 0; again < 2; ++again) {
    const Outcome out = s.run(week3, holddown);
    EXPECT_EQ(out.result, moved.result);
    EXPECT_TRUE(out.log.empty());
    EXPECT_EQ(s.history(), third);
  }
}

TEST(HoldDown, ListsWithoutIdentificationLineAreOneDate) {
  Series s;
  s.run("", holddown);
  const std::string first = s.history();
  EXPECT_EQ(first, header("", 0, 0, 0, 0, 2) + record240(6, 5, 1) + record240(7, 6, 1));
  for (int run = 0; run < 3; ++run) {
    EXPECT_EQ(s.run("", holddown).findings, 0);
    EXPECT_EQ(s.history(), first);
  }
}

TEST(HoldDown, OlderListOrOtherSeriesStartsOver) {
  struct Case {
    std::string idline;
    std::string log;
    std::string header;
  } cases[] = {
      {listof("January 10", 10), "Date mismatch. Hold/down data re-created. ", header(testnet, 2023, 1, 10, 10, 2)},
      {listof("January 20", 20, "OtherNet"), "ID mismatch. Hold/down data re-created. ",
       header(";A OtherNet Nodelist for", 2023, 1, 20, 20, 2)},
      {listof("January 20", 20, "testnet"), "ID mismatch. Hold/down data re-created. ",
       header(";A testnet Nodelist for", 2023, 1, 20, 20, 2)},
      {"", "ID mismatch. Hold/down data re-created. ", header("", 0, 0, 0, 0, 2)},
  };
  for (const Case& c : cases) {
    Series s;
    s.run(week1, holddown);
    s.run(week2, holddown);
    s.settings.maxweekhold = s.settings.maxweekdown = 0;  // a moved history would report all
    const Outcome out = s.run(c.idline, holddown);
    EXPECT_EQ(out.findings, 0) << c.idline;
    EXPECT_EQ(out.log, std::vector<std::string>{"*  DD.MM.YYYY HH:MM:SS " + c.log}) << c.idline;
    EXPECT_EQ(s.history(), c.header + record240(6, 5, 1) + record240(7, 6, 1)) << c.idline;
  }
}

TEST(HoldDown, KeywordAndPlaceArePartOfTheMatch) {
  Series s;
  s.settings.maxweekhold = s.settings.maxweekdown = 1;
  s.run(week1, net240({"Hold,5", "Down,6", "Hold,8", "Hold,9"}));
  std::vector<std::string> lines = net240({"Hold,6", "Hold,8"});
  lines.push_back("Hub,100,Hub,Town,Sysop,49-1-1,300,CM");
  lines.push_back("Hold,5,Node,Town,Sysop,49-1-1,300,CM");  // now under a hub
  lines.push_back("Host,250,Net_250,Town,Sysop,49-1-1,300,CM");
  lines.push_back("Hold,9,Node,Town,Sysop,49-1-1,300,CM");  // now in another net
  EXPECT_EQ(s.run(week2, lines).result, std::vector<std::string>{"2:24:240:0:240/8/6 2 Weeks hold"});
}

TEST(HoldDown, MaxWeekHoldZeroReportsEveryHoldOnceTheHistoryMoves) {
  Series s;
  s.settings.maxweekhold = 0;
  EXPECT_EQ(s.run(week1, holddown).findings, 0);
  const auto lines = net240({"Hold,5", "Down,6", "Hold,7"});
  const Outcome moved = s.run(week2, lines);
  EXPECT_EQ(moved.result,
            (std::vector<std::string>{"2:24:240:0:240/5/6 2 Weeks hold", "2:24:240:0:240/7/6 1 Weeks hold"}));
  EXPECT_EQ(s.run(week2, lines).result, moved.result);
}

TEST(HoldDown, LaterListWithoutHoldOrDownEntries) {
  Series s;
  s.settings.maxweekhold = 0;
  s.run(week1, holddown);
  EXPECT_EQ(s.run(week2, net240({",5", ",6"})).findings, 0);
  EXPECT_EQ(s.history(), header(testnet, 2023, 1, 13, 13, 0));
  // The history of the node is gone: it starts again at 1.
  EXPECT_EQ(s.run(week3, holddown).result, std::vector<std::string>{"2:24:240:0:240/5/6 1 Weeks hold"});
}

TEST(HoldDown, DamagedHistoryIsRecreated) {
  const std::string valid = header(testnet, 2023, 1, 6, 6, 2) + record240(6, 5, 1) + record240(7, 6, 1);
  const auto withcount = [&](std::int32_t count) { return valid.substr(0, 276) + le32(count) + valid.substr(280); };
  const std::string damaged[] = {
      "",
      valid.substr(0, 100),                // shorter than the header
      valid.substr(0, 280),                // no records
      valid.substr(0, valid.size() - 10),  // a record cut
      withcount(3),                        // more records counted than stored
      withcount(0x7fffffff),               // never allocated
      withcount(-1),
  };
  for (const std::string& bytes : damaged) {
    Series s;
    s.settings.maxweekhold = s.settings.maxweekdown = 0;
    s.sethistory(bytes);
    const Outcome out = s.run(week2, holddown);
    EXPECT_EQ(out.findings, 0) << bytes.size();
    EXPECT_EQ(out.log,
              std::vector<std::string>{"*  DD.MM.YYYY HH:MM:SS Hold/down data damaged. Hold/down data re-created. "})
        << bytes.size();
    EXPECT_EQ(s.history(), header(testnet, 2023, 1, 13, 13, 2) + record240(6, 5, 1) + record240(7, 6, 1));
  }

  // More records than any nodelist holds, in a file long enough for them
  // (sparse), are damage too, found before they are allocated.
  {
    Series s;
    s.sethistory(valid.substr(0, 276) + le32(holddownmaxrecords + 1));
    fs::resize_file(s.historypath(),
                    holddownheadersize + (holddownmaxrecords + std::uintmax_t{1}) * holddownrecordsize);
    const Outcome out = s.run(week2, holddown);
    EXPECT_EQ(out.log,
              std::vector<std::string>{"*  DD.MM.YYYY HH:MM:SS Hold/down data damaged. Hold/down data re-created. "});
    EXPECT_EQ(s.history(), header(testnet, 2023, 1, 13, 13, 2) + record240(6, 5, 1) + record240(7, 6, 1));
  }

  // Bytes after the counted records do no harm.
  Series s;
  s.sethistory(valid + "trailing");
  s.settings.maxweekhold = 0;
  const Outcome out = s.run(week2, holddown);
  EXPECT_TRUE(out.log.empty());
  EXPECT_EQ(out.result, std::vector<std::string>{"2:24:240:0:240/5/6 2 Weeks hold"});
}

TEST(HoldDown, HeaderIdIsReadUpToItsTerminator) {
  // What follows the terminator within the 257 bytes is not part of the ID.
  Series s;
  std::string stored = header(testnet, 2023, 1, 6, 6, 1) + record240(6, 5, 1);
  stored[testnet.size() + 1] = 'x';
  stored[258] = 'y';  // unused
  s.sethistory(stored);
  const Outcome out = s.run(week3, holddown);
  EXPECT_TRUE(out.log.empty());
  EXPECT_EQ(out.findings, 0);
  EXPECT_EQ(s.history(), header(testnet, 2023, 1, 20, 20, 2) + record240(6, 5, 2) + record240(7, 6, 1));
}

namespace {

// Fails the update at one of its steps: the k-th block written (after half
// of it has gone out), the sync, or the rename.
HistoryWriter failingat(int k, int& step) {
  HistoryWriter w;
  w.write = [k, &step](std::FILE* f, const unsigned char* data, std::size_t size) {
    if (step++ != k) return writehistoryblock(f, data, size);
    writehistoryblock(f, data, size / 2);
    return false;
  };
  w.sync = [k, &step](std::FILE* f) { return step++ != k && syncfile(f); };
  w.replace = [k, &step](const AtPath& from, const AtPath& to) { return step++ != k && replacefile(from, to); };
  w.rename = [k, &step](const AtPath& from, const AtPath& to) { return step++ != k && renamefile(from, to); };
  return w;
}

}  // namespace

TEST(HoldDown, FailedWriteKeepsTheOldHistory) {
  struct Case {
    std::string idline;
    std::vector<std::string> result;
  } cases[] = {
      {week3, {"2:24:240:0:240/5/6 3 Weeks hold", "2:24:240:0:240/6/7 3 Weeks down"}},  // moving on
      {listof("January 20", 20, "OtherNet"), {}},                                       // starting over
  };
  for (const Case& c : cases) {
    Series s;
    s.run(week1, holddown);
    s.run(week2, holddown);
    const std::string old = s.history();
    bool completed = false;
    for (int k = 0; !completed; ++k) {
      int step = 0;
      const Outcome out = s.run(c.idline, holddown, failingat(k, step));
      // Past the last step (1 header and 2 records written, then the sync
      // and the rename) the update goes through.
      completed = step <= k;
      if (completed) {
        EXPECT_EQ(k, 5);
        EXPECT_FALSE(out.writefailed);
        EXPECT_NE(s.history(), old);
        break;
      }
      EXPECT_EQ(s.history(), old) << k;
      EXPECT_FALSE(s.newfileleft()) << k;
      EXPECT_TRUE(out.writefailed) << k;
      // Nor is a history that could not be written said to be re-created.
      EXPECT_TRUE(out.log.empty()) << k;
      EXPECT_EQ(out.result, c.result) << k;
    }
  }
}

TEST(HoldDown, BackupKeepsTheReplacedHistoryForAnUndo) {
  EXPECT_EQ(holddownbackuppath("/opt/zorvane/HoldDown.dat"), "/opt/zorvane/HoldDown.bak");
  Series s;
  s.settings.keepholddownbackup = true;
  s.run(week1, holddown);
  EXPECT_FALSE(s.hasbackup());  // nothing was replaced
  const std::string first = s.history();
  s.run(week2, holddown);
  EXPECT_EQ(s.backup(), first);
  const std::string second = s.history();
  s.run(week2, holddown);  // the same list again writes nothing
  EXPECT_EQ(s.backup(), first);

  // Another network's list by mistake: the result says why, for the console.
  const Outcome mistaken = s.run(listof("January 20", 20, "OtherNet"), holddown);
  EXPECT_EQ(mistaken.update.recreated, "ID mismatch. Hold/down data re-created.");
  EXPECT_EQ(s.backup(), second);
  EXPECT_FALSE(s.newfileleft());
  EXPECT_FALSE(fs::exists(newhistorypath(holddownbackuppath(s.historypath()))));

  // Renamed back, the history goes on as if the mistaken run had not been.
  fs::rename(holddownbackuppath(s.historypath()), s.historypath());
  EXPECT_EQ(s.run(week3, holddown).result,
            (std::vector<std::string>{"2:24:240:0:240/5/6 3 Weeks hold", "2:24:240:0:240/6/7 3 Weeks down"}));

  // A damaged or older history is announced and kept the same way.
  const std::string third = s.history();
  const Outcome older = s.run(week1, holddown);
  EXPECT_EQ(older.update.recreated, "Date mismatch. Hold/down data re-created.");
  EXPECT_EQ(s.backup(), third);
  s.sethistory("damaged");
  EXPECT_EQ(s.run(week2, holddown).update.recreated, "Hold/down data damaged. Hold/down data re-created.");
  EXPECT_EQ(s.backup(), "damaged");
}

TEST(HoldDown, BothNewFilesAreSyncedBeforeEitherIsRenamed) {
  Series s;
  s.settings.keepholddownbackup = true;
  s.run(week1, holddown);
  std::vector<std::string> steps;
  HistoryWriter w;
  w.sync = [&](std::FILE* f) {
    steps.push_back("sync");
    return syncfile(f);
  };
  // The backup's rename syncs the directory; the history's leaves that to
  // whoever places the lasting files (here updateholddown).
  w.replace = [&](const AtPath& from, const AtPath& to) {
    steps.push_back("replace " + fs::path(to.path).filename().string());
    return replacefile(from, to);
  };
  w.rename = [&](const AtPath& from, const AtPath& to) {
    steps.push_back("rename " + fs::path(to.path).filename().string());
    return renamefile(from, to);
  };
  const std::string first = s.history();
  EXPECT_FALSE(s.run(week2, holddown, w).writefailed);
  EXPECT_EQ(steps, (std::vector<std::string>{"sync", "sync", "replace HoldDown.bak", "rename HoldDown.dat"}));
  EXPECT_EQ(s.backup(), first);
  EXPECT_FALSE(s.newfileleft());
}

TEST(HoldDown, WithoutTheSwitchNoBackup) {
  Series s;
  s.run(week1, holddown);
  s.run(week2, holddown);
  s.run(listof("January 20", 20, "OtherNet"), holddown);
  EXPECT_FALSE(s.hasbackup());
}

TEST(HoldDown, FailedWriteKeepsTheOldHistoryAndItsBackup) {
  for (const std::string& idline : {week3, listof("January 20", 20, "OtherNet")}) {
    Series s;
    s.settings.keepholddownbackup = true;
    s.run(week1, holddown);
    s.run(week2, holddown);
    const std::string old = s.history();
    const std::string oldbackup = s.backup();
    for (int k = 0;; ++k) {
      int step = 0;
      const Outcome out = s.run(idline, holddown, failingat(k, step));
      if (step <= k) {
        // Header and 2 records and the backup's write; then, as they are
        // placed, the backup's and the history's syncs, the backup's
        // rename and the history's.
        EXPECT_EQ(k, 8);
        EXPECT_FALSE(out.writefailed);
        EXPECT_EQ(s.backup(), old);
        break;
      }
      EXPECT_TRUE(out.writefailed) << k;
      EXPECT_EQ(s.history(), old) << k;
      // Once its rename has gone through the backup is the old history:
      // what the failed run would have replaced.
      EXPECT_TRUE(s.backup() == oldbackup || (k == 7 && s.backup() == old)) << k;
      EXPECT_FALSE(s.newfileleft()) << k;
      EXPECT_FALSE(fs::exists(newhistorypath(holddownbackuppath(s.historypath())))) << k;
      EXPECT_TRUE(out.log.empty()) << k;
    }
  }
}

TEST(HoldDown, HistoryThatCannotBeReadIsLeftAsItIs) {
  // Only a history that is not there is new; whatever else keeps it from
  // being read leaves it untouched and tells why.
  struct Case {
    const char* name;
    int error;
    void (*plant)(const Series& s);
  } cases[] = {
      {"a directory", EISDIR, [](const Series& s) { fs::create_directory(s.historypath()); }},
      {"a link to itself", ELOOP, [](const Series& s) { fs::create_symlink("HoldDown.dat", s.historypath()); }},
      {"no read permission", EACCES,
       [](const Series& s) { fs::permissions(s.historypath(), fs::perms::none, fs::perm_options::replace); }},
  };
  for (const Case& c : cases) {
    if (c.error == EACCES && ::geteuid() == 0) continue;  // root reads it all the same
    Series s;
    s.run(week1, holddown);
    s.run(week2, holddown);
    const std::string old = s.history();
    if (c.error != EACCES) fs::remove(s.historypath());
    c.plant(s);
    s.settings.maxweekhold = s.settings.maxweekdown = 0;  // a moved history would report all
    const Outcome out = s.run(week3, holddown);
    EXPECT_EQ(out.update.state, HistoryState::unreadable) << c.name;
    EXPECT_EQ(out.update.reason, std::strerror(c.error)) << c.name;
    EXPECT_EQ(out.findings, 0) << c.name;
    EXPECT_TRUE(out.log.empty()) << c.name;
    EXPECT_FALSE(s.newfileleft()) << c.name;
    switch (c.error) {
      case EISDIR: EXPECT_TRUE(fs::is_directory(s.historypath())); break;
      case ELOOP: EXPECT_EQ(fs::read_symlink(s.historypath()), "HoldDown.dat"); break;
      default:
        fs::permissions(s.historypath(), fs::perms::owner_read, fs::perm_options::add);
        EXPECT_TRUE(s.history() == old) << "HoldDown.dat changed";
    }
  }
}

TEST(HoldDown, KilledAnywhereLeavesTheOldOrTheNewHistory) {
  for (const std::string& idline : {week3, listof("January 20", 20, "OtherNet")}) {
    Series reference;
    reference.run(week1, holddown);
    reference.run(week2, holddown);
    const std::string old = reference.history();
    reference.run(idline, holddown);
    const std::string renewed = reference.history();
    ASSERT_NE(old, renewed);

    Series s;
    s.run(week1, holddown);
    s.run(week2, holddown);
    bool sawold = false, sawnew = false;
    for (int k = 0;; ++k) {
      std::fflush(nullptr);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // Dies at step k, half a block written and flushed; exit code 1
        // when the update got through first.
        int step = 0;
        HistoryWriter w;
        w.write = [&](std::FILE* f, const unsigned char* data, std::size_t size) {
          if (step++ != k) return writehistoryblock(f, data, size);
          writehistoryblock(f, data, size / 2);
          std::fflush(f);
          ::_exit(0);
        };
        w.sync = [&](std::FILE* f) {
          if (step++ == k) ::_exit(0);
          return syncfile(f);
        };
        w.replace = [&](const AtPath& from, const AtPath& to) {
          if (step++ == k) ::_exit(0);
          const bool done = replacefile(from, to);
          if (step++ == k) ::_exit(0);
          return done;
        };
        w.rename = [&](const AtPath& from, const AtPath& to) {
          if (step++ == k) ::_exit(0);
          const bool done = renamefile(from, to);
          if (step++ == k) ::_exit(0);
          return done;
        };
        s.run(idline, holddown, w);
        ::_exit(1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) == 1) break;
      const std::string now = s.history();
      EXPECT_TRUE(now == old || now == renewed) << "killed at step " << k;
      sawold = sawold || now == old;
      sawnew = sawnew || now == renewed;
      if (now == renewed) s.sethistory(old);
    }
    EXPECT_TRUE(sawold && sawnew);
    // What a killed run leaves beside the history does not disturb the next.
    s.run(idline, holddown);
    EXPECT_EQ(s.history(), renewed);
    EXPECT_FALSE(s.newfileleft());
  }
}

namespace {

// A run of the program on the fixture list with the given identification line.
RunOutput runprogram(const TempProgramDir& dir, const std::string& idline) {
  dir.write("nodelist.txt", idline + "\r\n" + sourcefile("src/checks/testdata/holddown_net240.txt"));
  return dir.run({"nodelist.txt"});
}

}  // namespace

TEST(HoldDownProgram, HistoryLastsFromRunToRun) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", "[general]\n[checks]\ncheckholddown\n");
  std::string hub101;
  for (int v : {4, 6, 2, 24, 240, 100, 240, 101, 3}) hub101 += le32(v);
  const std::string third = header(testnet, 2023, 1, 20, 20, 3) + record240(6, 5, 3) + record240(7, 6, 3) + hub101;
  for (const std::string& idline : {week1, week2, week3, week3}) {
    const RunOutput out = runprogram(dir, idline);
    EXPECT_EQ(out.exitcode, 0) << out.console;
  }
  EXPECT_EQ(dir.read("HoldDown.dat"), third);
  EXPECT_FALSE(dir.exists("HoldDown.tmp"));
  EXPECT_FALSE(dir.exists("HoldDown.dat.new"));
}

TEST(HoldDownProgram, HistoryThatCannotBeReadOrWrittenEndsTheRunWithCode8) {
  // A directory where the history is cannot be read; one where the new
  // history goes keeps it from being written.
  struct Case {
    const char* planted;
    std::string message;
    std::string text;
  } cases[] = {
      {"HoldDown.dat", "Could not read hold/down data.", std::strerror(EISDIR)},
      {"HoldDown.dat.new", "Could not write hold/down data.", ""},
  };
  for (const Case& c : cases) {
    TempProgramDir dir;
    dir.write("Zorvane.cfg", "[general]\n[checks]\ncheckholddown\n");
    dir.write(std::string(c.planted) + "/inside", "");
    const RunOutput out = runprogram(dir, week1);
    EXPECT_EQ(out.exitcode, 8) << c.planted;
    EXPECT_NE(out.console.find("\n " + c.message + "\n"), std::string::npos) << out.console;
    EXPECT_EQ(out.console.find("Thanks for using"), std::string::npos) << c.planted;
    const std::string log = maskstamps(dir.log());
    EXPECT_NE(log.find("!  DD.MM.YYYY HH:MM:SS " + c.message + " " + c.text +
                       "\n"
                       "*  DD.MM.YYYY HH:MM:SS Zorvane ended.\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(dir.read(std::string(c.planted) + "/inside"), "") << c.planted;
    for (const char* name : {"Result", "HoldDown.tmp", "HoldDown.dat", "HoldDown.dat.new"}) {
      if (name != std::string_view(c.planted)) {
        EXPECT_FALSE(dir.exists(name)) << c.planted << ": " << name;
      }
    }
  }
}

TEST(HoldDown, PreparedHistoryStaysAsideUntilPlaced) {
  Series s;
  s.settings.keepholddownbackup = true;
  s.run(week1, holddown);
  s.run(week2, holddown);
  const std::string old = s.history();
  const std::string oldbackup = s.backup();
  const std::string newbackup = newhistorypath(holddownbackuppath(s.historypath()));
  for (const bool place : {false, true}) {
    SCOPED_TRACE(place ? "placed" : "dropped");
    RecordStore records;
    Findings findings;
    NodelistDate date;
    date.idline = week3;
    readidline(date);
    NodelistEntry entry;
    for (const std::string& line : holddown) {
      parseline(line, s.settings, entry, findings);
      recordholddown(entry, s.settings, records);
    }
    HistoryUpdate update = prepareholddown(s.settings, date, records, s.historypath(), findings);
    ASSERT_EQ(update.state, HistoryState::written);
    // The stored history's date, for the caller to compare the list with.
    ASSERT_TRUE(update.stored.has_value());
    EXPECT_EQ(update.stored->day, 13);
    // Written whole beside the old files, which are as they were.
    EXPECT_TRUE(s.newfileleft());
    EXPECT_TRUE(fs::exists(newbackup));
    EXPECT_EQ(s.history(), old);
    EXPECT_EQ(s.backup(), oldbackup);
    if (place) {
      EXPECT_TRUE(placehistory(update.prepared));
      EXPECT_EQ(s.backup(), old);
      EXPECT_EQ(s.history().size(), old.size());
      EXPECT_NE(s.history(), old);
    } else {
      drophistory(update.prepared);
      EXPECT_EQ(s.history(), old);
      EXPECT_EQ(s.backup(), oldbackup);
    }
    EXPECT_FALSE(s.newfileleft());
    EXPECT_FALSE(fs::exists(newbackup));
  }
}
