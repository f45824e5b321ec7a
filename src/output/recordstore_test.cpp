#include "output/recordstore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr std::int32_t int32min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int64min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64max = std::numeric_limits<std::int64_t>::max();

struct Appended {
  EntryPosition position;
  std::int64_t line;
  std::string text;
};

auto fields(const EntryPosition& p) {
  return std::make_tuple(codeof(p.level), codeof(p.keyword), p.zone, p.region, p.host, p.hub, p.net, p.node);
}

// Every record read back as appended, in order, and nothing after them.
void expectreadback(const RecordStore& store, const std::vector<Appended>& appended, bool withtext) {
  EntryRecordReader reader(store, withtext);
  EntryRecord record;
  std::uint64_t lastplace = 0;
  for (std::size_t k = 0; k < appended.size(); ++k) {
    ASSERT_TRUE(reader.next(record)) << k;
    EXPECT_EQ(fields(record.position), fields(appended[k].position)) << k;
    EXPECT_EQ(record.line, appended[k].line) << k;
    EXPECT_EQ(record.text, withtext ? appended[k].text : "") << k;
    if (withtext) {
      EXPECT_EQ(entryrecordtext(store, record.part, record.textat), appended[k].text) << k;
    }
    // The places rise in the order appended.
    const std::uint64_t place = (std::uint64_t{record.part} << 32) | record.textat;
    if (k > 0) {
      EXPECT_LT(lastplace, place) << k;
    }
    lastplace = place;
  }
  EXPECT_FALSE(reader.next(record));
  EXPECT_EQ(store.count, static_cast<std::int64_t>(appended.size()));
}

// Neighbours that differ in every way a record can tell: no field, each one
// alone, the extremes of every field, lines that fall, jump or wrap, and
// codes no entry has (a record keeps what it was given).
std::vector<Appended> edgecases() {
  std::vector<Appended> cases;
  const EntryPosition plain{Level::host, Keyword::node, 2, 24, 240, 0, 240, 1};
  cases.push_back({EntryPosition{}, 0, ""});
  cases.push_back({EntryPosition{}, 1, "a"});
  cases.push_back({plain, 2, "same"});
  cases.push_back({plain, 3, "same"});
  for (int field = 0; field < 8; ++field) {
    for (const std::int32_t value : {int32min, -1, int32max, 0}) {
      EntryPosition p = plain;
      std::int32_t* const numbers[] = {nullptr, nullptr, &p.zone, &p.region, &p.host, &p.hub, &p.net, &p.node};
      if (field == 0)
        p.level = static_cast<Level>(value);
      else if (field == 1)
        p.keyword = static_cast<Keyword>(value);
      else
        *numbers[field] = value;
      cases.push_back({p, static_cast<std::int64_t>(cases.size()) + 7, std::string(field * 8, 'x')});
    }
  }
  for (const std::int64_t line :
       {int64max, int64min, std::int64_t{-1}, std::int64_t{0}, std::int64_t{0x100000001}, std::int64_t{5}}) {
    cases.push_back({plain, line, std::string(255, static_cast<char>(0xFF))});
  }
  EntryPosition extreme{static_cast<Level>(int32max),
                        static_cast<Keyword>(int32min),
                        int32min,
                        int32max,
                        int32min,
                        int32max,
                        int32min,
                        int32max};
  cases.push_back({extreme, int64max, "\x01"});
  cases.push_back({EntryPosition{}, int64min, "z"});
  return cases;
}

TEST(EntryRecords, ReadBackAsAppendedWithAndWithoutText) {
  const std::vector<Appended> cases = edgecases();
  for (const bool withtext : {true, false}) {
    RecordStore store;
    for (const Appended& a : cases) {
      if (withtext)
        appendentryrecord(store, a.position, a.line, a.text);
      else
        appendentryrecord(store, a.position, a.line);
    }
    expectreadback(store, cases, withtext);
  }
}

// The cases appended to a run's store, a few at a time into a block's
// joined behind it or straight into the run's; appended as they went in.
RecordStore joinedatrandom(const std::vector<Appended>& cases, std::mt19937& random, std::vector<Appended>& appended) {
  RecordStore run;
  std::size_t k = 0;
  while (k < cases.size()) {
    RecordStore block;
    const std::size_t take = random() % 5;
    const bool intorun = random() % 3 == 0;
    for (std::size_t i = 0; i < take && k < cases.size(); ++i, ++k) {
      appendentryrecord(intorun ? run : block, cases[k].position, cases[k].line, cases[k].text);
      appended.push_back(cases[k]);
    }
    appendrecords(run, std::move(block));
  }
  return run;
}

// Stores joined part by part read as one, whichever of them is empty and
// however the next record follows the joined ones: each part starts afresh.
TEST(EntryRecords, JoinedStoresReadAsOne) {
  const std::vector<Appended> cases = edgecases();
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::vector<Appended> appended;
    RecordStore run = joinedatrandom(cases, random, appended);
    expectreadback(run, appended, true);
  }
}

// The spans of stores joined part by part, each read by a reader of its
// own between its start and the next, give every record once, in order,
// numbered as appended; a store appended to directly is one span.
TEST(EntryRecords, SpansReadOnTheirOwnGiveTheWhole) {
  const std::vector<Appended> cases = edgecases();
  std::mt19937 random(9);
  for (int round = 0; round < 50; ++round) {
    std::vector<Appended> appended;
    RecordStore run = joinedatrandom(cases, random, appended);
    const std::vector<RecordStart> spans = recordspans(run);
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans.front().number, 0);
    const RecordStart end = recordsend(run);
    EXPECT_EQ(end.number, run.count);
    // Read last span first, so that none leans on the one before it.
    std::size_t read = 0;
    for (std::size_t s = spans.size(); s-- > 0;) {
      const RecordStart& to = s + 1 < spans.size() ? spans[s + 1] : end;
      ASSERT_LE(spans[s].number, to.number) << round << " " << s;
      EntryRecordReader reader(run, true, spans[s], to);
      EntryRecord record;
      for (auto at = static_cast<std::size_t>(spans[s].number); at < static_cast<std::size_t>(to.number); ++at) {
        ASSERT_TRUE(reader.next(record)) << round << " " << at;
        EXPECT_EQ(fields(record.position), fields(appended[at].position)) << round << " " << at;
        EXPECT_EQ(record.line, appended[at].line) << round << " " << at;
        EXPECT_EQ(record.text, appended[at].text) << round << " " << at;
        ++read;
      }
      EXPECT_FALSE(reader.next(record)) << round << " " << s;
    }
    EXPECT_EQ(read, appended.size()) << round;
    // More spans than one wherever a block was joined after records.
    if (round == 0) {
      EXPECT_GT(spans.size(), 1u);
    }
  }
  RecordStore direct;
  for (const Appended& a : cases) appendentryrecord(direct, a.position, a.line, a.text);
  EXPECT_EQ(recordspans(direct).size(), 1u);
  EXPECT_EQ(recordspans(RecordStore{}).size(), 1u);
  RecordStore none;
  EntryRecord record;
  EntryRecordReader empty(none, true, recordspans(none).front(), recordsend(none));
  EXPECT_FALSE(empty.next(record));
}

// A store cut into parts at any Zone, Region, Host or Hub entry holds the
// bytes of one store: each record there is told in full, recorded or not.
TEST(EntryRecords, SameBytesWhereverCutAtAPart) {
  const Keyword keywords[] = {Keyword::zone, Keyword::region, Keyword::host, Keyword::hub,
                              Keyword::node, Keyword::hold,   Keyword::down, Keyword::pvt};
  std::mt19937 random(11);
  for (int round = 0; round < 50; ++round) {
    RecordStore whole;
    RecordStore cut;
    RecordStore block;
    for (int k = 0; k < 200; ++k) {
      const EntryPosition p{static_cast<Level>(random() % 5),        keywords[random() % std::size(keywords)],
                            static_cast<std::int32_t>(random() % 3), static_cast<std::int32_t>(random() % 3),
                            static_cast<std::int32_t>(random() % 3), 0,
                            static_cast<std::int32_t>(random() % 3), static_cast<std::int32_t>(random() % 100)};
      const bool recorded = random() % 3 != 0;
      const bool part = p.keyword == Keyword::zone || p.keyword == Keyword::region || p.keyword == Keyword::host ||
                        p.keyword == Keyword::hub;
      if (part && random() % 2 == 0) appendrecords(cut, std::exchange(block, RecordStore{}));
      for (RecordStore* store : {&whole, &block}) {
        restartatpart(*store, p);
        if (recorded) appendentryrecord(*store, p, k * 3, "t");
      }
    }
    appendrecords(cut, std::move(block));
    std::vector<unsigned char> bytes;
    for (const std::vector<unsigned char>& part : cut.parts) bytes.insert(bytes.end(), part.begin(), part.end());
    ASSERT_EQ(whole.parts.size(), 1u);
    EXPECT_EQ(bytes, whole.parts[0]) << round;
    EXPECT_EQ(cut.count, whole.count);
  }
}

TEST(EntryRecords, SmallForNeighboursInOneNet) {
  RecordStore store;
  EntryPosition p{Level::host, Keyword::node, 2, 24, 240, 0, 240, 0};
  for (std::int32_t node = 1; node <= 1000; ++node) {
    p.node = node;
    appendentryrecord(store, p, node + 10);
  }
  ASSERT_EQ(store.parts.size(), 1u);
  // A flags byte and the node's step of one, past the first record.
  EXPECT_LE(store.parts[0].size(), 2u * 1000 + 16);
}

}  // namespace
