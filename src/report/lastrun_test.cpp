// LastRun.dat: its bytes, the choice of the list whose findings are read,
// every kind of damage, and writes that fail midway.
#include "report/lastrun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/checksum.h"
#include "testsupport/workfiles.h"

namespace {

namespace fs = std::filesystem;

std::string le(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  return out;
}

std::uint64_t sumof(const std::string& bytes) {
  Checksum sum;
  sum.add(bytes);
  return sum.sum();
}

// The file as its layout describes it, built without the writer.
struct Bytes {
  std::string body = "ZVLASTRN" + le(1, 4);
  std::string whole() const { return body + le(sumof(body), 8); }
};

std::string summarybytes(int year, int month, int day, int daynumber, std::int64_t entries, std::uint64_t checksum,
                         std::int64_t findings, std::int64_t texts) {
  return le(year, 4) + le(month, 4) + le(day, 4) + le(daynumber, 4) + le(entries, 8) + le(checksum, 8) +
         le(findings, 8) + le(texts, 8);
}

std::string findingbytes(const std::vector<std::int32_t>& numbers, const std::string& text) {
  std::string out;
  for (const std::int32_t n : numbers) out += le(static_cast<std::uint32_t>(n), 4);
  return out + le(text.size(), 4) + text;
}

ReportItem item(std::int32_t net, std::int32_t node, Keyword keyword, const std::string& text) {
  ReportItem i;
  i.position.keyword = keyword;
  i.position.zone = 2;
  i.position.region = 24;
  i.position.host = net;
  i.position.net = net;
  i.position.node = node;
  i.text = text;
  return i;
}

// A finding about the list: no position.
ReportItem listitem(const std::string& text) {
  ReportItem i;
  i.text = text;
  return i;
}

const std::string id = ";A TestNet Nodelist for";
const ListSummary week1{2023, 1, 6, 6, 120, 0x1111};
const ListSummary week2{2023, 1, 13, 13, 118, 0x2222};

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

  // A file of week1 with two findings and week2 with one, from the writer.
  void writetwoweeks() {
    ASSERT_TRUE(writelastrun(path(), id, nullptr, week1,
                             {item(240, 5, Keyword::node, "Empty phone field. "),
                              listitem("Same date as the list checked before, but different entries. ")}));
    LastRun stored;
    ASSERT_EQ(readlastrun(path(), pick(0), stored), LastRunState::read);
    ASSERT_TRUE(writelastrun(path(), id, &stored.lists[0], week2, {item(240, 7, Keyword::hold, "3 Weeks hold")}));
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
  expected.body += findingbytes({2, 24, 240, 0, 240, 5, 5}, f1) + findingbytes({0, 0, 0, 0, 0, 0, 0}, f2);
  expected.body += findingbytes({2, 24, 240, 0, 240, 7, 6}, "3 Weeks hold");
  EXPECT_EQ(file(), expected.whole());
  EXPECT_FALSE(fs::exists(newlastrunpath(path())));
}

TEST_F(LastRunFile, OnlyTheChosenListsFindingsAreRead) {
  writetwoweeks();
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
  ASSERT_TRUE(writelastrun(path(), longid, nullptr, week1, {item(240, 1, Keyword::node, longtext)}));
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
  std::vector<std::pair<std::string, std::string>> damaged = {
      {"", "empty"},
      {valid.substr(0, 27), "shorter than the least file"},
      {valid + "x", "a byte more"},
      {withfield(0, "ZVLASTRX"), "magic"},
      {withfield(8, le(2, 4)), "version"},
      {withfield(12, le(3, 4)), "three lists"},
      {withfield(12, le(1, 4)), "one list of two"},
      {withfield(16, le(257, 4)), "ID too long"},
      {withfield(16, le(0xffffffffu, 4)), "ID size beyond the file"},
      {withfield(summaries + 32, le(0x7fffffffffffffff, 8)), "finding count never allocated"},
      {withfield(summaries + 32, le(static_cast<std::uint64_t>(-1), 8)), "negative finding count"},
      {withfield(summaries + 32, le(3, 8)), "a finding more than stored"},
      {withfield(summaries + 40, le(1, 8)), "text bytes other than the texts"},
      {withfield(summaries + 40, le(0x7fffffffffffffff, 8)), "text bytes never allocated"},
      // The second list's date made the first's: dates must rise.
      {withfield(summaries + 48, le(2023, 4) + le(1, 4) + le(6, 4)), "dates not rising"},
      {withfield(summaries + 96 + 28, le(0xffffffffu, 4)), "text size beyond the file"},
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
  empty.body += le(0, 4) + le(0, 4);
  setfile(empty.whole());
  EXPECT_EQ(readlastrun(path(), none, stored), LastRunState::read);
  EXPECT_TRUE(stored.lists.empty());
}

TEST_F(LastRunFile, UnreadableFileIsNoDamage) {
  LastRun stored;
  // No file but a directory: nothing to read, nothing damaged.
  fs::create_directory(path());
  EXPECT_EQ(readlastrun(path(), pick(0), stored), LastRunState::unreadable);
  fs::remove(path());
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
  for (int k = 0;; ++k) {
    int step = 0;
    const bool written = writelastrun(path(), id, nullptr, week3, items, failingat(k, step));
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
  EXPECT_FALSE(writelastrun(path(), id, nullptr, week3, items));
  EXPECT_EQ(file(), now);
}
