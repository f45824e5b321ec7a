// The index of the nets: parts, names, runs, heads and order; the per-net
// header and the index's two forms.
#include "report/netreports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/workfiles.h"

namespace {

// The items' texts, which outlive them.
ItemText kept(std::string_view text) {
  static ItemTextArena arena;
  return arena.keep(text);
}

// The items all have the same text, so rows can differ only through the place and the new mark. A
// 0 means no such level: at(2, 24, 0, 0) belongs to region 24 itself.
ReportItem at(std::int32_t zone, std::int32_t region, std::int32_t host, std::int32_t hub, bool isnew = false) {
  ReportItem item;
  item.position = EntryPosition{Level::none, Keyword::node, zone, region, host, hub, host, 1};
  item.text = kept("Empty phone field. ");
  item.isnew = isnew;
  return item;
}

NetDirectory directoryof(const std::vector<std::string>& lines, const Settings& settings) {
  NetDirectory directory;
  std::int64_t number = 0;
  for (const std::string& line : lines) notenetline(directory, settings, line, ++number);
  return directory;
}

}  // namespace

// Net 240 lies in two stretches of the report, items 5 to 7 under region 24 and item 9 under
// region 25, with net 241 between them at 8. Its row gathers both and still sorts before 241.
// Items 5, 6 and 7 differ only in their hub and share one run: a hub makes no part.
TEST(NetIndex, OnePartPerNetSortedByAddress) {
  // In report order: zone level, region level, hosts with their hubs; a
  // host number standing twice in zone 2 (regions 24 and 25), zone 0 for
  // entries before any Zone line.
  const std::vector<ReportItem> items = {
      at(0, 0, 0, 0),    at(0, 0, 240, 0),  at(2, 0, 0, 0),      at(2, 0, 0, 0),
      at(2, 24, 0, 0),   at(2, 24, 240, 0), at(2, 24, 240, 100), at(2, 24, 240, 200),
      at(2, 24, 241, 0), at(2, 25, 240, 0), at(3, 30, 300, 0),
  };
  // The directory has no heads, so the rows come from the items alone and head stays null.
  const std::vector<NetRow> rows = netindex(NetDirectory{}, defaultsettings(), items, {});
  struct Expected {
    std::string file;
    std::string range;
    std::string address;
    // Half-open index pairs into items: {5, 8} is items 5, 6 and 7.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
  };
  const std::vector<Expected> expected = {
      {"0.txt", "Zone 0: ", "0:0", {{0, 1}}},
      {"0-240.txt", "Zone 0, Host 240: ", "0:240", {{1, 2}}},
      {"2.txt", "Zone 2: ", "2:2", {{2, 4}}},
      {"2-24.txt", "Zone 2, Region 24: ", "2:24", {{4, 5}}},
      {"2-240.txt", "Zone 2, Host 240: ", "2:240", {{5, 8}, {9, 10}}},
      {"2-241.txt", "Zone 2, Host 241: ", "2:241", {{8, 9}}},
      {"3-300.txt", "Zone 3, Host 300: ", "3:300", {{10, 11}}},
  };
  ASSERT_EQ(rows.size(), expected.size());
  std::int64_t total = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].file, expected[i].file);
    EXPECT_EQ(rows[i].range, expected[i].range);
    EXPECT_EQ(rows[i].address, expected[i].address);
    EXPECT_EQ(rows[i].runs, expected[i].runs) << rows[i].file;
    EXPECT_EQ(rows[i].head, nullptr);
    total += rows[i].total;
  }
  // 1 + 1 + 2 + 1 + 4 + 1 + 1 = 11: no item is dropped or counted twice.
  EXPECT_EQ(total, static_cast<std::int64_t>(items.size()));
  EXPECT_TRUE(netindex(NetDirectory{}, defaultsettings(), {}, {}).empty());
}

// Every Zone, Region and Host line gives a row, with findings or without,
// named as the list writes it; new and fixed counted per net; the range
// leaves the others out.
TEST(NetIndex, HeadsCleanNetsAndCounts) {
  Settings settings = defaultsettings();
  const std::vector<std::string> lines = {
      "Zone,2,Zone_Two,Town,Zed_Sysop,49-1,300,CM",
      ",3,Node,Town,N,49-2,300,CM",
      "Region,24,Region_24,Town,Rolf,49-3,300,CM",
      "HOST,300,Net_300,Town,Hans_Host,49-4,300,CM",
      "Host,240,Net_240,Town,Host_Sysop,49-5,300,CM",
      "Hub,100,Hub,Town,H,49-6,300,CM",
      ";Host,999,comment,x,y",
      "Host,240,Again,Town,Other,49-7,300,CM",
  };
  const NetDirectory directory = directoryof(lines, settings);
  // Eight lines give five heads: the node, the hub and the commented Host give none, and HOST
  // counts as Host. Both Host 240 lines are still apart here; netindex joins them, which leaves
  // four rows.
  ASSERT_EQ(directory.heads.size(), 5u);
  EXPECT_EQ(directory.heads[2].name, "Net_300");
  EXPECT_EQ(directory.heads[2].line, 4);
  const std::vector<ReportItem> items = {at(2, 24, 240, 0, true), at(2, 24, 240, 100), at(2, 24, 240, 100, true)};
  // Fixed findings are given apart from the items and stay out of the total: net 300 has total 0
  // and fixed 1. Its run {1, 2} indexes this vector, not items.
  const std::vector<ReportItem> fixed = {at(2, 24, 240, 0), at(2, 24, 300, 0)};
  const std::vector<NetRow> rows = netindex(directory, settings, items, fixed);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].file, "2.txt");
  EXPECT_EQ(rows[0].head->name, "Zone_Two");
  EXPECT_EQ(rows[1].file, "2-24.txt");
  EXPECT_EQ(rows[2].file, "2-240.txt");
  EXPECT_EQ(rows[2].head->sysop, "Host_Sysop");  // the first Host 240 names the part
  EXPECT_EQ(rows[2].total, 3);
  EXPECT_EQ(rows[2].added, 2);
  EXPECT_EQ(rows[2].fixed, 1);
  EXPECT_EQ(rows[3].file, "2-300.txt");
  EXPECT_EQ(rows[3].total, 0);
  EXPECT_EQ(rows[3].fixed, 1);
  EXPECT_EQ(rows[3].fixedruns, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 2}}));
  EXPECT_EQ(rowtitle(rows[0]), "zone 2");
  EXPECT_EQ(rowtitle(rows[1]), "region 2:24");
  EXPECT_EQ(rowtitle(rows[3]), "net 2:300");

  // The directory was read before the range was set, so netindex itself must apply it: zone 2,
  // region 24 and net 240 go, and net 300 stays without any finding.
  settings.resultzone = 2;
  settings.resulthost = 300;
  const std::vector<NetRow> ranged = netindex(directory, settings, {}, {});
  ASSERT_EQ(ranged.size(), 1u);
  EXPECT_EQ(ranged[0].file, "2-300.txt");
}

TEST(NetIndex, HeaderAndIndexForms) {
  const Settings settings = defaultsettings();
  // Quotes do not protect a comma in a list line: the third line's name is cut to "A, and Town
  // moves into the sysop's field. The CSV must then double that lone quote and wrap the field.
  const NetDirectory directory = directoryof(
      {"Zone,2,Zone_Two,Town,Zed_Sysop,49-1", "Host,240,Net_240,Town,Host_Sysop,49-5", "Host,241,\"A, B\",Town,S"},
      settings);
  const std::vector<ReportItem> items = {at(2, 0, 240, 0, true), at(2, 0, 240, 0)};
  const std::vector<NetRow> rows = netindex(directory, settings, items, {});
  ASSERT_EQ(rows.size(), 3u);
  ReportChanges changes;
  changes.compared = true;
  changes.previousdate = "March 20, 1998";
  const ReportSubject subject{"list.087", ";A id", ""};
  const std::string header = netreportheader(subject, rows[1], &changes);
  EXPECT_NE(header.find("\n\nReport for net 2:240 (Net_240, Host_Sysop, 2:240/0)\n"
                        "Total number of errors in net 2:240: 2\n"
                        "Compared with the list of March 20, 1998: 1 new, 0 fixed.\n"
                        "----------------------------------------\n\n\n"),
            std::string::npos)
      << header;
  EXPECT_EQ(netreportheader(subject, rows[1], nullptr).find("Compared"), std::string::npos);

  EXPECT_EQ(netindexcsv(rows, true),
            "net,name,sysop,total,new,fixed,file\r\n"
            "2:2,Zone_Two,Zed_Sysop,0,0,0,2.txt\r\n"
            "2:240,Net_240,Host_Sysop,2,1,0,2-240.txt\r\n"
            "2:241,\"\"\"A\",Town,0,0,0,2-241.txt\r\n");
  // The header line is 37 characters and the zone's 34, 71 together. Without a comparison the new
  // and fixed fields are empty but keep their commas, so file stays the seventh column.
  EXPECT_EQ(netindexcsv(rows, false).substr(0, 71),
            "net,name,sysop,total,new,fixed,file\r\n2:2,Zone_Two,Zed_Sysop,0,,,2.txt\r\n");
  const std::string text = netindextext(subject, rows, false);
  // The text form shows a dash where there is no comparison, even for net 240, whose row does hold
  // a new item.
  EXPECT_NE(text.find("Net    Name      Sysop       Total  New  Fixed  File\n"
                      "2:2    Zone_Two  Zed_Sysop       0    -      -  2.txt\n"
                      "2:240  Net_240   Host_Sysop      2    -      -  2-240.txt\n"),
            std::string::npos)
      << text;
}
