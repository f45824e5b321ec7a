// LastRun.dat: its bytes, the choice of the list whose findings are read,
// a version 1 file read, every kind of damage, the backup, and writes that
// fail midway.
#include "report/lastrun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/checksum.h"
#include "common/xxh3.h"
#include "testsupport/workfiles.h"

namespace {

namespace fs = std::filesystem;

// Lowest byte first, whatever the host's byte order: le(257, 4) is 01 01 00 00. A negative int
// converts to two's complement, so its low bytes are right too.
std::string le(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  return out;
}

// Version 1's checksum.
std::uint64_t fnvsumof(const std::string& bytes) {
  Checksum sum;
  sum.add(bytes);
  return sum.sum();
}
std::uint64_t sumof(const std::string& bytes) { return xxh3(bytes); }

// The file as its layout describes it, built without the writer.
struct Bytes {
  std::string body = "ZVLASTRN" + le(2, 4);
  std::string whole() const { return body + le(sumof(body), 8); }
};
// A version 1 file as the program before version 2 wrote it.
struct Version1Bytes {
  std::string body = "ZVLASTRN" + le(1, 4);
  std::string whole() const { return body + le(fnvsumof(body), 8); }
};

std::string historybytes(int year, int month, int day, int daynumber, std::int64_t entries, std::int64_t total,
                         std::int64_t added, std::int64_t fixed, const std::vector<NetTotal>& nets) {
  std::string out = le(year, 4) + le(month, 4) + le(day, 4) + le(daynumber, 4) + le(entries, 8) + le(total, 8) +
                    le(static_cast<std::uint64_t>(added), 8) + le(static_cast<std::uint64_t>(fixed), 8) +
                    le(nets.size(), 4);
  for (const NetTotal& n : nets)
    out += le(static_cast<std::uint32_t>(n.zone), 4) + le(static_cast<std::uint32_t>(n.net), 4) + le(n.total, 4);
  return out;
}

// 48 bytes: four fields of 4, then four of 8. The finding count therefore stands at offset 32 and
// the text size at 40, which the damage test relies on.
std::string summarybytes(int year, int month, int day, int daynumber, std::int64_t entries, std::uint64_t checksum,
                         std::int64_t findings, std::int64_t texts) {
  return le(year, 4) + le(month, 4) + le(day, 4) + le(daynumber, 4) + le(entries, 8) + le(checksum, 8) +
         le(findings, 8) + le(texts, 8);
}

// numbers: the position's six and the keyword; with version 2 the
// first-seen date too.
std::string findingbytes(const std::vector<std::int32_t>& numbers, const std::string& text) {
  std::string out;
  for (const std::int32_t n : numbers) out += le(static_cast<std::uint32_t>(n), 4);
  return out + le(text.size(), 4) + text;
}

// The items' texts, kept for the whole test program.
ItemText kept(std::string_view text) {
  static ItemTextArena arena;
  return arena.keep(text);
}

ReportItem item(std::int32_t net, std::int32_t node, Keyword keyword, const std::string& text) {
  ReportItem i;
  i.position.keyword = keyword;
  i.position.zone = 2;
  i.position.region = 24;
  i.position.host = net;
  i.position.net = net;
  i.position.node = node;
  i.text = kept(text);
  return i;
}

// A finding about the list: no position.
ReportItem listitem(const std::string& text) {
  ReportItem i;
  i.text = kept(text);
  return i;
}

// 23 bytes, so the first summary in the file starts at 20 + 23 = 43.
const std::string id = ";A TestNet Nodelist for";
// Dates a week apart, since a file takes two lists only with rising dates. The checksums are plain
// markers, not sums of entry lines.
const ListSummary week1{2023, 1, 6, 6, 120, 0x1111};
const ListSummary week2{2023, 1, 13, 13, 118, 0x2222};

// Keeps no findings, yet the whole file is still checked.
const ListChoice none = [](const LastRun&) -> std::optional<std::size_t> { return std::nullopt; };
ListChoice pick(std::size_t index) {
  return [index](const LastRun&) -> std::optional<std::size_t> { return index; };
}

std::string readbytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class LastRunFile : public ::testing::Test {
 protected:
  std::string path() const { return t.dir() + "LastRun.dat"; }
  void setfile(const std::string& bytes) const { t.writefile("LastRun.dat", bytes); }
  std::string file() const { return readbytes(path()); }

  // A file of week1 with two findings and week2 with one, from the writer;
  // week2's finding first seen on week1's list.
  void writetwoweeks() {
    const std::vector<ReportItem> first = {item(240, 5, Keyword::node, "Empty phone field. "),
                                           listitem("Same date as the list checked before, but different entries. ")};
    const ListHistory h1 = historyof(week1, first, -1, -1);
    ASSERT_TRUE(writelastrun(path(), id, nullptr, week1, first, {h1}));
    LastRun stored;
    ASSERT_EQ(readlastrun(path(), pick(0), stored), LastRunState::read);
    std::vector<ReportItem> second = {item(240, 7, Keyword::hold, "3 Weeks hold")};
    second[0].since = datenumber(week1);
    ASSERT_TRUE(writelastrun(path(), id, &stored.lists[0], week2, second, {h1, historyof(week2, second, 1, 2)}));
  }

  // Generated findings of two weeks, n each: week1's written and read back
  // as the stored list, week2's (every third held when holds) with the
  // history of both.
  struct GeneratedWeeks {
    std::vector<ReportItem> before, now;
    LastRun stored;
    std::vector<ListHistory> history;
  };
  void writegeneratedweeks(int n, bool holds, GeneratedWeeks& w) {
    for (int i = 0; i < n; ++i) {
      w.before.push_back(item(240 + i % 7, i, Keyword::node, "Unknown normal flag x" + std::to_string(i % 13)));
      w.now.push_back(
          item(240 + i % 5, i, holds && i % 3 == 0 ? Keyword::hold : Keyword::node, std::string(1 + i % 40, 'y')));
      w.now.back().since = i % 2 == 0 ? 0 : datenumber(week1);
    }
    const std::vector<ListHistory> first = {historyof(week1, w.before, -1, -1)};
    ASSERT_TRUE(writelastrun(path(), id, nullptr, week1, w.before, first));
    ASSERT_EQ(readlastrun(path(), pick(0), w.stored), LastRunState::read);
    w.history = {first[0], historyof(week2, w.now, 3, 4)};
  }

  TestFiles t;
};

}  // namespace

TEST_F(LastRunFile, BytesAreThoseOfTheLayout) {
  writetwoweeks();
  Bytes expected;
  expected.body += le(2, 4) + le(id.size(), 4) + id;
  const std::string f1 = "Empty phone field. ";
  const std::string f2 = "Same date as the list checked before, but different entries. ";
  expected.body += summarybytes(2023, 1, 6, 6, 120, 0x1111, 2, static_cast<std::int64_t>(f1.size() + f2.size()));
  expected.body += summarybytes(2023, 1, 13, 13, 118, 0x2222, 1, 12);
  expected.body += le(2, 4) + historybytes(2023, 1, 6, 6, 120, 2, -1, -1, {{2, 240, 1}}) +
                   historybytes(2023, 1, 13, 13, 118, 1, 1, 2, {{2, 240, 1}});
  expected.body +=
      findingbytes({2, 24, 240, 0, 240, 5, 5, 20230106}, f1) + findingbytes({0, 0, 0, 0, 0, 0, 0, 20230106}, f2);
  expected.body += findingbytes({2, 24, 240, 0, 240, 7, 6, 20230106}, "3 Weeks hold");
  EXPECT_EQ(file(), expected.whole());
  EXPECT_FALSE(fs::exists(newlastrunpath(path())));

  LastRun stored;
  ASSERT_EQ(readlastrun(path(), pick(1), stored), LastRunState::read);
  EXPECT_EQ(stored.version, 2u);
  ASSERT_EQ(stored.history.size(), 2u);
  EXPECT_EQ(stored.history[1].added, 1);
  EXPECT_EQ(stored.history[1].fixed, 2);
  EXPECT_EQ(stored.history[0].added, -1);
  EXPECT_EQ(stored.history[0].nets.size(), 1u);
  EXPECT_EQ(stored.lists[1].findings[0].since, 20230106);
  EXPECT_TRUE(stored.lists[0].summary.hashed);
}

TEST_F(LastRunFile, HistoryKeepsTheLast104Lists) {
  std::vector<ListHistory> history;
  std::vector<ReportItem> items;
  for (int net = 1; net <= 3; ++net) items.push_back(item(net, 1, Keyword::node, "x"));
  items.push_back(item(2, 2, Keyword::node, "y"));
  for (int week = 0; week < 110; ++week) {
    const ListSummary s{2000 + week / 12, 1 + week % 12, 1, 1, week, 0};
    history.push_back(historyof(s, items, week > 0 ? 1 : -1, week > 0 ? 1 : -1));
  }
  const ListSummary current{history.back().year, history.back().month, history.back().day, 1, 109, 0};
  ASSERT_TRUE(writelastrun(path(), id, nullptr, current, items, history));
  LastRun stored;
  ASSERT_EQ(readlastrun(path(), none, stored), LastRunState::read);
  ASSERT_EQ(stored.history.size(), lasthistorymax);
  EXPECT_EQ(stored.history.front().entries, 110 - static_cast<std::int64_t>(lasthistorymax));
  EXPECT_EQ(stored.history.back().entries, 109);
  ASSERT_EQ(stored.history.back().nets.size(), 3u);
  EXPECT_EQ(stored.history.back().nets[1].net, 2);
  EXPECT_EQ(stored.history.back().nets[1].total, 2);
  EXPECT_EQ(stored.history.back().total, 4);
}

TEST_F(LastRunFile, Version1IsReadWithItsListsAsHistory) {
  // Bytes as the program wrote them before version 2: findings of both
  // lists, the older list's among them; no history, no first-seen dates.
  Version1Bytes v1;
  v1.body += le(2, 4) + le(id.size(), 4) + id;
  const std::string f1 = "Empty phone field. ";
  const std::string f2 = "Illegal baud rate 2400";
  v1.body += summarybytes(2023, 1, 6, 6, 120, 0x1111, 2, static_cast<std::int64_t>(f1.size() + f2.size()));
  v1.body += summarybytes(2023, 1, 13, 13, 118, 0x2222, 1, static_cast<std::int64_t>(f2.size()));
  v1.body += findingbytes({2, 24, 240, 0, 240, 5, 5}, f1) + findingbytes({2, 24, 241, 0, 241, 5, 5}, f2);
  v1.body += findingbytes({2, 24, 240, 0, 240, 7, 6}, f2);
  setfile(v1.whole());
  for (const std::size_t chosen : {0u, 1u}) {
    LastRun stored;
    ASSERT_EQ(readlastrun(path(), pick(chosen), stored), LastRunState::read) << chosen;
    EXPECT_EQ(stored.version, 1u);
    ASSERT_EQ(stored.lists.size(), 2u);
    // Its checksums are no digests of this program.
    EXPECT_FALSE(stored.lists[0].summary.hashed);
    EXPECT_TRUE(sameentries(stored.lists[1].summary, ListSummary{2023, 1, 13, 13, 118, 0x9999}));
    EXPECT_FALSE(sameentries(stored.lists[1].summary, ListSummary{2023, 1, 13, 13, 117, 0x2222}));
    // Every finding first seen on its own list.
    for (const StoredFinding& f : stored.lists[chosen].findings) EXPECT_EQ(f.since, chosen == 0 ? 20230106 : 20230113);
    ASSERT_EQ(stored.history.size(), 2u);
    EXPECT_EQ(stored.history[0].total, 2);
    EXPECT_EQ(stored.history[0].added, -1);
    EXPECT_EQ(stored.history[0].fixed, -1);
    ASSERT_EQ(stored.history[0].nets.size(), 2u);
    EXPECT_EQ(stored.history[0].nets[1].net, 241);
    EXPECT_EQ(stored.history[1].day, 13);
    EXPECT_EQ(stored.history[1].entries, 118);
    ASSERT_EQ(stored.history[1].nets.size(), 1u);
    EXPECT_EQ(stored.history[1].nets[0].total, 1);
  }
  // Damage in a version 1 file is damage too.
  std::string flipped = v1.whole();
  flipped[flipped.size() / 2] ^= 1;
  setfile(flipped);
  LastRun stored;
  EXPECT_EQ(readlastrun(path(), pick(0), stored), LastRunState::damaged);
}

TEST_F(LastRunFile, OnlyTheChosenListsFindingsAreRead) {
  writetwoweeks();
  // 0 and 1 choose that list; 2 stands for choosing none.
  for (const std::size_t chosen : {0u, 1u, 2u}) {
    LastRun stored;
    const ListChoice choose = [&](const LastRun& head) -> std::optional<std::size_t> {
      // The choice is made from the ID and the summaries.
      EXPECT_EQ(head.idtext, id);
      EXPECT_EQ(head.lists.size(), 2u);
      if (chosen == 2) return std::nullopt;
      return chosen;
    };
    ASSERT_EQ(readlastrun(path(), choose, stored), LastRunState::read);
    ASSERT_EQ(stored.lists.size(), 2u);
    EXPECT_EQ(stored.lists[0].summary.checksum, 0x1111u);
    EXPECT_EQ(stored.lists[1].summary.entries, 118);
    EXPECT_EQ(stored.lists[0].findingcount, 2);
    EXPECT_EQ(stored.lists[1].findingcount, 1);
    for (std::size_t i = 0; i < 2; ++i) {
      // The stored count is reported for both lists, but findings are filled only for the chosen
      // one.
      EXPECT_EQ(stored.lists[i].loaded, i == chosen) << chosen;
      EXPECT_EQ(stored.lists[i].findings.size(),
                i == chosen ? static_cast<std::size_t>(stored.lists[i].findingcount) : 0u);
    }
    if (chosen == 0) {
      const StoredList& l = stored.lists[0];
      EXPECT_EQ(l.textof(l.findings[0]), "Empty phone field. ");
      EXPECT_EQ(l.findings[0].position.keyword, Keyword::node);
      EXPECT_EQ(l.findings[0].position.net, 240);
      EXPECT_EQ(l.findings[1].position.keyword, Keyword::none);
    }
    if (chosen == 1) {
      EXPECT_EQ(stored.lists[1].textof(stored.lists[1].findings[0]), "3 Weeks hold");
    }
  }
}

TEST_F(LastRunFile, LongTextsAndIdsAreCutOrKept) {
  const std::string longtext(200000, 'x');  // more than one block
  const std::string longid(300, 'i');
  const std::vector<ReportItem> items = {item(240, 1, Keyword::node, longtext)};
  ASSERT_TRUE(writelastrun(path(), longid, nullptr, week1, items, {historyof(week1, items, -1, -1)}));
  LastRun stored;
  ASSERT_EQ(readlastrun(path(), pick(0), stored), LastRunState::read);
  EXPECT_EQ(stored.idtext, longid.substr(0, lastrunidmax));
  EXPECT_EQ(stored.lists[0].textof(stored.lists[0].findings[0]), longtext);
}

TEST_F(LastRunFile, MissingAndDamagedFiles) {
  LastRun stored;
  EXPECT_EQ(readlastrun(path(), pick(0), stored), LastRunState::missing);

  writetwoweeks();
  const std::string valid = file();
  const std::string body = valid.substr(0, valid.size() - 8);
  // A body with a correct checksum but a wrong field.
  const auto resummed = [](const std::string& b) { return b + le(sumof(b), 8); };
  const auto withfield = [&](std::size_t at, const std::string& bytes) {
    std::string b = body;
    b.replace(at, bytes.size(), bytes);
    return resummed(b);
  };
  const std::size_t summaries = 20 + id.size();
  const std::size_t history = summaries + 96;  // its count, then week1's (one net), then week2's
  const std::size_t historyentry = 52 + 12;
  const std::size_t findings = history + 4 + 2 * historyentry;
  std::vector<std::pair<std::string, std::string>> damaged = {
      {"", "empty"},
      {valid.substr(0, 27), "shorter than the least file"},
      {valid + "x", "a byte more"},
      {withfield(0, "ZVLASTRX"), "magic"},
      {withfield(8, le(3, 4)), "version"},
      {withfield(12, le(3, 4)), "three lists"},
      {withfield(12, le(1, 4)), "one list of two"},
      {withfield(16, le(257, 4)), "ID too long"},
      {withfield(16, le(0xffffffffu, 4)), "ID size beyond the file"},
      {withfield(summaries + 16, le(static_cast<std::uint64_t>(-1), 8)), "negative entries"},
      {withfield(summaries + 32, le(0x7fffffffffffffff, 8)), "finding count never allocated"},
      {withfield(summaries + 32, le(static_cast<std::uint64_t>(-1), 8)), "negative finding count"},
      {withfield(summaries + 32, le(3, 8)), "a finding more than stored"},
      {withfield(summaries + 40, le(1, 8)), "text bytes other than the texts"},
      {withfield(summaries + 40, le(0x7fffffffffffffff, 8)), "text bytes never allocated"},
      // The second list's date made the first's: dates must rise.
      {withfield(summaries + 48, le(2023, 4) + le(1, 4) + le(6, 4)), "dates not rising"},
      {withfield(history, le(105, 4)), "history too long"},
      {withfield(history, le(1, 4)), "history without the first list"},
      {withfield(history, le(0xffffffffu, 4)), "history count beyond the file"},
      {withfield(history + 4 + 8, le(13, 4)), "history dates not rising"},
      {withfield(history + 4 + 16, le(121, 8)), "history entries other than the list's"},
      {withfield(history + 4 + 24, le(3, 8)), "history total other than the list's"},
      {withfield(history + 4 + 32, le(0, 8)), "new without fixed"},
      {withfield(history + 4 + historyentry + 32, le(2, 8)), "more new than findings"},
      {withfield(history + 4 + historyentry + 40, le(static_cast<std::uint64_t>(-2), 8)), "negative fixed"},
      {withfield(history + 4 + 48, le(0xffffffu, 4)), "net count beyond the file"},
      {withfield(history + 4 + 52 + 8, le(0, 4)), "a net without findings"},
      {withfield(history + 4 + 52 + 8, le(3, 4)), "nets with more findings than the list"},
      {withfield(findings + 28, le(static_cast<std::uint32_t>(-1), 4)), "first-seen date below 0"},
      {withfield(findings + 32, le(0xffffffffu, 4)), "text size beyond the file"},
  };
  // Every cut and every flipped byte.
  for (std::size_t cut = 0; cut < valid.size(); ++cut) damaged.push_back({valid.substr(0, cut), "cut"});
  for (std::size_t at = 0; at < valid.size(); ++at) {
    std::string flipped = valid;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
    damaged.push_back({flipped, "flipped at " + std::to_string(at)});
  }
  for (const auto& [bytes, what] : damaged) {
    setfile(bytes);
    stored.idtext = "left over";
    EXPECT_EQ(readlastrun(path(), pick(0), stored), LastRunState::damaged) << what;
    EXPECT_TRUE(stored.idtext.empty() && stored.lists.empty()) << what;
  }
  // A file with no list at all is whole.
  Bytes empty;
  empty.body += le(0, 4) + le(0, 4) + le(0, 4);
  setfile(empty.whole());
  EXPECT_EQ(readlastrun(path(), none, stored), LastRunState::read);
  EXPECT_TRUE(stored.lists.empty());
}

TEST_F(LastRunFile, UnreadableFileIsNoDamage) {
  LastRun stored;
  // No file but a directory: nothing to read, nothing damaged.
  fs::create_directory(path());
  EXPECT_EQ(readlastrun(path(), pick(0), stored), LastRunState::unreadable);
  // The directory has to go before a file can be written at the same path.
  fs::remove(path());
  // Comes after the directory case, so that one is checked for root as well.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  writetwoweeks();
  fs::permissions(path(), fs::perms::none);
  EXPECT_EQ(readlastrun(path(), pick(0), stored), LastRunState::unreadable);
}

namespace {

// Fails at one of the steps: the k-th block written (after half of it has
// gone out), the sync or the rename.
LastRunWriter failingat(int k, int& step) {
  LastRunWriter w;
  const LastRunWriter real;
  w.write = [k, &step, real](std::FILE* f, std::string_view bytes) {
    if (step++ != k) return real.write(f, bytes);
    real.write(f, bytes.substr(0, bytes.size() / 2));
    return false;
  };
  w.sync = [k, &step](std::FILE* f) { return step++ != k && syncfile(f); };
  w.replace = [k, &step](const AtPath& from, const AtPath& to) { return step++ != k && replacefile(from, to); };
  w.rename = [k, &step](const AtPath& from, const AtPath& to) { return step++ != k && renamefile(from, to); };
  return w;
}

}  // namespace

TEST_F(LastRunFile, FailedWriteKeepsTheOldFile) {
  writetwoweeks();
  const std::string old = file();
  // Findings enough for a few blocks.
  std::vector<ReportItem> items;
  items.reserve(5000);
  for (int i = 0; i < 5000; ++i) items.push_back(item(240, i, Keyword::node, "Unknown normal flag xyz"));
  const ListSummary week3{2023, 1, 20, 20, 5000, 0x3333};
  const std::vector<ListHistory> history = {historyof(week3, items, -1, -1)};
  for (int k = 0;; ++k) {
    int step = 0;
    const bool written = writelastrun(path(), id, nullptr, week3, items, history, false, failingat(k, step));
    if (step <= k) {
      // Past the last step: several blocks, the checksum, the sync and the
      // rename have each failed once.
      EXPECT_GE(k, 6);
      EXPECT_TRUE(written);
      break;
    }
    EXPECT_FALSE(written) << k;
    EXPECT_EQ(file(), old) << k;
    EXPECT_FALSE(fs::exists(newlastrunpath(path()))) << k;
  }
  LastRun stored;
  ASSERT_EQ(readlastrun(path(), pick(0), stored), LastRunState::read);
  EXPECT_EQ(stored.lists[0].findings.size(), items.size());

  // A directory where the new file would go.
  fs::create_directory(newlastrunpath(path()));
  const std::string now = file();
  EXPECT_FALSE(writelastrun(path(), id, nullptr, week3, items, history));
  EXPECT_EQ(file(), now);
}

TEST_F(LastRunFile, BackupIsTheOldFileOnceTheNewIsWhole) {
  const std::string bak = lastrunbackuppath(path()).path;
  EXPECT_EQ(bak, t.dir() + "LastRun.bak");
  // Larger than a block, so that the copy takes several writes.
  const std::string old = "damaged " + std::string(100000, 'd');
  setfile(old);
  std::vector<ReportItem> items = {item(240, 1, Keyword::node, "Empty phone field. ")};
  const std::vector<ListHistory> history = {historyof(week1, items, -1, -1)};
  // Failing at each step of the copy or the new file: the file as it was,
  // the backup the older one or, once renamed, this one.
  for (int k = 0;; ++k) {
    t.writefile("LastRun.bak", "an older backup");
    int step = 0;
    const bool written = writelastrun(path(), id, nullptr, week1, items, history, true, failingat(k, step));
    if (step <= k) {
      EXPECT_TRUE(written);
      break;
    }
    EXPECT_FALSE(written) << k;
    EXPECT_TRUE(file() == old) << k;
    EXPECT_TRUE(readbytes(bak) == "an older backup" || readbytes(bak) == old) << k;
    EXPECT_FALSE(fs::exists(newlastrunpath(path())) || fs::exists(newlastrunpath(bak))) << k;
  }
  EXPECT_TRUE(readbytes(bak) == old);
  LastRun stored;
  EXPECT_EQ(readlastrun(path(), pick(0), stored), LastRunState::read);
  // A link planted where the backup is written is removed, never written
  // through.
  const std::string victim = t.writefile("victim", "not to be touched");
  fs::create_symlink(victim, newlastrunpath(bak));
  const std::string now = file();
  EXPECT_TRUE(writelastrun(path(), id, nullptr, week1, items, history, true));
  EXPECT_EQ(readbytes(victim), "not to be touched");
  EXPECT_TRUE(readbytes(bak) == now);
  EXPECT_FALSE(fs::exists(fs::symlink_status(newlastrunpath(bak))));
  // Without a file there is nothing to keep, and the backup stays.
  fs::remove(path());
  ASSERT_TRUE(writelastrun(path(), id, nullptr, week1, items, history, true));
  EXPECT_TRUE(readbytes(bak) == now);
}

TEST_F(LastRunFile, MadeOnThreadsTheSameBytes) {
  // Findings of both lists for several batches of pieces, and a write that
  // fails in the middle of them.
  GeneratedWeeks w;
  ASSERT_NO_FATAL_FAILURE(writegeneratedweeks(150000, true, w));
  const std::vector<ReportItem>& before = w.before;
  const std::vector<ReportItem>& now = w.now;
  LastRun& stored = w.stored;
  const std::vector<ListHistory>& history = w.history;
  // Counted in pieces, a net's findings on both sides of a seam: the same
  // nets and totals.
  for (const std::vector<ReportItem>* items : {&before, &now}) {
    const ListHistory one = historyof(week2, *items, 3, 4);
    const ListHistory pieces = historyof(week2, *items, 3, 4, true);
    ASSERT_EQ(pieces.nets.size(), one.nets.size());
    for (std::size_t k = 0; k < one.nets.size(); ++k) {
      EXPECT_EQ(pieces.nets[k].zone, one.nets[k].zone);
      EXPECT_EQ(pieces.nets[k].net, one.nets[k].net);
      EXPECT_EQ(pieces.nets[k].total, one.nets[k].total);
    }
  }
  std::vector<ReportItem> onenet(40000, item(250, 1, Keyword::node, "Unknown normal flag"));
  const ListHistory counted = historyof(week2, onenet, 3, 4, true);
  ASSERT_EQ(counted.nets.size(), 1u);
  EXPECT_EQ(counted.nets[0].total, 40000);
  std::string bytes[2];
  for (const bool threaded : {false, true}) {
    // Threaded, the findings given in two parts as the report arranges them.
    const std::span<const ReportItem> all(now);
    const FindingParts parts = threaded ? FindingParts{all.first(1000), all.subspan(1000)} : FindingParts{all, {}};
    WrittenLastRun written = startlastrun(path(), id, &stored.lists[0], week2, parts, history, false, {}, threaded);
    ASSERT_TRUE(finishlastrun(written));
    bytes[threaded ? 1 : 0] = file();
  }
  EXPECT_GT(bytes[0].size(), std::size_t{10'000'000});
  EXPECT_EQ(bytes[1], bytes[0]);
  const std::string old = file();
  for (const int k : {1, 20, 60}) {
    int step = 0;
    WrittenLastRun written =
        startlastrun(path(), id, &stored.lists[0], week2, {now, {}}, history, false, failingat(k, step), true);
    EXPECT_FALSE(finishlastrun(written)) << k;
    EXPECT_EQ(file(), old) << k;
    EXPECT_FALSE(fs::exists(newlastrunpath(path()))) << k;
  }
}

TEST_F(LastRunFile, StoredFindingsWrittenAheadTheSameBytes) {
  GeneratedWeeks w;
  ASSERT_NO_FATAL_FAILURE(writegeneratedweeks(30000, false, w));
  const std::vector<ReportItem>& now = w.now;
  LastRun& stored = w.stored;
  const std::vector<ListHistory>& history = w.history;
  WrittenLastRun plain = startlastrun(path(), id, &stored.lists[0], week2, {now, {}}, history, false, {}, true);
  ASSERT_TRUE(finishlastrun(plain));
  const std::string expected = file();
  // The history foreseen with other counts (the same size), with more nets
  // (the findings ahead further out than the header's end: the file is
  // written over from its start) and with fewer.
  std::vector<ListHistory> morenets = history;
  morenets.back().nets.push_back({9, 9, 1});
  const std::vector<ListHistory> fewer = {history.back()};
  std::vector<ListHistory> recounted = history;
  recounted.back().added = -1;
  recounted.back().fixed = -1;
  for (const std::vector<ListHistory>* foreseen :
       std::vector<const std::vector<ListHistory>*>{&recounted, &morenets, &fewer}) {
    LastRunAhead ahead = writestoredahead(path(), id, stored.lists[0], *foreseen, false, true);
    ASSERT_TRUE(fs::exists(newlastrunpath(path())));
    WrittenLastRun written =
        startlastrun(path(), id, &stored.lists[0], week2, {now, {}}, history, false, {}, true, &ahead);
    ASSERT_TRUE(finishlastrun(written));
    EXPECT_EQ(file(), expected) << foreseen->size() << " " << foreseen->back().nets.size();
  }
  // Used, not written again: a byte changed in the findings written ahead
  // is in the file, and summed.
  {
    LastRunAhead ahead = writestoredahead(path(), id, stored.lists[0], recounted, false, true);
    {
      std::fstream changed(newlastrunpath(path()), std::ios::in | std::ios::out | std::ios::binary);
      changed.seekp(static_cast<std::streamoff>(ahead.at) + 40);
      changed.put('#');
    }
    WrittenLastRun written =
        startlastrun(path(), id, &stored.lists[0], week2, {now, {}}, history, false, {}, true, &ahead);
    ASSERT_TRUE(finishlastrun(written));
    const std::string bytes = file();
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_NE(bytes, expected);
    EXPECT_EQ(bytes[ahead.at + 40], '#');
    LastRun read;
    EXPECT_EQ(readlastrun(path(), none, read), LastRunState::read);
    ASSERT_TRUE(writelastrun(path(), id, &stored.lists[0], week2, now, history));
  }
  // Not handed over: removed, the old file left.
  {
    const LastRunAhead dropped = writestoredahead(path(), id, stored.lists[0], history, false, true);
    ASSERT_TRUE(fs::exists(newlastrunpath(path())));
  }
  EXPECT_FALSE(fs::exists(newlastrunpath(path())));
  EXPECT_EQ(file(), expected);
}
