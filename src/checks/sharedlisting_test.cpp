#include "checks/sharedlisting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "output/recordstore.h"
#include "testsupport/workfiles.h"

namespace {

// Selects the recording function, the record file and the search together, so that a test can't
// record into one file and search the other.
enum class Instance { phone, sysop };

// An entry line whose sysop and phone fields both hold text.
std::string line(const std::string& keyword, int number, const std::string& text) {
  // Both fields get the same text, so one list serves either instance. An empty keyword gives an
  // ordinary node line with a leading comma: line("", 5, "same") is
  // ",5,Bbs,Town,same,same,9600,CM".
  return keyword + "," + std::to_string(number) + ",Bbs,Town," + text + "," + text + ",9600,CM";
}

// One list's worth of state: result lines, records and the current entry pile up in it, so tests
// that need a clean start make a new one.
struct ListingRun {
  TestFiles t;
  Settings settings = defaultsettings();
  // Shared by all lines of a list, since a node line names no zone or net: its position follows
  // from the Zone, Region, Host and Hub lines parsed into this object before it.
  NodelistEntry entry;

  // The findings of one instance, in the order written.
  std::vector<std::string> findings(Instance which, const std::vector<std::string>& lines, int* found = nullptr) {
    // Parsing and recording alternate because the next line overwrites the entry's fields.
    for (const std::string& l : lines) {
      EXPECT_NO_THROW(parseline(l, settings, entry, t.findings)) << l;
      if (which == Instance::phone)
        recordphone(entry, settings, t.phone);
      else
        recordsysop(entry, settings, t.sysop);
    }
    // Taken after parsing and before the search, so that findings written by the parser are left
    // out of both the returned lines and the count.
    const std::size_t before = t.resultlines().size();
    const std::int64_t counted = t.findings.count;
    if (which == Instance::phone)
      findsharedphones(t.phone, t.findings);
    else
      findsharedsysops(t.sysop, t.findings);
    // The counter is handed back apart from the lines, so a test can check that the two agree.
    if (found != nullptr) *found = static_cast<int>(t.findings.count - counted);
    std::vector<std::string> written = t.resultlines();
    // Drops the lines that were there before the search; what remains keeps the order in which it
    // was written.
    written.erase(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(before));
    return written;
  }
};

// Takes its argument by value, so the caller's list keeps its order.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// "{}" in the expected lines stands for the instance's message text.
struct NetCase {
  const char* name;
  // In nodelist order, since each line's position depends on those above it.
  std::vector<std::string> lines;
  // Each line reads zone:region:host:hub:net/node/keyword number, the message, then the other
  // entry's zone:net (/node) and a blank. "2:24:240:0:240/5/5 {} 2:241 (/7) " is node 5 of net
  // 240, sharing its text with node 7 of net 241.
  std::vector<std::string> expected;
};

const std::vector<NetCase> netcases = {
    {"SameNet",
     {line("Zone", 2, "z"), line("Region", 24, "r"), line("Host", 240, "h"), line("", 1, "555-same"),
      line("Hub", 100, "555-same"), line("", 3, "555-same")},
     {}},
    {"TwoNetsNodes",
     {line("Zone", 2, "z"), line("Region", 24, "r"), line("Host", 240, "h1"), line("", 5, "555-same"),
      line("Host", 241, "h2"), line("", 7, "555-same")},
     {"2:24:240:0:240/5/5 {} 2:241 (/7) ", "2:24:241:0:241/7/5 {} 2:240 (/5) "}},
    {"TwoNetsHostAndHub",
     {line("Zone", 2, "z"), line("Region", 24, "r"), line("Host", 240, "555-same"), line("Host", 241, "h2"),
      line("Hub", 300, "555-same")},
     {"2:24:240:0:240/0/3 {} 2:241 (/300) ", "2:24:241:300:241/300/4 {} 2:240 (/0) "}},
    {"RegionLineAndNode",
     {line("Zone", 2, "z"), line("Region", 24, "555-same"), line("Host", 240, "h"), line("", 5, "555-same")},
     {}},
    {"NodeUnderRegionAndNode",
     {line("Zone", 2, "z"), line("Region", 24, "r"), line("", 9, "555-same"), line("Host", 240, "h"),
      line("", 5, "555-same")},
     {}},
    {"ZoneLineAndNode", {line("Zone", 2, "555-same"), line("Host", 240, "h"), line("", 5, "555-same")}, {}},
    {"TwoZones",
     {line("Zone", 1, "z1"), line("Region", 10, "r1"), line("", 3, "555-same"), line("Zone", 2, "555-same"),
      line("Host", 240, "h"), line("", 5, "x")},
     {"1:10:0:0:10/3/5 {} 2:2 (/0) ", "2:0:0:0:2/0/1 {} 1:10 (/3) "}},
    // "111-aaa" sorts first; three nets give each entry two findings.
    {"FirstSortedRecordInThreeNets",
     {line("Zone", 2, "z"), line("Region", 24, "r"), line("Host", 240, "h1"), line("", 1, "111-aaa"),
      line("Host", 241, "h2"), line("", 2, "111-aaa"), line("Host", 242, "h3"), line("", 3, "111-aaa")},
     {"2:24:240:0:240/1/5 {} 2:241 (/2) ", "2:24:240:0:240/1/5 {} 2:242 (/3) ", "2:24:241:0:241/2/5 {} 2:240 (/1) ",
      "2:24:241:0:241/2/5 {} 2:242 (/3) ", "2:24:242:0:242/3/5 {} 2:240 (/1) ", "2:24:242:0:242/3/5 {} 2:241 (/2) "}},
    // A text that begins another is a different text.
    {"PrefixIsNotEqual",
     {line("Zone", 2, "z"), line("Host", 240, "h1"), line("", 1, "49-30"), line("Host", 241, "h2"),
      line("", 2, "49-30-1")},
     {}},
    {"EmptyFields",
     {line("Zone", 2, "z"), line("Host", 240, "h1"), line("", 1, ""), line("Host", 241, "h2"), line("", 2, "")},
     {}},
    // The record holds a zero-ended text: a stray NUL ends it.
    {"StrayNulEndsTheText",
     {line("Zone", 2, "z"), line("Host", 240, "h1"), line("", 1, std::string("1b\0x", 4)), line("Host", 241, "h2"),
      line("", 2, std::string("1b\0y", 4))},
     {"2:0:240:0:240/1/5 {} 2:241 (/2) ", "2:0:241:0:241/2/5 {} 2:240 (/1) "}},
    // A net that comes back after another: its entries share nothing with
    // each other, each with the entry of the other net.
    {"NetComesBack",
     {line("Zone", 2, "z"), line("Host", 240, "h1"), line("", 1, "555-same"), line("Host", 241, "h2"),
      line("", 2, "555-same"), line("Host", 240, "h3"), line("", 3, "555-same")},
     {"2:0:240:0:240/1/5 {} 2:241 (/2) ", "2:0:241:0:241/2/5 {} 2:240 (/1) ", "2:0:241:0:241/2/5 {} 2:240 (/3) ",
      "2:0:240:0:240/3/5 {} 2:241 (/2) "}},
    // Region-level entries between the nets share with none of them.
    {"RegionEntriesBetweenNets",
     {line("Zone", 2, "z"), line("Region", 24, "555-same"), line("Host", 240, "h1"), line("", 1, "555-same"),
      line("Region", 25, "555-same"), line("", 2, "555-same"), line("Host", 241, "555-same")},
     {"2:24:240:0:240/1/5 {} 2:241 (/0) ", "2:25:241:0:241/0/3 {} 2:240 (/1) "}},
    // Texts alike in their first sixteen bytes and apart after them, and
    // texts of fifteen and sixteen bytes, one the other's beginning.
    {"AlikeInTheFirstSixteenBytes",
     {line("Zone", 2, "z"), line("Host", 240, "h0"), line("", 1, "1234567890123456-a"), line("Host", 241, "h1"),
      line("", 2, "1234567890123456-b"), line("Host", 242, "h2"), line("", 3, "1234567890123456-a"),
      line("Host", 243, "h3"), line("", 4, "123456789012345"), line("Host", 244, "h4"), line("", 5, "1234567890123456"),
      line("Host", 245, "h5"), line("", 6, "123456789012345")},
     {"2:0:243:0:243/4/5 {} 2:245 (/6) ", "2:0:245:0:245/6/5 {} 2:243 (/4) ", "2:0:240:0:240/1/5 {} 2:242 (/3) ",
      "2:0:242:0:242/3/5 {} 2:240 (/1) "}},
    // Only the first 64 characters are kept, so these two read alike.
    {"LongTextsCutTo64",
     {line("Zone", 2, "z"), line("Host", 240, "h1"), line("", 1, std::string(64, '1') + "x"), line("Host", 241, "h2"),
      line("", 2, std::string(64, '1') + "y")},
     {"2:0:240:0:240/1/5 {} 2:241 (/2) ", "2:0:241:0:241/2/5 {} 2:240 (/1) "}},
};

struct InstanceCase {
  Instance which;
  // Spelled out in the table below instead of being taken from the checked code, so a changed
  // wording makes the tests fail.
  const char* message;
  const char* name;
};
const InstanceCase instances[] = {
    {Instance::phone, "Phone also listed in net", "Phone"},
    {Instance::sysop, "Sysop also listed in net", "Sysop"},
};

// GoogleTest finds these overloads through the parameter's namespace and prints the case name in
// failures in place of the object's raw bytes.
void PrintTo(const NetCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const InstanceCase& c, std::ostream* os) { *os << c.name; }

// The tuple's order must match the order of the generators given to Combine below.
class SharedListing : public testing::TestWithParam<std::tuple<NetCase, InstanceCase>> {};

// The comparison ignores order, so the table may list its findings freely; the order is checked in
// the tests further down.
TEST_P(SharedListing, ReportsEveryEntryNamingTheOtherNet) {
  const auto& [c, instance] = GetParam();
  std::vector<std::string> expected;
  // Works on a copy, as replace changes the string. Each expected line must contain "{}": without
  // it find returns npos and replace throws std::out_of_range.
  for (std::string e : c.expected) expected.push_back(e.replace(e.find("{}"), 2, instance.message));
  ListingRun run;
  // Starts at -1 so that a count that was never filled in can't pass for the zero that many cases
  // expect.
  int found = -1;
  // Equal texts may come in any order among themselves.
  EXPECT_EQ(sorted(run.findings(instance.which, c.lines, &found)), sorted(expected));
  EXPECT_EQ(found, static_cast<int>(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedListing,
                         testing::Combine(testing::ValuesIn(netcases), testing::ValuesIn(instances)),
                         [](const testing::TestParamInfo<std::tuple<NetCase, InstanceCase>>& info) {
                           // Joins the two names, as in TwoNetsNodesPhone. GoogleTest wants these
                           // unique and made of letters, digits and underscores, so case names
                           // can't hold blanks or dashes.
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// The findings of one record, in Result's order: the records of its text
// before it, nearest first, then those after it, nearest first.
TEST(SharedListing, FindingsInOrderOfNearness) {
  ListingRun run;
  EXPECT_EQ(
      run.findings(Instance::phone, {line("Zone", 1, "z1"), line("", 5, "555-same"), line("Zone", 2, "z2"),
                                     line("Host", 240, "h1"), line("", 1, "555-same"), line("", 2, "555-same"),
                                     line("Host", 241, "h2"), line("", 3, "555-same"), line("Zone", 3, "555-same")}),
      (std::vector<std::string>{
          "1:0:0:0:1/5/5 Phone also listed in net 2:240 (/1) ",
          "1:0:0:0:1/5/5 Phone also listed in net 2:240 (/2) ",
          "1:0:0:0:1/5/5 Phone also listed in net 2:241 (/3) ",
          "1:0:0:0:1/5/5 Phone also listed in net 3:3 (/0) ",
          "2:0:240:0:240/1/5 Phone also listed in net 1:1 (/5) ",
          "2:0:240:0:240/1/5 Phone also listed in net 2:241 (/3) ",
          "2:0:240:0:240/1/5 Phone also listed in net 3:3 (/0) ",
          "2:0:240:0:240/2/5 Phone also listed in net 1:1 (/5) ",
          "2:0:240:0:240/2/5 Phone also listed in net 2:241 (/3) ",
          "2:0:240:0:240/2/5 Phone also listed in net 3:3 (/0) ",
          "2:0:241:0:241/3/5 Phone also listed in net 2:240 (/2) ",
          "2:0:241:0:241/3/5 Phone also listed in net 2:240 (/1) ",
          "2:0:241:0:241/3/5 Phone also listed in net 1:1 (/5) ",
          "2:0:241:0:241/3/5 Phone also listed in net 3:3 (/0) ",
          "3:0:0:0:3/0/1 Phone also listed in net 2:241 (/3) ",
          "3:0:0:0:3/0/1 Phone also listed in net 2:240 (/2) ",
          "3:0:0:0:3/0/1 Phone also listed in net 2:240 (/1) ",
          "3:0:0:0:3/0/1 Phone also listed in net 1:1 (/5) ",
      }));
}

// Random lists of zones, regions, hosts, hubs and nodes, each entry with
// one of a few texts: the same findings in the same order as comparing
// every pair of records of a text, at most ten named per record.
TEST(SharedListing, SameFindingsAsComparingEveryPair) {
  const char* const keywords[] = {"Zone", "Region", "Host", "Hub", "", "", "", ""};
  // Short texts, and longer ones alike in their first sixteen bytes.
  const char* const texts[] = {"11",
                               "11",
                               "11",
                               "22",
                               "22",
                               "33",
                               "1-234-567-8901-22",
                               "1-234-567-8901-2",
                               "1-234-567-8901-223",
                               "1-234-567-8901-3"};
  std::mt19937 random(14);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int n = 0; n < 300; ++n) {
    std::vector<std::string> lines{line("Zone", pick(1, 3), texts[pick(0, 9)])};
    const int count = pick(1, 40);
    for (int i = 0; i < count; ++i) {
      const std::string keyword = keywords[pick(0, 7)];
      const int number = keyword == "Zone" ? pick(1, 3) : keyword.empty() ? pick(1, 9) : pick(1, 4) * 10;
      lines.push_back(line(keyword, number, texts[pick(0, 9)]));
    }
    ListingRun run;
    for (const std::string& l : lines) {
      ASSERT_NO_THROW(parseline(l, run.settings, run.entry, run.t.findings)) << l;
      recordphone(run.entry, run.settings, run.t.phone);
    }
    // Each record's text and position, sorted by text, in nodelist order
    // within a text; then every pair of a text, nearest first.
    std::vector<std::pair<std::string, EntryPosition>> records;
    for (const Listing& listing : listingsof(run.t.phone)) records.emplace_back(listing.text, listing.position);
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto address = [](const EntryPosition& p) {
      return std::to_string(p.zone) + ":" + std::to_string(p.region) + ":" + std::to_string(p.host) + ":" +
             std::to_string(p.hub) + ":" + std::to_string(p.net) + "/" + std::to_string(p.node) + "/" +
             std::to_string(static_cast<int>(p.keyword));
    };
    const auto innet = [](const EntryPosition& p) { return p.level == Level::host || p.level == Level::hub; };
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const auto compare = [&](std::size_t j) {
        if (records[j].first != records[i].first) return;
        const EntryPosition& a = records[i].second;
        const EntryPosition& b = records[j].second;
        if (a.zone != b.zone || (innet(a) && innet(b) && a.net != b.net))
          expected.push_back(address(a) + " Phone also listed in net " + std::to_string(b.zone) + ":" +
                             std::to_string(b.net) + " (/" + std::to_string(b.node) + ") ");
      };
      const std::size_t before = expected.size();
      for (std::size_t j = i; j-- > 0;) compare(j);
      for (std::size_t j = i + 1; j < records.size(); ++j) compare(j);
      // The first ten named, the rest counted.
      const std::size_t places = expected.size() - before;
      if (places > 10) {
        const std::string at = expected.back().substr(0, expected.back().find(' ') + 1);
        expected.resize(before + 10);
        expected.push_back(at + "Phone also listed in " + std::to_string(places - 10) + " more nets. ");
      }
    }

    findsharedphones(run.t.phone, run.t.findings);
    EXPECT_EQ(run.t.resultlines(), expected) << n;
    EXPECT_EQ(run.t.findings.count, static_cast<std::int64_t>(expected.size())) << n;
  }
}

TEST(SharedPhone, UnpublishedIsNotRecordedInEitherCaseMode) {
  for (const bool casesensitive : {false, true}) {
    ListingRun run;
    run.settings.checkcasesensitive = casesensitive;
    EXPECT_TRUE(
        run.findings(Instance::phone, {line("Zone", 2, "2"), line("Host", 240, "h1"), line("", 1, "-Unpublished-"),
                                       line("Host", 241, "h2"), line("", 2, "-Unpublished-")})
            .empty())
        << casesensitive;
    // Only the host lines' phones were recorded.
    EXPECT_EQ(run.t.phone.count, 3) << casesensitive;
  }
}

// A phone without a digit is no number: never compared across nets,
// whatever the case mode; a sysop field of the same words is.
TEST(SharedPhone, FieldsWithoutDigitAreNotCompared) {
  for (const bool casesensitive : {false, true}) {
    const std::vector<std::string> lines = {
        line("Zone", 2, "z"),         line("Host", 240, "ha"),    line("", 1, "-unpublished-"),
        line("", 2, "Unpublished"),   line("", 3, "---"),         line("Host", 241, "hb"),
        line("", 4, "-unpublished-"), line("", 5, "Unpublished"), line("", 6, "---")};
    ListingRun phones;
    phones.settings.checkcasesensitive = casesensitive;
    EXPECT_TRUE(phones.findings(Instance::phone, lines).empty()) << casesensitive;
    EXPECT_EQ(phones.t.phone.count, 0) << casesensitive;
    ListingRun sysops;
    sysops.settings.checkcasesensitive = casesensitive;
    EXPECT_EQ(sysops.findings(Instance::sysop, lines).size(), 6u) << casesensitive;
  }
}

TEST(SharedPhone, PlaceholdersOfTheSectionAreNotRecorded) {
  ListingRun run;
  run.settings.phoneplaceholders.add("000-000-000");
  run.settings.phoneplaceholders.add("9-*");
  EXPECT_EQ(run.findings(Instance::phone, {line("Zone", 2, "z"), line("Host", 240, "ha"), line("", 1, "000-000-000"),
                                           line("", 2, "9-1"), line("", 3, "1-234"), line("Host", 241, "hb"),
                                           line("", 4, "000-000-000"), line("", 5, "9-1"), line("", 6, "1-234")}),
            (std::vector<std::string>{"2:0:240:0:240/3/5 Phone also listed in net 2:241 (/6) ",
                                      "2:0:241:0:241/6/5 Phone also listed in net 2:240 (/3) "}));
  EXPECT_EQ(run.t.phone.count, 2);  // the two 1-234; the zone's and hosts' fields hold no digit
}

// The search compares bytes in both modes and recordsysop ignores the settings, so the case must
// already be evened out in the entry's field when it is recorded. The setting therefore has to be
// in place before the first line is parsed.
TEST(SharedSysop, NamesDifferingInCaseAreDifferentOnlyWhenCaseSensitive) {
  const std::vector<std::string> lines = {line("Zone", 2, "z"), line("Host", 240, "h1"), line("", 1, "John_Doe"),
                                          line("Host", 241, "h2"), line("", 2, "john_doe")};
  {
    ListingRun run;
    run.settings.checkcasesensitive = true;
    EXPECT_TRUE(run.findings(Instance::sysop, lines).empty());
  }
  {
    ListingRun run;
    EXPECT_EQ(run.findings(Instance::sysop, lines),
              (std::vector<std::string>{"2:0:240:0:240/1/5 Sysop also listed in net 2:241 (/2) ",
                                        "2:0:241:0:241/2/5 Sysop also listed in net 2:240 (/1) "}));
  }
}

TEST(SharedListing, OtherAddressWithSignsAndExtremes) {
  // Two records of one text in different zones: each names the other's
  // zone, net and node, whatever their size and sign.
  struct Case {
    std::int32_t zone, net, node;
    const char* named;
  };
  const Case cases[] = {
      {1, 0, 0, "1:0 (/0)"},
      {-1, -20, -300, "-1:-20 (/-300)"},
      {2147483647, 2147483647, 2147483647, "2147483647:2147483647 (/2147483647)"},
      {-2147483647 - 1, -2147483647 - 1, -2147483647 - 1, "-2147483648:-2147483648 (/-2147483648)"},
  };
  for (const Case& c : cases) {
    ListingRun run;
    for (const EntryPosition& p : {EntryPosition{Level::host, Keyword::host, 7, 0, 5, 0, 5, 0},
                                   EntryPosition{Level::host, Keyword::host, c.zone, 0, c.net, 0, c.net, c.node}}) {
      NodelistEntry entry;
      entry.position = p;
      entry.linenumber = 1;
      entry.sysopfield = "x";
      recordsysop(entry, run.settings, run.t.sysop);
    }
    findsharedsysops(run.t.sysop, run.t.findings);
    const std::vector<std::string> written = run.t.resultlines();
    ASSERT_EQ(written.size(), 2u) << c.named;
    EXPECT_EQ(written[0], "7:0:5:0:5/0/3 Sysop also listed in net " + std::string(c.named) + " ");
  }
}

// A listing keeps its text (cut to 64 bytes, at a NUL), position and line
// as recorded, whatever the line's size.
TEST(SharedListingRecords, KeepTextCutTo64PositionAndLine) {
  ListingRun run;
  for (const std::string& l : {line("Zone", 2, "2"), line("Host", 240, std::string(70, '9'))}) {
    ASSERT_NO_THROW(parseline(l, run.settings, run.entry, run.t.findings));
    run.entry.linenumber += 0x100000001;
    recordphone(run.entry, run.settings, run.t.phone);
  }
  EXPECT_EQ(run.t.phone.count, 2);
  const std::vector<Listing> listings = listingsof(run.t.phone);
  ASSERT_EQ(listings.size(), 2u);
  EXPECT_EQ(listings[0].text, "2");
  EXPECT_EQ(listings[0].position.level, Level::zone);
  EXPECT_EQ(listings[0].position.keyword, Keyword::zone);
  EXPECT_EQ(listings[0].position.zone, 2);
  EXPECT_EQ(listings[0].position.net, 2);
  EXPECT_EQ(listings[0].line, 0x100000001);
  EXPECT_EQ(listings[1].text, std::string(64, '9'));
  EXPECT_EQ(listings[1].position.level, Level::host);
  EXPECT_EQ(listings[1].position.host, 240);
  EXPECT_EQ(listings[1].position.net, 240);
  EXPECT_EQ(listings[1].line, 0x200000002);
}

}  // namespace

namespace {

// count nodes, each the only node of a net of its own, all with one phone
// and one sysop.
std::vector<std::string> netsofone(int count) {
  std::vector<std::string> lines{line("Zone", 2, "z")};
  for (int n = 1; n <= count; ++n) {
    const std::string net = std::to_string(1000 + n);
    lines.push_back("Host," + net + ",Net,Town,Host_" + net + ",9-" + net + ",9600,CM");
    lines.push_back(line("", 1, "1-234-5678"));
  }
  return lines;
}

}  // namespace

// Up to ten other places an entry names them all, as it always did; from
// eleven on the first ten in the check's order (before it nearest first,
// then after it) and one finding that counts the rest.
TEST(SharedListing, AtMostTenPlacesNamedAndTheRestCounted) {
  for (const InstanceCase& instance : instances) {
    for (const int places : {10, 11, 14}) {
      ListingRun run;
      const std::vector<std::string> written = run.findings(instance.which, netsofone(places + 1));
      const std::string message = instance.message;
      const std::string more = message.substr(0, message.size() - 3);
      const std::size_t named = std::min(places, 10);
      ASSERT_EQ(written.size(), (places + 1) * (named + (places > 10 ? 1 : 0))) << places;
      // The fifth node: four before it, then those after it.
      std::vector<std::string> fifth;
      for (const std::string& w : written)
        if (w.rfind("2:0:1005:0:1005/1/5 ", 0) == 0) fifth.push_back(w.substr(20));
      std::vector<std::string> expected;
      for (const int net : {1004, 1003, 1002, 1001, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015})
        if (expected.size() < named && net <= 1000 + places + 1)
          expected.push_back(message + " 2:" + std::to_string(net) + " (/1) ");
      if (places > 10) expected.push_back(more + std::to_string(places - 10) + " more nets. ");
      EXPECT_EQ(fifth, expected) << instance.name << " " << places;
    }
  }
}

// 2,000 nodes in as many nets with one phone: eleven findings each, not
// 1,999.
TEST(SharedListing, TwoThousandSharingOnePhoneGiveBoundedFindings) {
  ListingRun run;
  int found = 0;
  const std::vector<std::string> written = run.findings(Instance::phone, netsofone(2000), &found);
  EXPECT_EQ(found, 2000 * 11);
  EXPECT_EQ(written.back(), "2:0:3000:0:3000/1/5 Phone also listed in 1989 more nets. ");
}

// Enough records for the neighbours to be compared in many tasks: texts
// shared by two, by a few and by none, their runs across the tasks' seams;
// on four threads the same findings in the same order as on one, also
// when the records were recorded in blocks of a net each and joined, as
// the threads of the loop record them, and are read span by span.
TEST(SharedListing, SameFindingsOnThreadsAsOnOne) {
  std::mt19937 random(30);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::vector<std::string> lines;
  for (int net = 1; net <= 1500; ++net) {
    lines.push_back(line("Host", net, "1-" + std::to_string(net)));
    for (int node = 1; node <= 60; ++node) {
      const int kind = pick(0, 9);
      const std::string text =
          kind == 0 ? "7-" + std::to_string(pick(0, 6000)) : "5-" + std::to_string(pick(0, 999999));
      lines.push_back(line("", node, text));
    }
  }
  struct Way {
    int threads;
    bool inblocks;
  };
  const Way ways[] = {{1, false}, {4, false}, {4, true}, {1, true}};
  std::vector<std::string> written[std::size(ways)];
  std::int64_t counted[std::size(ways)] = {};
  for (std::size_t w = 0; w < std::size(ways); ++w) {
    ListingRun run;
    RecordStore block;
    for (const std::string& l : lines) {
      ASSERT_NO_THROW(parseline(l, run.settings, run.entry, run.t.findings)) << l;
      if (ways[w].inblocks && run.entry.position.keyword == Keyword::host)
        appendrecords(run.t.phone, std::exchange(block, RecordStore{}));
      recordphone(run.entry, run.settings, ways[w].inblocks ? block : run.t.phone);
    }
    appendrecords(run.t.phone, std::move(block));
    if (ways[w].inblocks) {
      EXPECT_GT(recordspans(run.t.phone).size(), 1000U);
    }
    findsharedphones(run.t.phone, run.t.findings, static_cast<std::size_t>(ways[w].threads));
    written[w] = run.t.resultlines();
    counted[w] = run.t.findings.count;
  }
  EXPECT_GT(written[0].size(), 1000U);
  for (std::size_t w = 1; w < std::size(ways); ++w) {
    EXPECT_EQ(written[w], written[0]) << w;
    EXPECT_EQ(counted[w], counted[0]) << w;
  }
}
