#include "rules/rulestate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "config/rulereader.h"
#include "rules/conditions.h"
#include "rules/evaluation.h"
#include "testsupport/parsedlist.h"
#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

namespace {

// The tests of one value, without the run's flag of an incorrect value met.
int conditionof(const EngineRule& rule, const NodelistEntry& entry, Log& log) {
  bool met = false;
  return testcondition(rule, entry, log, met);
}
int consequenceof(const EngineRule& rule, const NodelistEntry& entry, Log& log) {
  bool met = false;
  return testconsequence(rule, entry, log, met);
}

class Segment : public ParsedList {
 public:
  Segment(const Settings& settings, Findings& findings)
      : ParsedList("src/rules/testdata/segment.txt", settings, findings) {}
};

// Rule lines as the reader takes them, in the given case mode.
std::vector<Rule> readrules(const std::vector<std::string>& lines, const Settings& settings, Log& log) {
  std::vector<Rule> rules;
  for (const std::string& line : lines) {
    Rule rule;
    EXPECT_TRUE(parserule(line, rule, settings, log)) << line;
    rules.push_back(rule);
  }
  return rules;
}

std::size_t incorrectlines(TestFiles& t) {
  std::size_t n = 0;
  for (const std::string& line : t.loglines()) {
    if (line.starts_with("*  ") && line.ends_with(" Incorrect rule found in configuration file. ")) ++n;
  }
  return n;
}

// The texts every pattern is tried on, in the order of the expected
// results below ('1' matches).
const char* const texts[] = {"abc", "abz", "abcd", "ab", "a", ""};

struct PatternCase {
  const char* pattern;
  const char* matched;
};

const PatternCase patterns[] = {
    {"abc", "100000"},   {"abcd", "001000"}, {"", "000001"},     {"a?c", "110000"}, {"ab?", "110000"}, {"?", "000010"},
    {"ab*cd", "111100"}, {"*", "111111"},    {"a?c*", "111110"}, {"?*", "111111"},  {"a*?", "111110"},
};

// One entry whose fields are all `text`, its only flag too: each kind
// reads the field it names.
struct OneText {
  NodelistEntry entry;
  std::string text;
};

void settext(OneText& o, const NodelistEntry& from, const char* text) {
  o.entry = from;
  o.text = text;
  const std::string_view t = o.text;
  o.entry.nodefield = o.entry.locationfield = o.entry.sysopfield = o.entry.phonefield = o.entry.baudfield = t;
  o.entry.tflag = o.text;
  o.entry.normalflags = {"zz", t};
  o.entry.userflags.clear();
  o.entry.flagbits = flagbit("zz") | flagbit(t);
}

// A started value is its pattern taken apart once: the same value, used
// from a copy of the state whose original is gone, gives every kind's
// answer on text after text.
TEST(StartedValues, PatternsOfEveryKindMatchFromACopy) {
  const RuleKind kinds[] = {RuleKind::node, RuleKind::location, RuleKind::sysop, RuleKind::phone,
                            RuleKind::baud, RuleKind::flag,     RuleKind::tflag};
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.findings);
  for (const PatternCase& p : patterns) {
    for (const RuleKind kind : kinds) {
      RuleState copy;
      {
        Rule r;
        r.conditionkind = kind;
        r.conditionvalue = p.pattern;
        r.consequencekind = kind;
        r.values = {"#", p.pattern};
        r.combination = Combination::anyof;
        const RuleState original = startrules({r});
        copy = original;
      }
      EngineRule& rule = copy.rules[0];
      OneText o;
      for (std::size_t i = 0; i < std::size(texts); ++i) {
        // The flag kind takes no empty flag from the parser.
        if (kind == RuleKind::flag && *texts[i] == '\0') continue;
        settext(o, seg["node_bbs"], texts[i]);
        const int expected = p.matched[i] == '1' ? 1 : 0;
        EXPECT_EQ(conditionof(rule, o.entry, t.log), expected)
            << "kind " << static_cast<int>(kind) << ": \"" << texts[i] << "\" against \"" << p.pattern << '"';
        EXPECT_EQ(consequenceof(rule, o.entry, t.log), expected)
            << "list, kind " << static_cast<int>(kind) << ": \"" << texts[i] << "\" against \"" << p.pattern << '"';
        EXPECT_EQ(matchtext(texts[i], p.pattern), expected) << texts[i] << " against " << p.pattern;
      }
      EXPECT_EQ(rule.condition.text, p.pattern);
    }
  }
  EXPECT_TRUE(t.loglines().empty());
}

// A flag named whole is found among the user flags too, and a flag bit
// shared with another flag does not make it match.
TEST(StartedValues, WholeFlagsAmongNormalAndUserFlags) {
  struct {
    const char* entry;
    const char* flag;
    int expected;
  } cases[] = {
      {"hub_bbs", "enc", 1},  {"hub_bbs", "xa", 1},      {"hub_bbs", "u", 1},       {"hub_bbs", "en", 0},
      {"hub_bbs", "encx", 0}, {"region_node", "ibn", 1}, {"region_node", "enc", 1}, {"node_bbs", "enc", 0},
      {"point_one", "cm", 0}, {"wien_node", "x75", 1},
  };
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.findings);
  for (const auto& c : cases) {
    Rule r;
    r.conditionkind = RuleKind::flag;
    r.conditionvalue = c.flag;
    EngineRule rule = startrule(r);
    // Twice: nothing of the first test stays behind.
    EXPECT_EQ(conditionof(rule, seg[c.entry], t.log), c.expected) << c.flag << " on " << c.entry;
    EXPECT_EQ(conditionof(rule, seg[c.entry], t.log), c.expected) << c.flag << " on " << c.entry;
  }
  // Two flags of the same bit: only the one the entry has matches.
  TestFiles u;
  Segment other(s, u.findings);
  NodelistEntry& e = other["node_bbs"];
  const std::string have = "ab";
  std::string twin;
  for (char a = '0'; a <= 'z' && twin.empty(); ++a) {
    for (char b = '0'; b <= 'z' && twin.empty(); ++b) {
      const std::string candidate{a, b};
      if (candidate != have && flagbit(candidate) == flagbit(have)) twin = candidate;
    }
  }
  ASSERT_FALSE(twin.empty());
  e.normalflags = {have};
  e.userflags.clear();
  e.flagbits = flagbit(have);
  Rule r;
  r.conditionkind = RuleKind::flag;
  r.conditionvalue = twin;
  EngineRule rule = startrule(r);
  EXPECT_EQ(conditionof(rule, e, u.log), 0) << twin << " shares the bit of " << have;
  r.conditionvalue = have;
  rule = startrule(r);
  EXPECT_EQ(conditionof(rule, e, u.log), 1);
}

// Area values are read once into their numbers: as far as given, a part
// left empty or unreadable reads 0, parts after the hub's are ignored.
TEST(StartedValues, AreaPartsAsFarAsGiven) {
  struct {
    const char* entry;
    const char* value;
    int condition;
    int listvalue;
  } cases[] = {
      {"node_bbs", "2:24:2400:100:7", 1, 1}, {"node_bbs", "2:24:2400:101:7", 0, 0}, {"berlin_net", "2:24::100", 0, 1},
      {"node_bbs", "2:24::100", 1, 1},       {"node_bbs", "2:24:", 1, 1},           {"region_25", "2:24:", 0, 0},
      {"node_bbs", "-2:24", 0, 0},           {"node_bbs", "  2 : 24", 1, 1},        {"node_bbs", "2:99999999999", 0, 0},
      {"node_bbs", "+2:+24:+2400", 1, 1},    {"zone1_node", "1:0:0:0", 1, 1},       {"zone1_node", "2:0:0:0", 0, 0},
  };
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.findings);
  for (const auto& c : cases) {
    Rule r;
    r.conditionkind = RuleKind::area;
    r.conditionvalue = c.value;
    r.consequencekind = RuleKind::area;
    r.values = {c.value};
    RuleState state = startrules({r});
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(conditionof(state.rules[0], seg[c.entry], t.log), c.condition) << c.value << " on " << c.entry;
      EXPECT_EQ(consequenceof(state.rules[0], seg[c.entry], t.log), c.listvalue) << c.value << " on " << c.entry;
    }
  }
  EXPECT_TRUE(t.loglines().empty());
}

// Word values in any case name their word from the start and are shown
// lower-cased from the first entry on, with checkcasesensitive too: the
// message of a broken rule is the same whichever entries came before.
TEST(StartedValues, BrokenRuleMessagesNeverDependOnEarlierEntries) {
  TestFiles t;
  Settings s = defaultsettings();
  s.checkcasesensitive = true;
  Segment seg(s, t.findings);
  const std::vector<Rule> rules = readrules(
      {"if position(HuB) then keyword and (HUB,NoDe)", "if Keyword(NODE) then not position or (Zia,HUB)"}, s, t.log);
  ASSERT_EQ(rules[0].values[1], "NoDe");
  const RuleState started = startrules(rules);
  EXPECT_EQ(started.rules[0].values[1].text, "node");
  EXPECT_EQ(started.rules[0].values[1].keyword, Keyword::node);
  const std::string hubmessage = "Is listed as/in (hub) but is not all (hub,node)";
  const std::string nodemessage = "Has empty keyword field (node) but is listed as/in one of (zia,hub)";
  const struct {
    std::vector<const char*> entries;
    std::vector<std::string> messages;
  } orders[] = {
      // All-of stops at "HUB": "NoDe" is not reached, and shows all the same.
      {{"Node_BBS", "Hub_BBS"}, {hubmessage, nodemessage, hubmessage}},
      {{"Hub_BBS", "Node_BBS"}, {hubmessage, hubmessage, nodemessage}},
      {{"Node_BBS", "Berlin_Net"}, {hubmessage, nodemessage}},
  };
  for (const auto& order : orders) {
    TestFiles run;
    RuleState state = started;
    for (const char* entry : order.entries) evaluaterules(state, seg[entry], run.findings, run.log);
    std::vector<std::string> messages;
    for (const std::string& record : run.resultlines()) {
      const std::size_t blank = record.find(' ');
      messages.push_back(record.substr(blank + 1, record.size() - blank - 2));
    }
    EXPECT_EQ(messages, order.messages) << order.entries.front();
    EXPECT_TRUE(run.loglines().empty());
  }
}

// A copy shares nothing: each logs the incorrect values it meets itself,
// and the run joins whether any met one.
TEST(RuleStateCopies, EachKeepsItsOwnIncorrectValues) {
  TestFiles t;
  Settings s = defaultsettings();
  s.checkcasesensitive = true;
  Segment seg(s, t.findings);
  const std::vector<Rule> rules =
      readrules({"if position(HUB) then not keyword or (Hub,Node)", "if keyword(HUBB) then flag (CM)"}, s, t.log);
  const RuleState started = startrules(rules);
  RuleState first = started;
  RuleState second = started;
  evaluaterules(first, seg["Node_BBS"], t.findings, t.log);
  EXPECT_EQ(incorrectlines(t), 1u);
  EXPECT_FALSE(metincorrectvalue(started));
  EXPECT_TRUE(metincorrectvalue(first));
  EXPECT_FALSE(metincorrectvalue(second));
  RuleState joined = started;
  mergemet(joined, second);
  EXPECT_FALSE(metincorrectvalue(joined));
  mergemet(joined, first);
  EXPECT_TRUE(metincorrectvalue(joined));
  mergemet(joined, second);
  EXPECT_TRUE(metincorrectvalue(joined));
  evaluaterules(second, seg["Hub_BBS"], t.findings, t.log);
  EXPECT_EQ(incorrectlines(t), 2u);
  EXPECT_TRUE(metincorrectvalue(second));
}

// A block's state is copied from the started one once; on its next use
// only the met flag is reset. A state of another start, or one whose rules
// were moved away, is copied whole.
TEST(RuleStateCopies, RestartedCopyIsFreshEveryTime) {
  TestFiles t;
  Settings s = defaultsettings();
  s.checkcasesensitive = true;
  Segment seg(s, t.findings);
  const std::vector<Rule> rules =
      readrules({"if keyword(HUBB) then flag (CM)", "if keyword(hub) then flag (CM)"}, s, t.log);
  const RuleState started = startrules(rules);
  const RuleState other = startrules({rules[1]});
  RuleState block;
  for (int use = 0; use < 3; ++use) {
    restartrules(block, started);
    EXPECT_FALSE(metincorrectvalue(block)) << use;
    ASSERT_EQ(block.rules.size(), 2u);
    EXPECT_EQ(block.rules[1].message, started.rules[1].message);
    evaluaterules(block, seg["Hub_BBS"], t.findings, t.log);
    EXPECT_TRUE(metincorrectvalue(block)) << use;
  }
  restartrules(block, other);
  EXPECT_EQ(block.rules.size(), 1u);
  EXPECT_FALSE(metincorrectvalue(block));
  RuleState moved = std::move(block);
  restartrules(block, other);  // NOLINT(bugprone-use-after-move): a moved-from state is refilled
  EXPECT_EQ(block.rules.size(), 1u);
  EXPECT_EQ(moved.rules.size(), 1u);
  EXPECT_FALSE(metincorrectvalue(started));
}

}  // namespace
