#include "checks/redundanthub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "output/fatal.h"
#include "platform/textfile.h"
#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

namespace {

using Numbers = std::vector<int>;

constexpr std::string_view hubmessage = " No entry in Hub redundant to Hub. ";

// Drives the nodelist loop as the main run does: comments and empty lines
// skipped, every entry parsed and given to the check, the check finished
// after the last line. The reported hubs are read back from Result.
struct HubRun {
  TestFiles t;
  Settings settings = defaultsettings();
  NodelistEntry entry;
  RedundantHubState state;
  std::vector<std::string> addresses;  // "zone:net/node" of every entry, in order
  Numbers reported;                    // numbers of the hubs that got the record, in Result's order

  HubRun() {
    settings.checkredundanthub = true;
    settings.hubcomparesysop = true;
  }

  void run(const std::string& nodelist) {
    TextReader reader;
    ASSERT_TRUE(reader.open(t.writefile("nodelist", nodelist)));
    std::string line;
    while (reader.readline(line)) {
      if (line.empty() || line[0] == ';') continue;
      parseline(line, settings, entry, t.findings);
      addresses.push_back(std::to_string(entry.position.zone) + ":" + std::to_string(entry.position.net) + "/" +
                          std::to_string(entry.position.node));
      checkredundanthub(entry, settings, state, t.findings);
    }
    finishredundanthub(state, t.findings);
    EXPECT_FALSE(state.hub.has_value());
    // "zone:region:host:hub:net/node/keyword message detail"; the parser's
    // findings ("Too less fields") are passed over.
    for (const std::string& record : t.resultlines()) {
      const std::size_t space = record.find(' ');
      if (space == std::string::npos || record.compare(space, std::string::npos, hubmessage) != 0) continue;
      const std::size_t node = record.find('/') + 1;
      reported.push_back(std::stoi(record.substr(node, record.find('/', node) - node)));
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
           [](Settings& s) { s.checkcasesensitive = true; });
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
        s.hubcomparesysop = false;
        s.hubcomparephone = s.hubcomparebaud = true;
      });
  runcases({{"other node", changed(3, "Other"), {10}}, {"other location", changed(4, "Other"), {}}},
           [](Settings& s) { s.hubcomparenode = true; });
  runcases({{"other location", changed(4, "Other"), {10}}, {"other node", changed(3, "Other"), {}}},
           [](Settings& s) { s.hubcomparelocation = true; });
  runcases({{"copy", host + hub + candidate, {}},
            {"other node", changed(3, "Other"), {10}},
            {"other location", changed(4, "Other"), {10}},
            {"other sysop", changed(5, "Other"), {10}},
            {"other phone", changed(6, "Other"), {10}},
            {"other baud", changed(7, "Other"), {10}}},
           [](Settings& s) { s.hubcomparenode = s.hubcomparelocation = s.hubcomparephone = s.hubcomparebaud = true; });
}

// F0,F1,... or the same the other way round.
std::string manyflags(int count, bool reversed) {
  std::string flags;
  for (int i = 0; i < count; ++i) flags += (i == 0 ? "F" : ",F") + std::to_string(reversed ? count - 1 - i : i);
  return flags;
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
          {"hub flag repeated", with("CM,XA,CM", "XA,CM"), {}},
          {"candidate flag repeated", with("CM,XA", "CM,CM,V34"), {10}},
          {"candidate flag repeated, then the other", with("CM,XA", "CM,CM,XA"), {}},
          {"many flags, the other way round", with(manyflags(2000, false), manyflags(2000, true)), {}},
          {"many flags, one missing", with(manyflags(2000, false), manyflags(1999, true)), {10}},
          {"many flags, one more", with(manyflags(1999, false), manyflags(2000, true)), {}},
      },
      [](Settings& s) {
        s.hubcomparesysop = false;
        s.hubcompareflag = true;
      });
}

// Random hubs and candidates of a few flags each, with repeats, empty
// flags and user flags: reported exactly when some flag of the hub is not
// equal to any flag of the candidate (or, for a candidate without flags,
// to the one empty flag it stands for).
TEST(RedundantHub, FlagComparisonLooksForEveryHubFlag) {
  const char* const pool[] = {"CM", "XA", "V34", "IBN:1", "", "U", "ENC", "NEC"};
  std::mt19937 random(14);
  const auto flagtext = [&] {
    std::string text;
    const int count = std::uniform_int_distribution<int>(0, 6)(random);
    for (int i = 0; i < count; ++i)
      text += std::string(i == 0 ? "" : ",") + pool[std::uniform_int_distribution<int>(0, 7)(random)];
    return text;
  };
  TestFiles t;
  const auto flagsof = [&](const std::string& line) {
    NodelistEntry e;
    parseline(line, defaultsettings(), e, t.findings);
    std::vector<std::string> flags(e.normalflags.begin(), e.normalflags.end());
    flags.insert(flags.end(), e.userflags.begin(), e.userflags.end());
    return flags;
  };
  // One hub after another, each with one candidate in its part.
  std::string nodelist = host;
  Numbers expected;
  for (int n = 1; n <= 1000; ++n) {
    const std::string hubline = "Hub," + std::to_string(n) + ",B,T,Hub_Sysop,1-2-3,300," + flagtext();
    const std::string candidate = ",1,N,T,Other,1-2-3,300," + flagtext();
    const std::vector<std::string> hubflags = flagsof(hubline);
    std::vector<std::string> flags = flagsof(candidate);
    if (flags.empty()) flags.emplace_back();
    const bool repeats = std::all_of(hubflags.begin(), hubflags.end(), [&](const std::string& f) {
      return std::find(flags.begin(), flags.end(), f) != flags.end();
    });
    if (!repeats) expected.push_back(n);
    nodelist += hubline + "\n" + candidate + "\n";
  }
  HubRun r;
  r.settings.hubcomparesysop = false;
  r.settings.hubcompareflag = true;
  r.run(nodelist);
  EXPECT_EQ(r.reported, expected);
}

// The candidate's flags get the parser's edits, so like meets like.
TEST(RedundantHub, CandidateFlagsGetTheSameEdits) {
  auto with = [](const std::string& hubflags, const std::string& flags) {
    return host + "Hub,10,B,T,Hub_Sysop,1-2-3,300," + hubflags + "\n,1,N,T,Other,1-2-3,300," + flags + "\n";
  };
  auto flagsonly = [](Settings& s) {
    s.hubcomparesysop = false;
    s.hubcompareflag = true;
  };
  runcases({{"same value", with("CM,IBN:24554", "IBN:24554,CM"), {}},
            {"other value", with("CM,IBN:24554", "IBN:1,CM"), {}},
            {"no value", with("CM,IBN:24554", "IBN,CM"), {}}},
           [&](Settings& s) {
             flagsonly(s);
             s.cutinternetflags = true;
           });
  runcases({{"same", with("CM,#02#09", "CM,#02#09"), {}}, {"split", with("CM,#02#09", "#09,#02,CM"), {}}},
           [&](Settings& s) {
             flagsonly(s);
             s.splitmailperiodflags = true;
           });
  runcases({{"same", with("XA,UENC,UNEC", "XA,UENC,UNEC"), {}},
            {"normalised", with("XA,UENC,UNEC", "XA,U,ENC,NEC"), {}},
            {"prefixes", with("XA,U,ENC,NEC", "XA,UENC,U,NEC"), {}}},
           [&](Settings& s) {
             flagsonly(s);
             s.stripuserflags = true;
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

// Where the parser and the line-by-line look-ahead this check once made
// could see a line differently, the outcome stays the look-ahead's.
TEST(RedundantHub, LinesSeenByTheParser) {
  const auto nothingcompared = [](Settings& s) { s.hubcomparesysop = false; };
  const auto flagsonly = [](Settings& s) {
    s.hubcomparesysop = false;
    s.hubcompareflag = true;
  };
  const auto withflags = [](const std::string& hubflags, const std::string& flags) {
    return host + "Hub,10,B,T,Hub_Sysop,1-2-3,300," + hubflags + "\n,1,N,T,Other,1-2-3,300," + flags + "\n";
  };
  const struct {
    const char* name;
    std::function<void(Settings&)> setup;
    std::string nodelist;
    Numbers reported;
  } cases[] = {
      // A line without the seven commas of its fields never repeats the
      // hub, though the parser completes it (or, with a smaller
      // numberfields, leaves it short).
      {"seven commas, nothing compared", nothingcompared, host + hub + ",5,N,T,S,P,300,\n", {}},
      {"six commas, nothing compared", nothingcompared, host + hub + ",5,N,T,S,P,300\n", {10}},
      {"one comma, nothing compared", nothingcompared, host + hub + ",5\n", {10}},
      {"six commas, same sysop", [](Settings&) {}, host + hub + ",5,N,T,Hub_Sysop,P,300\n", {10}},
      {"six commas, not completed",
       [](Settings& s) { s.numberfields = 5; },
       host + hub + ",5,N,T,Hub_Sysop,P,300\n",
       {10}},
      {"six commas, flags compared", flagsonly, host + "Hub,10,B,T,S,P,300,CM\n,1,N,T,S,P,300\n", {10}},
      {"hub without flags, six commas", flagsonly, host + "Hub,10,B,T,S,P,300\n,1,N,T,S,P,300\n", {10}},
      // Comment and empty lines are no entries: the check never sees them.
      {"comment like a Host",
       [](Settings&) {},
       host + hub + ";Host,200,N,T,Ida,1-2-3,300,CM\n,1,N,T,Hub_Sysop,1-2-3,300,CM\n",
       {}},
      {"comment like a Hub",
       [](Settings&) {},
       host + hub + ";Hub,20,N,T,Ida,1-2-3,300,CM\n\n;\n,1,N,T,Hub_Sysop,1-2-3,300,CM\n",
       {}},
      // The last line is an entry also without its line end.
      {"repeated by the last line", [](Settings&) {}, host + hub + ",1,N,T,Hub_Sysop,1-2-3,300,CM", {}},
      {"repeated by the last line, crlf",
       [](Settings&) {},
       "Host,100,N,T,H,1-2-3,300,CM\r\nHub,10,B,T,Hub_Sysop,1-2-3,300,CM\r\n,1,N,T,Hub_Sysop,1,300,CM",
       {}},
      {"last line ends the part", [](Settings&) {}, host + hub + "Host,200,N,T,Hub_Sysop,1-2-3,300,CM", {10}},
      // Without case sensitivity every spelling of a keyword ends the part;
      // with it only the exact one, as any other is fatal (below).
      {"HOST", [](Settings&) {}, host + hub + "HOST,200,N,T,Ida,1-2-3,300,CM\n,1,N,T,Hub_Sysop,1-2-3,300,CM\n", {10}},
      {"hUb",
       [](Settings&) {},
       host + hub + "hUb,20,N,T,Hub_Sysop,1-2-3,300,CM\n,1,N,T,Hub_Sysop,1-2-3,300,CM\n",
       {10}},
      {"Region, case sensitive",
       [](Settings& s) { s.checkcasesensitive = true; },
       host + hub + "Region,2,N,T,Ida,1-2-3,300,CM\n,1,N,T,Hub_Sysop,1-2-3,300,CM\n",
       {10}},
      {"Pvt, case sensitive",
       [](Settings& s) { s.checkcasesensitive = true; },
       host + hub + "Pvt,1,N,T,Hub_Sysop,1-2-3,300,CM\n",
       {}},
      // Nothing after the seventh comma: the parser lists no flags, the
      // look-ahead compared an empty text, which holds one empty flag.
      {"empty flags, empty text", flagsonly, withflags(",", ""), {}},
      {"empty flag, empty text", flagsonly, withflags("CM,", ""), {10}},
      {"empty flags, a flag", flagsonly, withflags(",", "CM"), {10}},
      {"empty flag, a flag and an empty one", flagsonly, withflags("CM,", "CM,"), {}},
      {"empty flag inside", flagsonly, withflags("CM,", ",CM"), {}},
      {"empty flags, empty text, no fields compared", nothingcompared, withflags(",", ""), {}},
      {"cut to an empty flag, empty text",
       [&](Settings& s) {
         flagsonly(s);
         s.cutinternetflags = true;
       },
       withflags(":1", ""),
       {}},
      {"cut to an empty flag, cut to an empty flag",
       [&](Settings& s) {
         flagsonly(s);
         s.cutinternetflags = true;
       },
       withflags(":1", ":2"),
       {}},
      {"cut to an empty flag, a flag",
       [&](Settings& s) {
         flagsonly(s);
         s.cutinternetflags = true;
       },
       withflags(":1", "IBN:1"),
       {10}},
  };
  for (const auto& c : cases) {
    HubRun r;
    c.setup(r.settings);
    r.run(c.nodelist);
    EXPECT_EQ(r.reported, c.reported) << c.name;
  }
}

// The look-ahead ended the hub's part at every line that began with the
// letters of Hub, Host, Region or Zone in any case. Where the parser does
// not read such a line as that keyword it is an illegal entry: the run
// stops there with a fatal error, which discards Result, so no report
// ever showed what the look-ahead made of the hub. Nothing in the check
// has to recognise these lines.
TEST(RedundantHub, KeywordLookalikesAreFatal) {
  const struct {
    const char* line;
    bool casesensitive;
  } cases[] = {
      {"Hubx,20,N,T,Ida,1-2-3,300,CM", false},    {"Hosts,200,N,T,Ida,1-2-3,300,CM", false},
      {"Regional,2,N,T,Ida,1-2-3,300,CM", false}, {"Zone2,3,N,T,Ida,1-2-3,300,CM", false},
      {"Hub 20,N,T,Ida,1-2-3,300,CM", false},     {"Zone", false},
      {"HUB,20,N,T,Ida,1-2-3,300,CM", true},      {"hub,20,N,T,Ida,1-2-3,300,CM", true},
      {"HOST,200,N,T,Ida,1-2-3,300,CM", true},    {"region,2,N,T,Ida,1-2-3,300,CM", true},
      {"ZONE,3,N,T,Ida,1-2-3,300,CM", true},
  };
  for (const auto& c : cases) {
    HubRun r;
    r.settings.checkcasesensitive = c.casesensitive;
    EXPECT_THROW(r.run(host + hub + c.line + "\n,1,N,T,Hub_Sysop,1-2-3,300,CM\n"), FatalError) << c.line;
  }
}
