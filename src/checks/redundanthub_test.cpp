#include "checks/redundanthub.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

namespace {

using Numbers = std::vector<int>;

// Drives the nodelist loop as the main run does: comments and empty lines
// skipped, every entry parsed, the hub check for Hub entries with the
// position saved before and restored after.
struct HubRun {
  TestFiles t;
  Settings settings = defaultsettings();
  NodelistEntry entry;
  RunState state;
  std::vector<std::string> addresses;  // "zone:net/node" of every entry, in order
  Numbers reported;                    // numbers of the hubs that got the record

  HubRun() {
    settings.checkredundanthub = 1;
    settings.hubcomparesysop = 1;
  }

  void run(const std::string& nodelist) {
    TextReader& reader = t.files.nodelistfile;
    ASSERT_TRUE(reader.open(t.writefile("nodelist", nodelist)));
    std::string line;
    while (reader.readline(line)) {
      if (line.empty() || line[0] == ';') continue;
      ASSERT_EQ(parseline(line, settings, entry, state, t.files), 0) << line;
      addresses.push_back(std::to_string(entry.zone) + ":" + std::to_string(entry.net) + "/" +
                          std::to_string(entry.node));
      if (entry.keyword != keywordhub) continue;
      const std::int64_t here = reader.tell();
      const int records = checkredundanthub(settings, entry, t.files);
      reader.seek(here);
      ASSERT_TRUE(records == 0 || records == 1);
      if (records == 1) reported.push_back(entry.number);
    }
  }
};

const std::string host = "Host,100,Net_100,Town,Harry_Host,1-2-3,300,CM\n";
const std::string hub = "Hub,10,Hub_BBS,Hub_Town,Hub_Sysop,49-30-1,9600,CM,XA\n";

struct Case {
  const char* name;
  std::string nodelist;
  Numbers reported;
};

void runcases(const std::vector<Case>& cases, const std::function<void(Settings&)>& setup) {
  for (const Case& c : cases) {
    HubRun r;
    setup(r.settings);
    r.run(c.nodelist);
    EXPECT_EQ(r.reported, c.reported) << c.name;
  }
}

}  // namespace

TEST(RedundantHub, RecordForTheHub) {
  HubRun r;
  r.run("Zone,2,Z,Town,Zed,1-2-3,300,CM\nRegion,20,R,Town,Rita,1-2-3,300,CM\n" + host + hub);
  EXPECT_EQ(r.reported, Numbers{10});
  EXPECT_EQ(r.t.resultlines(), std::vector<std::string>{"2:20:100:10:100/10/4 No entry in Hub redundant to Hub. "});
}

TEST(RedundantHub, EndOfTheHubsPart) {
  runcases(
      {
          {"then Host", host + hub + "Host,200,N,Town,Hub_Sysop,1-2-3,300,CM\n,1,N,T,Hub_Sysop,1-2-3,300,CM\n", {10}},
          {"then Hub", host + hub + "Hub,20,N,Town,Hub_Sysop,1-2-3,300,CM\n,21,N,T,Hub_Sysop,1-2-3,300,CM\n", {10}},
          {"then Region", host + hub + "Region,30,N,Town,Hub_Sysop,1-2-3,300,CM\n", {10}},
          {"then Zone", host + hub + "Zone,3,N,Town,Hub_Sysop,1-2-3,300,CM\n", {10}},
          {"end", host + hub, {10}},
          {"end without line end", host + "Hub,10,Hub_BBS,Hub_Town,Hub_Sysop,49-30-1,9600,CM", {10}},
          {"end at Ctrl-Z", host + hub + "\x1a,1,N,T,Hub_Sysop,1-2-3,300,CM\n", {10}},
          {"repeated after the part",
           host + hub +
               ",1,N,T,Other,1-2-3,300,CM\nHost,200,N,Town,Ida,1-2-3,300,CM\n"
               ",1,N,T,Hub_Sysop,1-2-3,300,CM\n",
           {10}},
          {"repeated", host + hub + ",1,N,T,Other,1-2-3,300,CM\n,2,N,T,Hub_Sysop,1-2-3,300,CM\n", {}},
      },
      [](Settings&) {});
}

TEST(RedundantHub, DefaultComparesTheSysop) {
  auto node = [](const std::string& keyword, const std::string& sysop) {
    return host + hub + keyword + ",5,Other_BBS,Other_Town," + sysop + ",7-7-7,300,V34\n";
  };
  runcases(
      {
          {"node", node("", "Hub_Sysop"), {}},
          {"pvt", node("Pvt", "Hub_Sysop"), {}},
          {"hold", node("Hold", "Hub_Sysop"), {}},
          {"down", node("Down", "Hub_Sysop"), {}},
          {"point", node("Point", "Hub_Sysop"), {}},
          {"other case", node("", "HUB_SYSOP"), {}},
          {"other sysop", node("", "Hub_Sysop2"), {10}},
          {"sysop prefix", node("", "Hub"), {10}},
          {"fewer than seven commas", host + hub + ",5,Other_BBS,Other_Town,Hub_Sysop,7-7-7\n", {10}},
          {"crlf",
           "Host,100,N,T,H,1-2-3,300,CM\r\nHub,10,B,T,Hub_Sysop,1-2-3,300,CM\r\n,1,N,T,Hub_Sysop,1,300,CM\r\n",
           {}},
      },
      [](Settings&) {});
  runcases({{"other case", node("", "HUB_SYSOP"), {10}}, {"same case", node("", "Hub_Sysop"), {}}},
           [](Settings& s) { s.checkcasesensitive = 1; });
}

TEST(RedundantHub, NamedFields) {
  const std::string candidate = ",1,Hub_BBS,Hub_Town,Hub_Sysop,49-30-1,9600,CM,XA\n";
  auto changed = [&](int field, const std::string& text) {
    // field 3 to 7 of the candidate replaced by text
    std::string line = candidate;
    std::size_t start = 0;
    for (int i = 1; i < field; ++i) start = line.find(',', start) + 1;
    line.replace(start, line.find(',', start) - start, text);
    return host + hub + line;
  };
  runcases(
      {
          {"copy", host + hub + candidate, {}},
          {"other sysop", changed(5, "Someone"), {}},
          {"other node", changed(3, "Other"), {}},
          {"other phone", changed(6, "1-1-1"), {10}},
          {"other baud", changed(7, "300"), {10}},
      },
      [](Settings& s) {
        s.hubcomparesysop = 0;
        s.hubcomparephone = s.hubcomparebaud = 1;
      });
  runcases({{"other node", changed(3, "Other"), {10}}, {"other location", changed(4, "Other"), {}}},
           [](Settings& s) { s.hubcomparenode = 1; });
  runcases({{"other location", changed(4, "Other"), {10}}, {"other node", changed(3, "Other"), {}}},
           [](Settings& s) { s.hubcomparelocation = 1; });
  runcases({{"copy", host + hub + candidate, {}},
            {"other node", changed(3, "Other"), {10}},
            {"other location", changed(4, "Other"), {10}},
            {"other sysop", changed(5, "Other"), {10}},
            {"other phone", changed(6, "Other"), {10}},
            {"other baud", changed(7, "Other"), {10}}},
           [](Settings& s) { s.hubcomparenode = s.hubcomparelocation = s.hubcomparephone = s.hubcomparebaud = 1; });
}

TEST(RedundantHub, FlagsComparedAsWholeItems) {
  auto with = [](const std::string& hubflags, const std::string& flags) {
    return host + "Hub,10,B,T,Hub_Sysop,1-2-3,300," + hubflags + "\n,1,N,T,Other,1-2-3,300," + flags + "\n";
  };
  runcases(
      {
          {"order and extra flags", with("CM,XA", "XA,CM,V34"), {}},
          {"lower case", with("CM,XA", "xa,cm"), {}},
          {"longer flag only", with("CM,XA", "CMX,XA"), {10}},
          {"longer flag, then whole", with("CM,XA", "CMX,XA,CM"), {}},
          {"flag inside a longer one", with("XA", "CM,AXAB"), {10}},
          {"missing flag", with("CM,XA", "CM"), {10}},
          {"no flags", with("CM,XA", ""), {10}},
          {"hub without flags", with("", "CM"), {}},
          {"user flags", with("CM,XA,U,ENC", "XA,CM,U,ENC"), {}},
          {"user flags anywhere", with("CM,XA,U,ENC", "ENC,CM,U,XA"), {}},
          {"no U", with("CM,XA,U,ENC", "XA,CM,ENC"), {10}},
          {"no user flag", with("CM,XA,U,ENC", "XA,CM,U"), {10}},
          {"value differs", with("IBN:24554", "IBN:24555"), {10}},
          {"value against none", with("IBN:24554", "IBN"), {10}},
          {"long candidate",
           with("CM,XA",
                [] {
                  std::string flags;
                  for (int i = 0; i < 200; ++i) flags += "F" + std::to_string(1000 + i) + ",";
                  return flags + "CM,XA";
                }()),
           {}},
      },
      [](Settings& s) {
        s.hubcomparesysop = 0;
        s.hubcompareflag = 1;
      });
}

// The candidate's flags get the parser's edits, so like meets like.
TEST(RedundantHub, CandidateFlagsGetTheSameEdits) {
  auto with = [](const std::string& hubflags, const std::string& flags) {
    return host + "Hub,10,B,T,Hub_Sysop,1-2-3,300," + hubflags + "\n,1,N,T,Other,1-2-3,300," + flags + "\n";
  };
  auto flagsonly = [](Settings& s) {
    s.hubcomparesysop = 0;
    s.hubcompareflag = 1;
  };
  runcases({{"same value", with("CM,IBN:24554", "IBN:24554,CM"), {}},
            {"other value", with("CM,IBN:24554", "IBN:1,CM"), {}},
            {"no value", with("CM,IBN:24554", "IBN,CM"), {}}},
           [&](Settings& s) {
             flagsonly(s);
             s.cutinternetflags = 1;
           });
  runcases({{"same", with("CM,#02#09", "CM,#02#09"), {}}, {"split", with("CM,#02#09", "#09,#02,CM"), {}}},
           [&](Settings& s) {
             flagsonly(s);
             s.splitmailperiodflags = 1;
           });
  runcases({{"same", with("XA,UENC,UNEC", "XA,UENC,UNEC"), {}},
            {"normalised", with("XA,UENC,UNEC", "XA,U,ENC,NEC"), {}},
            {"prefixes", with("XA,U,ENC,NEC", "XA,UENC,U,NEC"), {}}},
           [&](Settings& s) {
             flagsonly(s);
             s.stripuserflags = 1;
           });
  // Without the strip the texts are compared as written.
  runcases(
      {{"normalised", with("XA,UENC,UNEC", "XA,U,ENC,NEC"), {10}}, {"same", with("XA,UENC,UNEC", "XA,UENC,UNEC"), {}}},
      flagsonly);
}

// A comment is no entry, even one with seven commas and the hub's sysop.
TEST(RedundantHub, CommentsAndEmptyLinesArePassedOver) {
  runcases(
      {{"comment only", sourcefile("src/checks/testdata/hub_comments.txt"), {10}},
       {"entry after comments", host + hub + ";S comment\n\n;\n,1,N,T,Hub_Sysop,1-2-3,300,CM\n", {}},
       {"comment with the hub's fields", host + hub + ";,1,Hub_BBS,Hub_Town,Hub_Sysop,49-30-1,9600,CM,XA\n", {10}}},
      [](Settings&) {});
}

TEST(RedundantHub, LastLineWithoutLineEndIsACandidate) {
  HubRun r;
  r.run(sourcefile("src/checks/testdata/hub_lastline.txt"));
  EXPECT_EQ(r.reported, Numbers{});
  EXPECT_EQ(r.addresses, (std::vector<std::string>{"0:100/0", "0:100/10", "0:100/11", "0:100/12"}));
}

// A long line is one candidate: no later part of it is an entry of its own,
// though each would show the hub's sysop as its fifth field.
TEST(RedundantHub, LongCandidateIsReadWhole) {
  std::string line = ",1,Long,Town,Other,1-1-1,300,";
  while (line.size() < 2000) line += "Hub_Sysop,";
  line += "CM\n";
  HubRun r;
  r.run(host + hub + line);
  EXPECT_EQ(r.reported, Numbers{10});
}

TEST(RedundantHub, EntriesAfterAHubAreEachCheckedOnce) {
  HubRun r;
  r.run(sourcefile("src/checks/testdata/hub_sections.txt"));
  EXPECT_EQ(r.reported, (Numbers{20, 40, 50, 60}));
  EXPECT_EQ(r.addresses, (std::vector<std::string>{"2:2/0", "2:20/0", "2:100/0", "2:100/1", "2:100/10", "2:100/11",
                                                   "2:100/12", "2:100/20", "2:100/21", "2:200/0", "2:200/30",
                                                   "2:200/31", "2:200/40", "2:30/0", "2:30/50", "3:3/0", "3:3/60"}));
  EXPECT_EQ(r.t.resultlines().size(), 4u);
}
