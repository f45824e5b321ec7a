#include "rules/conditions.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/text.h"
#include "testsupport/parsedlist.h"
#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

namespace {

// The small nodelist segment the rules are tried on.
class Segment : public ParsedList {
 public:
  Segment(const Settings& settings, ProgramFiles& files)
      : ParsedList("src/rules/testdata/segment.txt", settings, files) {}
};

Rule conditionrule(std::int32_t kind, std::string value) {
  Rule r;
  r.conditionkind = kind;
  r.conditionvalue = std::move(value);
  r.conditionsense = senseplain;
  return r;
}

Rule listrule(std::int32_t kind, std::vector<std::string> values, std::int32_t combination) {
  Rule r;
  r.consequencekind = kind;
  r.valuecount = static_cast<std::int32_t>(values.size());
  r.values = std::move(values);
  r.combination = combination;
  r.consequencesense = consequenceplain;
  return r;
}

bool isincorrectruleline(const std::string& line) {
  return line.starts_with("*  ") && line.ends_with(" Incorrect rule found in configuration file. ");
}

struct MatchCase {
  const char* text;
  const char* pattern;
  int expected;
};

TEST(MatchText, WildcardsCompareOnlyThePrefixAndForQuestionMarksTheLength) {
  const MatchCase cases[] = {
      {"", "*", 1},        {"anything", "*", 1},   {"abxyz", "ab*cd", 1},
      {"ab", "ab*cd", 1},  {"a", "ab*cd", 0},      {"xbbs", "*bbs", 1},
      {"bbsx", "*bbs", 1}, {"abc", "a?c", 1},      {"abz", "a?c", 1},
      {"abcd", "a?c", 0},  {"ab", "a?c", 0},       {"xbc", "a?c", 0},
      {"x", "?", 1},       {"", "?", 0},           {"xy", "?", 0},
      {"a", "a?c*", 1},    {"axxxxx", "a?c*", 1},  {"b", "a?c*", 0},
      {"300", "300", 1},   {"3000", "300", 0},     {"30", "300", 0},
      {"", "", 1},         {"x", "", 0},           {"TyZ", "tyz", 0},
      {"TyZ", "TyZ", 1},   {"49-30-1", "49-*", 1}, {"31-20-1", "49-*", 0},
      {"ab?", "ab?", 1},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(matchtext(c.text, c.pattern), c.expected) << '"' << c.text << "\" against \"" << c.pattern << '"';
  }
}

struct ValueCase {
  const char* entry;
  std::int32_t kind;
  const char* value;
  int expected;
};

// Every kind as a condition, case-insensitive mode (fields lower-cased by
// the parser, values by the reader, except T-flags).
TEST(TestCondition, EachKindOnTheSegment) {
  const ValueCase cases[] = {
      {"zone_two", rulekindposition, "zia", 1},
      {"zone1_node", rulekindposition, "zia", 1},
      {"region_node", rulekindposition, "zia", 0},
      {"region_node", rulekindposition, "ria", 1},
      {"held_bbs", rulekindposition, "ria", 1},
      {"berlin_net", rulekindposition, "host", 1},
      {"berlin_net", rulekindposition, "ria", 0},
      {"hub_bbs", rulekindposition, "hub", 1},
      {"node_bbs", rulekindposition, "hub", 1},
      {"node_bbs", rulekindposition, "host", 0},
      {"zone_one", rulekindkeyword, "zone", 1},
      {"region_24", rulekindkeyword, "region", 1},
      {"berlin_net", rulekindkeyword, "host", 1},
      {"hub_bbs", rulekindkeyword, "hub", 1},
      {"node_bbs", rulekindkeyword, "node", 1},
      {"hub_bbs", rulekindkeyword, "node", 0},
      {"held_bbs", rulekindkeyword, "hold", 1},
      {"gone_bbs", rulekindkeyword, "down", 1},
      {"private_bbs", rulekindkeyword, "pvt", 1},
      {"point_one", rulekindkeyword, "point", 1},
      {"point_one", rulekindkeyword, "pvt", 0},
      {"node_bbs", rulekindnode, "node_bbs", 1},
      {"node_bbs", rulekindnode, "node_*", 1},
      {"node_bbs", rulekindnode, "node", 0},
      {"node_bbs", rulekindlocation, "potsdam", 1},
      {"node_bbs", rulekindlocation, "berlin", 0},
      {"node_bbs", rulekindsysop, "j*", 1},
      {"node_bbs", rulekindsysop, "john_do?", 1},
      {"private_bbs", rulekindsysop, "j*", 0},
      {"private_bbs", rulekindsysop, "*", 1},
      {"node_bbs", rulekindphone, "49-*", 0},
      {"hub_bbs", rulekindphone, "49-*", 1},
      {"held_bbs", rulekindphone, "-unpublished-", 1},
      {"node_bbs", rulekindbaud, "300", 1},
      {"private_bbs", rulekindbaud, "300", 0},
      {"private_bbs", rulekindbaud, "3???", 1},
      {"hub_bbs", rulekindflag, "xa", 1},
      {"hub_bbs", rulekindflag, "enc", 1},
      {"hub_bbs", rulekindflag, "v34", 0},
      {"region_node", rulekindflag, "v*", 1},
      {"hub_bbs", rulekindflag, "u", 1},
      {"private_bbs", rulekindflag, "u", 1},
      {"berlin_net", rulekindflag, "u", 0},
      {"point_one", rulekindflag, "*", 0},
      {"node_bbs", rulekindtflag, "TyZ", 1},
      {"node_bbs", rulekindtflag, "T??", 1},
      {"node_bbs", rulekindtflag, "tyz", 0},
      {"hub_bbs", rulekindtflag, "TyZ", 0},
      {"hub_bbs", rulekindtflag, "*", 1},
      {"node_bbs", rulekindconnect, "analog", 0},
      {"node_bbs", rulekindarea, "2:24", 1},
      {"zone1_node", rulekindarea, "2:24", 0},
  };
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.files);
  for (const ValueCase& c : cases) {
    Rule r = conditionrule(c.kind, c.value);
    EXPECT_EQ(testcondition(r, seg[c.entry], s, t.files), c.expected)
        << "kind " << c.kind << " (" << c.value << ") on " << c.entry;
  }
  EXPECT_TRUE(t.loglines().empty());
}

struct ListCase {
  const char* entry;
  std::int32_t kind;
  std::vector<std::string> values;
  int anyof;
  int allof;
};

TEST(TestConsequence, EachKindAsAnyOfAndAllOf) {
  const ListCase cases[] = {
      {"region_node", rulekindposition, {"zia", "ria"}, 1, 0},
      {"hub_bbs", rulekindposition, {"hub", "hub"}, 1, 1},
      {"zone_two", rulekindposition, {"ria", "host"}, 0, 0},
      {"node_bbs", rulekindarea, {"1", "2:24"}, 1, 0},
      {"node_bbs", rulekindarea, {"2", "2:24:2400:100"}, 1, 1},
      {"held_bbs", rulekindkeyword, {"hold", "down"}, 1, 0},
      {"hub_bbs", rulekindkeyword, {"hold", "down"}, 0, 0},
      {"node_bbs", rulekindnode, {"x*", "node_bbs"}, 1, 0},
      {"node_bbs", rulekindnode, {"n*", "node_bbs"}, 1, 1},
      {"node_bbs", rulekindlocation, {"berlin", "potsdam"}, 1, 0},
      {"node_bbs", rulekindlocation, {"berlin", "wien"}, 0, 0},
      {"node_bbs", rulekindsysop, {"j*", "*doe"}, 1, 1},
      {"private_bbs", rulekindsysop, {"j*", "max*"}, 0, 0},
      {"node_bbs", rulekindphone, {"49-*", "-unpublished-"}, 0, 0},
      {"held_bbs", rulekindphone, {"49-*", "-unpublished-"}, 1, 0},
      {"node_bbs", rulekindbaud, {"300", "1200", "2400"}, 1, 0},
      {"private_bbs", rulekindbaud, {"300", "1200", "2400"}, 0, 0},
      {"hub_bbs", rulekindflag, {"cm", "xa", "enc"}, 1, 1},
      {"hub_bbs", rulekindflag, {"cm", "v34"}, 1, 0},
      {"point_one", rulekindflag, {"cm", "*"}, 0, 0},
      {"node_bbs", rulekindtflag, {"TAB", "TyZ"}, 1, 0},
      {"node_bbs", rulekindtflag, {"T*", "TyZ"}, 1, 1},
      {"hub_bbs", rulekindtflag, {"TAB", "TyZ"}, 0, 0},
      {"node_bbs", rulekindconnect, {"analog", "isdn"}, 0, 0},
  };
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.files);
  for (const ListCase& c : cases) {
    Rule any = listrule(c.kind, c.values, combinationanyof);
    Rule all = listrule(c.kind, c.values, combinationallof);
    EXPECT_EQ(testconsequence(any, seg[c.entry], s, t.files), c.anyof)
        << "any-of, kind " << c.kind << " on " << c.entry;
    EXPECT_EQ(testconsequence(all, seg[c.entry], s, t.files), c.allof)
        << "all-of, kind " << c.kind << " on " << c.entry;
  }
  EXPECT_TRUE(t.loglines().empty());
}

struct AreaCase {
  const char* entry;
  const char* value;
  int condition;
  int listvalue;
};

// A zero region or host is a wildcard for that part in a condition, but
// ends the comparison with a match in a list value.
TEST(AreaTests, ZeroPartsInConditionsAndListValues) {
  const AreaCase cases[] = {
      {"zone1_node", "0:24", 1, 1},        {"zone1_node", "0", 1, 1},
      {"zone1_node", "2", 0, 0},           {"node_bbs", "2", 1, 1},
      {"region_node", "2:24", 1, 1},       {"region_25", "2:24", 0, 0},
      {"wien_net", "2:0:2400", 1, 1},      {"berlin_net", "2:0:2400", 1, 1},
      {"region_node", "2:0:2400", 0, 1},   {"region_25", "2:0:2400", 0, 1},
      {"node_bbs", "2:24:0:100", 1, 1},    {"berlin_net", "2:24:0:100", 0, 1},
      {"node_bbs", "2:24:2400:100", 1, 1}, {"berlin_net", "2:24:2400:100", 0, 0},
      {"node_bbs", "2:24:2400:0", 1, 1},   {"node_bbs", "2:25:2400", 0, 0},
      {"node_bbs", " 2: 24", 1, 1},        {"node_bbs", "2:x", 1, 1},
      {"zone1_node", "x:24", 1, 1},
  };
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.files);
  for (const AreaCase& c : cases) {
    Rule cond = conditionrule(rulekindarea, c.value);
    Rule list = listrule(rulekindarea, {c.value}, combinationallof);
    EXPECT_EQ(testcondition(cond, seg[c.entry], s, t.files), c.condition)
        << "condition " << c.value << " on " << c.entry;
    EXPECT_EQ(testconsequence(list, seg[c.entry], s, t.files), c.listvalue) << "list " << c.value << " on " << c.entry;
  }
}

struct ConnectCase {
  int analog;
  int isdn;
  int internet;
  const char* word;
  int expected;
};

TEST(ConnectWords, FollowTheClassesOfTheEntry) {
  const ConnectCase cases[] = {
      {0, 0, 0, "analog", 0},     {0, 0, 0, "isdn", 0},         {0, 0, 0, "internet", 0},
      {0, 0, 0, "analogonly", 0}, {0, 0, 0, "isdnonly", 0},     {0, 0, 0, "internetonly", 0},
      {1, 0, 0, "analog", 1},     {1, 0, 0, "analogonly", 1},   {1, 0, 0, "isdn", 0},
      {0, 1, 0, "isdn", 1},       {0, 1, 0, "isdnonly", 1},     {0, 1, 0, "analogonly", 0},
      {0, 0, 1, "internet", 1},   {0, 0, 1, "internetonly", 1}, {0, 0, 1, "isdnonly", 0},
      {1, 1, 0, "analog", 1},     {1, 1, 0, "isdn", 1},         {1, 1, 0, "analogonly", 0},
      {1, 1, 0, "isdnonly", 0},   {0, 1, 1, "internetonly", 0}, {1, 0, 1, "analogonly", 0},
      {1, 1, 1, "internet", 1},   {1, 1, 1, "internetonly", 0},
  };
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.files);
  NodelistEntry& e = seg["node_bbs"];
  for (const ConnectCase& c : cases) {
    e.connectanalog = c.analog;
    e.connectisdn = c.isdn;
    e.connectinternet = c.internet;
    Rule cond = conditionrule(rulekindconnect, c.word);
    Rule list = listrule(rulekindconnect, {c.word}, combinationanyof);
    EXPECT_EQ(testcondition(cond, e, s, t.files), c.expected)
        << c.word << " with classes " << c.analog << c.isdn << c.internet;
    EXPECT_EQ(testconsequence(list, e, s, t.files), c.expected) << c.word;
  }
  // Both classes: each single word holds, so any-of and all-of agree.
  e.connectanalog = e.connectisdn = 1;
  e.connectinternet = 0;
  Rule all = listrule(rulekindconnect, {"analog", "isdn"}, combinationallof);
  EXPECT_EQ(testconsequence(all, e, s, t.files), 1);
  Rule onlies = listrule(rulekindconnect, {"analogonly", "isdnonly"}, combinationanyof);
  EXPECT_EQ(testconsequence(onlies, e, s, t.files), 0);
}

// The T-flag keeps the nodelist's case in both modes; other fields follow
// the mode.
TEST(CaseModes, TflagKeepsItsCaseOtherFieldsFollowTheMode) {
  struct ModeCase {
    int casesensitive;
    std::int32_t kind;
    const char* value;
    int expected;
  };
  const ModeCase cases[] = {
      {0, rulekindtflag, "TyZ", 1},     {1, rulekindtflag, "TyZ", 1},     {0, rulekindtflag, "tyz", 0},
      {1, rulekindtflag, "tyz", 0},     {1, rulekindtflag, "TYZ", 0},     {1, rulekindnode, "Node_BBS", 1},
      {1, rulekindnode, "node_bbs", 0}, {0, rulekindnode, "node_bbs", 1}, {1, rulekindflag, "V32B", 1},
      {1, rulekindflag, "v32b", 0},     {1, rulekindflag, "TyZ", 1},      {0, rulekindflag, "tyz", 1},
  };
  for (const int mode : {0, 1}) {
    TestFiles t;
    Settings s = defaultsettings();
    s.checkcasesensitive = mode;
    Segment seg(s, t.files);
    for (const ModeCase& c : cases) {
      if (c.casesensitive != mode) continue;
      Rule r = conditionrule(c.kind, c.value);
      EXPECT_EQ(testcondition(r, seg["node_bbs"], s, t.files), c.expected)
          << "mode " << mode << ", kind " << c.kind << " (" << c.value << ")";
    }
  }
}

// Word values are lower-cased in the rule when examined, in either mode;
// values behind the deciding one are left alone.
TEST(WordKinds, LowerCasedInPlaceWhenExamined) {
  TestFiles t;
  Settings s = defaultsettings();
  s.checkcasesensitive = 1;
  Segment seg(s, t.files);
  NodelistEntry& hub = seg["Hub_BBS"];

  Rule keyword = conditionrule(rulekindkeyword, "Hub");
  EXPECT_EQ(testcondition(keyword, hub, s, t.files), 1);
  EXPECT_EQ(keyword.conditionvalue, "hub");

  Rule position = listrule(rulekindposition, {"HUB", "ZIA"}, combinationanyof);
  EXPECT_EQ(testconsequence(position, hub, s, t.files), 1);
  EXPECT_EQ(position.values, (std::vector<std::string>{"hub", "ZIA"}));

  Rule connect = listrule(rulekindconnect, {"Analog", "ISDN"}, combinationallof);
  EXPECT_EQ(testconsequence(connect, hub, s, t.files), 0);
  EXPECT_EQ(connect.values, (std::vector<std::string>{"analog", "ISDN"}));

  // Pattern kinds are used as stored.
  Rule node = conditionrule(rulekindnode, "Hub_BBS");
  EXPECT_EQ(testcondition(node, hub, s, t.files), 1);
  EXPECT_EQ(node.conditionvalue, "Hub_BBS");
  EXPECT_TRUE(t.loglines().empty());
}

TEST(IncorrectValues, LoggedEachTimeTheyAreExamined) {
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.files);
  const struct {
    std::int32_t kind;
    const char* value;
  } incorrect[] = {
      {rulekindkeyword, " hub "}, {rulekindkeyword, "hubb"},  {rulekindposition, "zone"},
      {rulekindposition, ""},     {rulekindconnect, "modem"}, {rulekindconnect, "analog "},
  };
  std::size_t logged = 0;
  for (const auto& c : incorrect) {
    Rule r = conditionrule(c.kind, c.value);
    for (const char* entry : {"hub_bbs", "node_bbs"}) {
      EXPECT_EQ(testcondition(r, seg[entry], s, t.files), -1) << c.value;
      const std::vector<std::string> log = t.loglines();
      ASSERT_EQ(log.size(), ++logged) << c.value;
      EXPECT_TRUE(isincorrectruleline(log.back())) << log.back();
    }
  }
}

// An incorrect list value counts only when the test reaches it.
TEST(IncorrectValues, OnlyWhenReachedBeforeTheResultIsDecided) {
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.files);
  struct {
    const char* entry;
    std::int32_t combination;
    int expected;
    bool logs;
  } cases[] = {
      {"zone_two", combinationanyof, 1, false},
      {"hub_bbs", combinationanyof, -1, true},
      {"zone_two", combinationallof, -1, true},
      {"hub_bbs", combinationallof, 0, false},
  };
  for (const auto& c : cases) {
    Rule r = listrule(rulekindkeyword, {"zone", "hubb"}, c.combination);
    const std::size_t before = t.loglines().size();
    EXPECT_EQ(testconsequence(r, seg[c.entry], s, t.files), c.expected) << c.entry << ' ' << c.combination;
    const std::vector<std::string> log = t.loglines();
    ASSERT_EQ(log.size(), before + (c.logs ? 1 : 0)) << c.entry << ' ' << c.combination;
    if (c.logs) {
      EXPECT_TRUE(isincorrectruleline(log.back()));
    }
  }
  // Pattern and area values are never incorrect.
  Rule any = listrule(rulekindarea, {"no numbers", ":::"}, combinationallof);
  EXPECT_EQ(testconsequence(any, seg["hub_bbs"], s, t.files), 1);
  EXPECT_EQ(t.loglines().size(), 2u);
}

}  // namespace
