/*
 * Checks how one rule value, or a list of them, is judged against a nodelist entry, and what is
 * logged on the way. Most tests walk a table: a row becomes an engine rule through startrule, the
 * rule is tried on an entry of the parsed segment, and the result is compared with 1, 0 or -1.
 * Building the rule comes first because startrule lower-cases and resolves the word values the
 * tests depend on. Several tests also count log lines, since an incorrect value adds one whenever
 * it is reached. The case mode takes effect while the segment is parsed, so it is set before the
 * segment is built.
 */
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

// The tests of one value, without the run's flag of an incorrect value met.
int conditionof(const EngineRule& rule, const NodelistEntry& entry, Log& log) {
  // The flag is an output the call insists on; it is dropped here, so an incorrect value shows to
  // the tests only as -1 and as a line in the log.
  bool met = false;
  return testcondition(rule, entry, log, met);
}
// Looks only at the rule's list of values, so it belongs with rules from listrule; conditionof is
// the counterpart for rules from conditionrule.
int consequenceof(const EngineRule& rule, const NodelistEntry& entry, Log& log) {
  bool met = false;
  return testconsequence(rule, entry, log, met);
}

// The small nodelist segment the rules are tried on.
class Segment : public ParsedList {
 public:
  Segment(const Settings& settings, Findings& findings)
      : ParsedList("src/rules/testdata/segment.txt", settings, findings) {}
};

// A rule as the reader stores it, in the engine's own copy.
EngineRule conditionrule(RuleKind kind, std::string value) {
  // Only the condition half is filled in; the consequence keeps its defaults, so such a rule is
  // meant for conditionof alone.
  Rule r;
  r.conditionkind = kind;
  r.conditionvalue = std::move(value);
  r.conditionsense = Sense::plain;
  // Going through startrule, rather than filling an EngineRule by hand, gives the tests values
  // prepared the way the engine prepares them: "Hub" for a keyword arrives as "hub" with its enum
  // value already set.
  return startrule(r);
}

// Fills only the consequence half. The order of values is kept as given, and it matters:
// evaluation stops at the value that decides the result, so an incorrect value further back may
// never be reached.
EngineRule listrule(RuleKind kind, std::vector<std::string> values, Combination combination) {
  Rule r;
  r.consequencekind = kind;
  r.values = std::move(values);
  r.combination = combination;
  r.consequencesense = Sense::plain;
  return startrule(r);
}

// A scoped enum has no stream output of its own, so failure messages print its number instead.
int code(RuleKind kind) { return static_cast<int>(kind); }

// Gathers the stored texts in list order so that a whole list can be compared in one expectation,
// which also catches a missing or an extra value.
std::vector<std::string> valuetexts(const EngineRule& rule) {
  std::vector<std::string> texts;
  for (const RuleValue& v : rule.values) texts.push_back(v.text);
  return texts;
}

// Checks only the start and the end of the line, so whatever stands between them is free to vary.
// The blank after the full stop is part of the expected ending.
bool isincorrectruleline(const std::string& line) {
  return line.starts_with("*  ") && line.ends_with(" Incorrect rule found in configuration file. ");
}

struct MatchCase {
  const char* text;
  const char* pattern;
  int expected;
};

// The first wildcard ends the comparison of characters. A "*" accepts whatever follows: "ab*cd"
// takes "abxyz" although "cd" is nowhere in it. With "?" and no "*", the lengths must agree too:
// "a?c" takes "abz" but neither "ab" nor "abcd". A "*" after a "?" lifts the length rule, so
// "a?c*" takes even "a". Without wildcards the text must be equal, case included.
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
    // The quotes make an empty text or pattern visible in a failure message.
    EXPECT_EQ(matchtext(c.text, c.pattern), c.expected) << '"' << c.text << "\" against \"" << c.pattern << '"';
  }
}

// One row: the entry's name in the segment, a single condition value and the result it must give.
// Values are written in lower case, except those for T-flags, because no reader runs here to fold
// them.
struct ValueCase {
  const char* entry;
  RuleKind kind;
  const char* value;
  int expected;
};

// Every kind as a condition, case-insensitive mode (fields lower-cased by
// the parser, values by the reader, except T-flags).
TEST(TestCondition, EachKindOnTheSegment) {
  const ValueCase cases[] = {
      {"zone_two", RuleKind::position, "zia", 1},
      {"zone1_node", RuleKind::position, "zia", 1},
      {"region_node", RuleKind::position, "zia", 0},
      {"region_node", RuleKind::position, "ria", 1},
      {"held_bbs", RuleKind::position, "ria", 1},
      {"berlin_net", RuleKind::position, "host", 1},
      {"berlin_net", RuleKind::position, "ria", 0},
      {"hub_bbs", RuleKind::position, "hub", 1},
      {"node_bbs", RuleKind::position, "hub", 1},
      {"node_bbs", RuleKind::position, "host", 0},
      {"zone_one", RuleKind::keyword, "zone", 1},
      {"region_24", RuleKind::keyword, "region", 1},
      {"berlin_net", RuleKind::keyword, "host", 1},
      {"hub_bbs", RuleKind::keyword, "hub", 1},
      {"node_bbs", RuleKind::keyword, "node", 1},
      {"hub_bbs", RuleKind::keyword, "node", 0},
      {"held_bbs", RuleKind::keyword, "hold", 1},
      {"gone_bbs", RuleKind::keyword, "down", 1},
      {"private_bbs", RuleKind::keyword, "pvt", 1},
      {"point_one", RuleKind::keyword, "point", 1},
      {"point_one", RuleKind::keyword, "pvt", 0},
      {"node_bbs", RuleKind::node, "node_bbs", 1},
      {"node_bbs", RuleKind::node, "node_*", 1},
      {"node_bbs", RuleKind::node, "node", 0},
      {"node_bbs", RuleKind::location, "potsdam", 1},
      {"node_bbs", RuleKind::location, "berlin", 0},
      {"node_bbs", RuleKind::sysop, "j*", 1},
      {"node_bbs", RuleKind::sysop, "john_do?", 1},
      {"private_bbs", RuleKind::sysop, "j*", 0},
      {"private_bbs", RuleKind::sysop, "*", 1},
      {"node_bbs", RuleKind::phone, "49-*", 0},
      {"hub_bbs", RuleKind::phone, "49-*", 1},
      {"held_bbs", RuleKind::phone, "-unpublished-", 1},
      {"node_bbs", RuleKind::baud, "300", 1},
      {"private_bbs", RuleKind::baud, "300", 0},
      {"private_bbs", RuleKind::baud, "3???", 1},
      {"hub_bbs", RuleKind::flag, "xa", 1},
      {"hub_bbs", RuleKind::flag, "enc", 1},
      {"hub_bbs", RuleKind::flag, "v34", 0},
      {"region_node", RuleKind::flag, "v*", 1},
      {"hub_bbs", RuleKind::flag, "u", 1},
      {"private_bbs", RuleKind::flag, "u", 1},
      {"berlin_net", RuleKind::flag, "u", 0},
      {"point_one", RuleKind::flag, "*", 0},
      {"node_bbs", RuleKind::tflag, "TyZ", 1},
      {"node_bbs", RuleKind::tflag, "T??", 1},
      {"node_bbs", RuleKind::tflag, "tyz", 0},
      {"hub_bbs", RuleKind::tflag, "TyZ", 0},
      {"hub_bbs", RuleKind::tflag, "*", 1},
      {"node_bbs", RuleKind::connect, "analog", 0},
      {"node_bbs", RuleKind::area, "2:24", 1},
      {"zone1_node", RuleKind::area, "2:24", 0},
  };
  // Declared before the segment, which is built with its findings, so it is also destroyed after
  // the segment.
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.findings);
  for (const ValueCase& c : cases) {
    EngineRule r = conditionrule(c.kind, c.value);
    EXPECT_EQ(conditionof(r, seg[c.entry], t.log), c.expected)
        << "kind " << code(c.kind) << " (" << c.value << ") on " << c.entry;
  }
  // An empty log shows that each 0 in the table is a plain mismatch and not a value the engine
  // rejected.
  EXPECT_TRUE(t.loglines().empty());
}

// One list with both expected results. allof can be 1 only where anyof is 1 as well, since none of
// the lists is empty.
struct ListCase {
  const char* entry;
  RuleKind kind;
  std::vector<std::string> values;
  int anyof;
  int allof;
};

TEST(TestConsequence, EachKindAsAnyOfAndAllOf) {
  // Each value is tested by itself, so in an all-of list different flags of one entry may satisfy
  // different values: hub_bbs meets "cm", "xa" and "enc" together. Repeating a value, as in "hub",
  // "hub", changes nothing, and nested areas such as "2" and "2:24:2400:100" can both hold for the
  // same node.
  const ListCase cases[] = {
      {"region_node", RuleKind::position, {"zia", "ria"}, 1, 0},
      {"hub_bbs", RuleKind::position, {"hub", "hub"}, 1, 1},
      {"zone_two", RuleKind::position, {"ria", "host"}, 0, 0},
      {"node_bbs", RuleKind::area, {"1", "2:24"}, 1, 0},
      {"node_bbs", RuleKind::area, {"2", "2:24:2400:100"}, 1, 1},
      {"held_bbs", RuleKind::keyword, {"hold", "down"}, 1, 0},
      {"hub_bbs", RuleKind::keyword, {"hold", "down"}, 0, 0},
      {"node_bbs", RuleKind::node, {"x*", "node_bbs"}, 1, 0},
      {"node_bbs", RuleKind::node, {"n*", "node_bbs"}, 1, 1},
      {"node_bbs", RuleKind::location, {"berlin", "potsdam"}, 1, 0},
      {"node_bbs", RuleKind::location, {"berlin", "wien"}, 0, 0},
      {"node_bbs", RuleKind::sysop, {"j*", "*doe"}, 1, 1},
      {"private_bbs", RuleKind::sysop, {"j*", "max*"}, 0, 0},
      {"node_bbs", RuleKind::phone, {"49-*", "-unpublished-"}, 0, 0},
      {"held_bbs", RuleKind::phone, {"49-*", "-unpublished-"}, 1, 0},
      {"node_bbs", RuleKind::baud, {"300", "1200", "2400"}, 1, 0},
      {"private_bbs", RuleKind::baud, {"300", "1200", "2400"}, 0, 0},
      {"hub_bbs", RuleKind::flag, {"cm", "xa", "enc"}, 1, 1},
      {"hub_bbs", RuleKind::flag, {"cm", "v34"}, 1, 0},
      {"point_one", RuleKind::flag, {"cm", "*"}, 0, 0},
      {"node_bbs", RuleKind::tflag, {"TAB", "TyZ"}, 1, 0},
      {"node_bbs", RuleKind::tflag, {"T*", "TyZ"}, 1, 1},
      {"hub_bbs", RuleKind::tflag, {"TAB", "TyZ"}, 0, 0},
      {"node_bbs", RuleKind::connect, {"analog", "isdn"}, 0, 0},
  };
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.findings);
  for (const ListCase& c : cases) {
    // Both rules come from the same values, so a difference between the two results can come only
    // from the combination.
    EngineRule any = listrule(c.kind, c.values, Combination::anyof);
    EngineRule all = listrule(c.kind, c.values, Combination::allof);
    EXPECT_EQ(consequenceof(any, seg[c.entry], t.log), c.anyof) << "any-of, kind " << code(c.kind) << " on " << c.entry;
    EXPECT_EQ(consequenceof(all, seg[c.entry], t.log), c.allof) << "all-of, kind " << code(c.kind) << " on " << c.entry;
  }
  EXPECT_TRUE(t.loglines().empty());
}

// The same value carries two expected results because the two forms treat a zero part differently.
// The list form holds the value alone, so its combination has no influence.
struct AreaCase {
  const char* entry;
  const char* value;
  int condition;
  int listvalue;
};

// A zero region or host is a wildcard for that part in a condition, but
// ends the comparison with a match in a list value.
TEST(AreaTests, ZeroPartsInConditionsAndListValues) {
  // Take "2:0:2400" on region_node: the condition skips the region but still compares the host,
  // which gives 0, while the list value stops at the zero region with a match, which gives 1.
  // "2:24:0:100" on berlin_net differs in the same way at the host. A part without digits counts
  // as zero, so "2:x" acts like "2:0", and blanks before a number are accepted. A zero zone
  // matches in both forms.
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
  Segment seg(s, t.findings);
  for (const AreaCase& c : cases) {
    EngineRule cond = conditionrule(RuleKind::area, c.value);
    EngineRule list = listrule(RuleKind::area, {c.value}, Combination::allof);
    EXPECT_EQ(conditionof(cond, seg[c.entry], t.log), c.condition) << "condition " << c.value << " on " << c.entry;
    EXPECT_EQ(consequenceof(list, seg[c.entry], t.log), c.listvalue) << "list " << c.value << " on " << c.entry;
  }
}

// The three numbers switch the entry's analog, isdn and internet classes on or off before the word
// is tried.
struct ConnectCase {
  int analog;
  int isdn;
  int internet;
  const char* word;
  int expected;
};

// A plain word holds when its class is set, whatever else is set. An "only" word needs its class
// and neither of the others: with analog and isdn set, "analog" and "isdn" hold but "analogonly"
// and "isdnonly" do not. An entry with no class meets none of the six words.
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
  Segment seg(s, t.findings);
  // A reference, so the assignments below change the very entry that is tested. Setting the
  // classes directly keeps the table independent of the flags in the segment.
  NodelistEntry& e = seg["node_bbs"];
  for (const ConnectCase& c : cases) {
    // All three classes are written for every row, so nothing carries over from the row before.
    e.connectanalog = c.analog != 0;
    e.connectisdn = c.isdn != 0;
    e.connectinternet = c.internet != 0;
    EngineRule cond = conditionrule(RuleKind::connect, c.word);
    EngineRule list = listrule(RuleKind::connect, {c.word}, Combination::anyof);
    EXPECT_EQ(conditionof(cond, e, t.log), c.expected)
        << c.word << " with classes " << c.analog << c.isdn << c.internet;
    EXPECT_EQ(consequenceof(list, e, t.log), c.expected) << c.word;
  }
  // Both classes: each single word holds, so any-of and all-of agree.
  e.connectanalog = e.connectisdn = true;
  // The last row of the table left all three classes set; clearing this one leaves exactly two.
  e.connectinternet = false;
  EngineRule all = listrule(RuleKind::connect, {"analog", "isdn"}, Combination::allof);
  EXPECT_EQ(consequenceof(all, e, t.log), 1);
  // Two classes rule out both "only" words, so even any-of finds nothing to hold.
  EngineRule onlies = listrule(RuleKind::connect, {"analogonly", "isdnonly"}, Combination::anyof);
  EXPECT_EQ(consequenceof(onlies, e, t.log), 0);
}

// The T-flag keeps the nodelist's case in both modes; other fields follow
// the mode.
TEST(CaseModes, TflagKeepsItsCaseOtherFieldsFollowTheMode) {
  struct ModeCase {
    int casesensitive;
    RuleKind kind;
    const char* value;
    int expected;
  };
  // The flag rows show that the T-flag can also be matched as an ordinary flag, and there it
  // follows the mode: "tyz" holds as a flag in mode 0, yet fails as a T-flag in both modes.
  const ModeCase cases[] = {
      {0, RuleKind::tflag, "TyZ", 1},     {1, RuleKind::tflag, "TyZ", 1},     {0, RuleKind::tflag, "tyz", 0},
      {1, RuleKind::tflag, "tyz", 0},     {1, RuleKind::tflag, "TYZ", 0},     {1, RuleKind::node, "Node_BBS", 1},
      {1, RuleKind::node, "node_bbs", 0}, {0, RuleKind::node, "node_bbs", 1}, {1, RuleKind::flag, "V32B", 1},
      {1, RuleKind::flag, "v32b", 0},     {1, RuleKind::flag, "TyZ", 1},      {0, RuleKind::flag, "tyz", 1},
  };
  for (const int mode : {0, 1}) {
    TestFiles t;
    Settings s = defaultsettings();
    // Has to precede the segment: the parser folds the entry's fields while reading, so a later
    // change would not reach them.
    s.checkcasesensitive = mode == 1;
    Segment seg(s, t.findings);
    for (const ModeCase& c : cases) {
      // The segment is parsed once per mode, and rows for the other mode are passed over.
      if (c.casesensitive != mode) continue;
      EngineRule r = conditionrule(c.kind, c.value);
      EXPECT_EQ(conditionof(r, seg["node_bbs"], t.log), c.expected)
          << "mode " << mode << ", kind " << code(c.kind) << " (" << c.value << ")";
    }
  }
}

// Word values are lower-cased in the engine's copy when the rule is
// started, in either mode; pattern kinds are used as stored.
TEST(WordKinds, LowerCasedWhenStarted) {
  TestFiles t;
  Settings s = defaultsettings();
  // In case-sensitive mode nothing else folds the values, so the lower-case texts expected below
  // can come only from startrule.
  s.checkcasesensitive = true;
  Segment seg(s, t.findings);
  NodelistEntry& hub = seg["Hub_BBS"];

  const EngineRule keyword = conditionrule(RuleKind::keyword, "Hub");
  EXPECT_EQ(keyword.condition.text, "hub");
  EXPECT_EQ(conditionof(keyword, hub, t.log), 1);

  const EngineRule position = listrule(RuleKind::position, {"HUB", "ZIA"}, Combination::anyof);
  EXPECT_EQ(valuetexts(position), (std::vector<std::string>{"hub", "zia"}));
  EXPECT_EQ(consequenceof(position, hub, t.log), 1);

  const EngineRule connect = listrule(RuleKind::connect, {"Analog", "ISDN"}, Combination::allof);
  EXPECT_EQ(valuetexts(connect), (std::vector<std::string>{"analog", "isdn"}));
  // The result is 0 and not -1: both words were recognised, but the entry does not have both
  // classes.
  EXPECT_EQ(consequenceof(connect, hub, t.log), 0);

  // A name is a pattern kind, so it must keep its capitals to match the entry's name in this mode.
  const EngineRule node = conditionrule(RuleKind::node, "Hub_BBS");
  EXPECT_EQ(conditionof(node, hub, t.log), 1);
  EXPECT_EQ(node.condition.text, "Hub_BBS");
  EXPECT_TRUE(t.loglines().empty());
}

// The word is resolved once, when the rule is started; it is the enum
// value the entry's position is compared with, and a value that names no
// word is lower-cased all the same.
TEST(WordKinds, ResolvedWhenStarted) {
  TestFiles t;
  Settings s = defaultsettings();
  s.checkcasesensitive = true;
  Segment seg(s, t.findings);
  NodelistEntry& hub = seg["Hub_BBS"];

  // A row expects at most one of the three enum fields to be set, the one belonging to its kind.
  // The same word may be valid for one kind only: "zone" is a keyword, but as a position it
  // resolves to nothing.
  struct {
    RuleKind kind;
    const char* value;
    const char* stored;
    Level level;
    Keyword keyword;
    Connect connect;
  } cases[] = {
      {RuleKind::position, "ZIA", "zia", Level::zone, Keyword::none, Connect::none},
      {RuleKind::position, "Ria", "ria", Level::region, Keyword::none, Connect::none},
      {RuleKind::position, "HOST", "host", Level::host, Keyword::none, Connect::none},
      {RuleKind::position, "hub", "hub", Level::hub, Keyword::none, Connect::none},
      {RuleKind::keyword, "ZONE", "zone", Level::none, Keyword::zone, Connect::none},
      {RuleKind::keyword, "Region", "region", Level::none, Keyword::region, Connect::none},
      {RuleKind::keyword, "Host", "host", Level::none, Keyword::host, Connect::none},
      {RuleKind::keyword, "HUB", "hub", Level::none, Keyword::hub, Connect::none},
      {RuleKind::keyword, "Node", "node", Level::none, Keyword::node, Connect::none},
      {RuleKind::keyword, "HOLD", "hold", Level::none, Keyword::hold, Connect::none},
      {RuleKind::keyword, "Down", "down", Level::none, Keyword::down, Connect::none},
      {RuleKind::keyword, "PVT", "pvt", Level::none, Keyword::pvt, Connect::none},
      {RuleKind::keyword, "Point", "point", Level::none, Keyword::point, Connect::none},
      {RuleKind::connect, "ANALOG", "analog", Level::none, Keyword::none, Connect::analog},
      {RuleKind::connect, "Isdn", "isdn", Level::none, Keyword::none, Connect::isdn},
      {RuleKind::connect, "InterNet", "internet", Level::none, Keyword::none, Connect::internet},
      {RuleKind::connect, "AnalogOnly", "analogonly", Level::none, Keyword::none, Connect::analogonly},
      {RuleKind::connect, "ISDNONLY", "isdnonly", Level::none, Keyword::none, Connect::isdnonly},
      {RuleKind::connect, "Internetonly", "internetonly", Level::none, Keyword::none, Connect::internetonly},
      {RuleKind::keyword, "HUBB", "hubb", Level::none, Keyword::none, Connect::none},
      {RuleKind::position, "Zone", "zone", Level::none, Keyword::none, Connect::none},
      {RuleKind::connect, "Modem", "modem", Level::none, Keyword::none, Connect::none},
  };
  // Counts the log lines expected, not the rows. The three unknown words are each tested twice, so
  // the log must end with six lines.
  std::size_t incorrect = 0;
  for (const auto& c : cases) {
    const EngineRule r = conditionrule(c.kind, c.value);
    EXPECT_EQ(r.condition.text, c.stored);
    const int first = conditionof(r, hub, t.log);
    EXPECT_EQ(r.condition.level, c.level) << c.value;
    EXPECT_EQ(r.condition.keyword, c.keyword) << c.value;
    EXPECT_EQ(r.condition.connect, c.connect) << c.value;
    // A row names a word if any enum field is set; with all three at none, the engine has to
    // report the value.
    const bool named = c.level != Level::none || c.keyword != Keyword::none || c.connect != Connect::none;
    if (!named) {
      EXPECT_EQ(first, -1) << c.value;
      ++incorrect;
    }
    // Later tests give the same answer from the resolved word.
    EXPECT_EQ(conditionof(r, hub, t.log), first) << c.value;
    EXPECT_EQ(r.condition.text, c.stored);
    // The repeated test logs again, because a known failure is not remembered as already reported.
    if (!named) ++incorrect;
  }
  EXPECT_EQ(t.loglines().size(), incorrect);
}

TEST(IncorrectValues, LoggedEachTimeTheyAreExamined) {
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.findings);
  const struct {
    RuleKind kind;
    const char* value;
  } incorrect[] = {
      {RuleKind::keyword, " hub "}, {RuleKind::keyword, "hubb"},  {RuleKind::position, "zone"},
      {RuleKind::position, ""},     {RuleKind::connect, "modem"}, {RuleKind::connect, "analog "},
  };
  // The log only grows, so this running total is compared with its whole length after each test.
  // Six values on two entries bring it to twelve.
  std::size_t logged = 0;
  for (const auto& c : incorrect) {
    EngineRule r = conditionrule(c.kind, c.value);
    for (const char* entry : {"hub_bbs", "node_bbs"}) {
      EXPECT_EQ(conditionof(r, seg[entry], t.log), -1) << c.value;
      const std::vector<std::string> log = t.loglines();
      // An assertion rather than an expectation: it leaves the test when the count is wrong, so
      // back() below is not called on an empty log.
      ASSERT_EQ(log.size(), ++logged) << c.value;
      EXPECT_TRUE(isincorrectruleline(log.back())) << log.back();
    }
  }
}

// What the configuration check says of a word value: the same words the
// engine looks up, in any case.
TEST(WordProblem, NamesTheWordsOfTheKind) {
  // An empty answer means there is nothing to report, either because the word is known or, as for
  // flag and area, because the kind takes no words and accepts whatever it is given.
  EXPECT_EQ(wordproblem(RuleKind::keyword, "Hub"), "");
  EXPECT_EQ(wordproblem(RuleKind::position, "ZIA"), "");
  EXPECT_EQ(wordproblem(RuleKind::connect, "internetonly"), "");
  EXPECT_EQ(wordproblem(RuleKind::flag, "anything"), "");
  EXPECT_EQ(wordproblem(RuleKind::area, "no numbers"), "");
  EXPECT_EQ(wordproblem(RuleKind::keyword, "boss"),
            "boss is none of the keyword words zone, region, host, hub, node, hold, down, pvt, point");
  EXPECT_EQ(wordproblem(RuleKind::position, "zone"), "zone is none of the position words zia, ria, host, hub");
  EXPECT_EQ(wordproblem(RuleKind::connect, "modem"),
            "modem is none of the connect words analog, isdn, internet, analogonly, isdnonly, internetonly");
  // The value is quoted untrimmed, hence the leading blank and the two blanks after "hub" in the
  // message.
  EXPECT_EQ(wordproblem(RuleKind::keyword, " hub "),
            " hub  is none of the keyword words zone, region, host, hub, "
            "node, hold, down, pvt, point");
}

// An incorrect list value counts only when the test reaches it.
TEST(IncorrectValues, OnlyWhenReachedBeforeTheResultIsDecided) {
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.findings);
  // All four rows use the list "zone", "hubb". For any-of, zone_two is decided by "zone", while
  // hub_bbs goes on to "hubb" and gives -1. For all-of it is the reverse: hub_bbs fails at "zone"
  // with 0, and zone_two has to go on to "hubb".
  struct {
    const char* entry;
    Combination combination;
    int expected;
    bool logs;
  } cases[] = {
      {"zone_two", Combination::anyof, 1, false},
      {"hub_bbs", Combination::anyof, -1, true},
      {"zone_two", Combination::allof, -1, true},
      {"hub_bbs", Combination::allof, 0, false},
  };
  for (const auto& c : cases) {
    EngineRule r = listrule(RuleKind::keyword, {"zone", "hubb"}, c.combination);
    // The log is shared by all rows, so each row is judged by what it adds.
    const std::size_t before = t.loglines().size();
    EXPECT_EQ(consequenceof(r, seg[c.entry], t.log), c.expected)
        << c.entry << (c.combination == Combination::anyof ? " any-of" : " all-of");
    const std::vector<std::string> log = t.loglines();
    ASSERT_EQ(log.size(), before + (c.logs ? 1 : 0))
        << c.entry << (c.combination == Combination::anyof ? " any-of" : " all-of");
    if (c.logs) {
      EXPECT_TRUE(isincorrectruleline(log.back()));
    }
  }
  // Pattern and area values are never incorrect.
  EngineRule any = listrule(RuleKind::area, {"no numbers", ":::"}, Combination::allof);
  EXPECT_EQ(consequenceof(any, seg["hub_bbs"], t.log), 1);
  // The two lines are those of the -1 rows above; the area values added none.
  EXPECT_EQ(t.loglines().size(), 2u);
}

}  // namespace
