#include "rules/evaluation.h"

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

// "if [not] KIND(value) then [not] KIND [or] (values)" as the reader stores it.
struct If {
  std::int32_t kind;
  std::string value;
  bool negated = false;
};
struct Then {
  std::int32_t kind;
  std::vector<std::string> values;
  bool anyof = false;
  bool negated = false;
};

Rule makerule(If condition, Then consequence) {
  Rule r;
  r.conditionkind = condition.kind;
  r.conditionvalue = std::move(condition.value);
  r.conditionsense = condition.negated ? sensenegated : senseplain;
  r.consequencekind = consequence.kind;
  r.valuecount = static_cast<std::int32_t>(consequence.values.size());
  r.values = std::move(consequence.values);
  r.combination = consequence.anyof ? combinationanyof : combinationallof;
  r.consequencesense = consequence.negated ? consequencenegated : consequenceplain;
  return r;
}

void setrules(Settings& s, std::vector<Rule> rules) {
  s.rules = std::move(rules);
  s.rulecount = static_cast<std::int32_t>(s.rules.size());
}

// The message of a Result line: after the position, before the empty detail.
std::string messageof(const std::string& record) {
  const std::size_t blank = record.find(' ');
  if (blank == std::string::npos || record.back() != ' ') return "<malformed: " + record + ">";
  return record.substr(blank + 1, record.size() - blank - 2);
}

std::size_t incorrectlines(TestFiles& t) {
  std::size_t n = 0;
  for (const std::string& line : t.loglines()) {
    if (line.starts_with("*  ") && line.ends_with(" Incorrect rule found in configuration file. ")) ++n;
  }
  return n;
}

struct SenseCase {
  const char* entry;
  bool conditionnegated;
  bool consequencenegated;
  int broken;
};

// "if [not] keyword(hub) then [not] flag (cm)" over the four ways an entry
// can stand to the two properties.
TEST(EvaluateRules, BothSensesOfConditionAndConsequence) {
  const SenseCase cases[] = {
      // a hub with CM
      {"hub_bbs", false, false, 0},
      {"hub_bbs", false, true, 1},
      {"hub_bbs", true, false, 0},
      {"hub_bbs", true, true, 0},
      // a hub without CM
      {"wien_hub", false, false, 1},
      {"wien_hub", false, true, 0},
      {"wien_hub", true, false, 0},
      {"wien_hub", true, true, 0},
      // a host with CM
      {"berlin_net", false, false, 0},
      {"berlin_net", false, true, 0},
      {"berlin_net", true, false, 0},
      {"berlin_net", true, true, 1},
      // a node without CM
      {"node_bbs", false, false, 0},
      {"node_bbs", false, true, 0},
      {"node_bbs", true, false, 1},
      {"node_bbs", true, true, 0},
  };
  for (const SenseCase& c : cases) {
    TestFiles t;
    Settings s = defaultsettings();
    Segment seg(s, t.files);
    setrules(s, {makerule({rulekindkeyword, "hub", c.conditionnegated},
                          {rulekindflag, {"cm"}, false, c.consequencenegated})});
    const std::string what = std::string(c.entry) + (c.conditionnegated ? " if not" : " if") +
                             (c.consequencenegated ? " then not" : " then");
    EXPECT_EQ(evaluaterules(s, seg[c.entry], t.files), c.broken) << what;
    EXPECT_EQ(t.resultlines().size(), static_cast<std::size_t>(c.broken)) << what;
  }
}

struct ExampleCase {
  Rule rule;
  const char* entry;
  int isdn;
  const char* record;
};

TEST(EvaluateRules, ExampleMessagesExactly) {
  const ExampleCase cases[] = {
      {makerule({rulekindkeyword, "hub"}, {rulekindflag, {"cm"}}), "wien_hub", 0,
       "2:25:2400:200:2400/200/4 Has keyword field (hub) but has not Flag (cm) "},
      {makerule({rulekindposition, "zia", true}, {rulekindkeyword, {"hold", "down"}, true, true}), "held_bbs", 0,
       "2:24:0:0:24/6/6 Is not listed as/in (zia) but is one of (hold,down) "},
      {makerule({rulekindkeyword, "node"}, {rulekindflag, {"cm"}}), "node_bbs", 0,
       "2:24:2400:100:2400/1/5 Has empty keyword field (node) but has not Flag (cm) "},
      {makerule({rulekindconnect, "isdnonly"}, {rulekindbaud, {"300", "1200", "2400"}, true, true}), "wien_node", 1,
       "2:25:2400:200:2400/2/5 Is/has (isdnonly) but has one of Baud rates (300,1200,2400) "},
      {makerule({rulekindarea, "2:24"}, {rulekindphone, {"49-*"}, true}), "node_bbs", 0,
       "2:24:2400:100:2400/1/5 Is in (2:24) but has not Phone (49-*) "},
      {makerule({rulekindtflag, "TyZ"}, {rulekindconnect, {"analog"}, true}), "node_bbs", 0,
       "2:24:2400:100:2400/1/5 Has T-flag (TyZ) but is not  (analog) "},
      {makerule({rulekindkeyword, "hub"}, {rulekindkeyword, {"hub"}, false, true}), "hub_bbs", 0,
       "2:24:2400:100:2400/100/4 Has keyword field (hub) but is (hub) "},
      {makerule({rulekindkeyword, "node", true}, {rulekindflag, {"cm"}, false, true}), "berlin_net", 0,
       "2:24:2400:0:2400/0/3 Has not empty keyword field (node) but has Flag (cm) "},
      // An empty sysop field does not match J*, so the negated condition applies.
      {makerule({rulekindsysop, "j*", true}, {rulekindflag, {"cm"}}), "private_bbs", 0,
       "2:24:2400:100:2400/3/8 Has not Sysop field (j*) but has not Flag (cm) "},
      // The one-value connect opener differs between any-of and all-of.
      {makerule({rulekindtflag, "TyZ"}, {rulekindconnect, {"analog"}, false}), "node_bbs", 0,
       "2:24:2400:100:2400/1/5 Has T-flag (TyZ) but is not (analog) "},
  };
  for (const ExampleCase& c : cases) {
    TestFiles t;
    Settings s = defaultsettings();
    Segment seg(s, t.files);
    NodelistEntry& e = seg[c.entry];
    e.connectisdn = c.isdn;
    setrules(s, {c.rule});
    EXPECT_EQ(evaluaterules(s, e, t.files), 1) << c.record;
    EXPECT_EQ(t.resultlines(), std::vector<std::string>{c.record});
  }
}

// Every lead-in and opener, each kind used in condition and consequence.
TEST(DescribeViolation, LeadInsAndOpenersOfEveryKind) {
  struct Wording {
    std::int32_t kind;
    const char* ifplain;
    const char* ifnot;
    const char* butnegated;  // "then not": the entry has it
    const char* butplain;    // "then": the entry lacks it
    const char* anyone;
    const char* anyseveral;
    const char* allone;
    const char* allseveral;
  };
  const Wording wordings[] = {
      {rulekindposition, "Is listed as/in (", "Is not listed as/in (", "but is listed as/in ",
       "but is not listed as/in ", "(", "one of (", "(", "all of ("},
      {rulekindarea, "Is in (", "Is not in (", "but is in ", "but is not in ", "Z:R:H:H (", "one of Z:R:H:H (",
       "Z:R:H:H (", "all Z:R:H:H ("},
      {rulekindkeyword, "Has keyword field (", "Has not keyword field (", "but is ", "but is not ", "(", "one of (",
       "(", "all ("},
      {rulekindnode, "Has Node field (", "Has not Node field (", "but is ", "but is not ", "Node (", "one of Nodes (",
       "Node (", "all Nodes ("},
      {rulekindlocation, "Has Location field (", "Has not Location field (", "but has ", "but has not ", "Location (",
       "one of Locations (", "Location (", "all Locations ("},
      {rulekindsysop, "Has Sysop field (", "Has not Sysop field (", "but is ", "but is not ", "Sysop (",
       "one of Sysops (", "Sysop (", "all Sysops ("},
      {rulekindphone, "Has Phone (", "Has not Phone (", "but has ", "but has not ", "Phone (", "one of Phones (",
       "Phone (", "all Phones ("},
      {rulekindbaud, "Has Baud rate (", "Has not Baud rate (", "but has ", "but has not ", "Baud rate (",
       "one of Baud rates (", "Baud rate (", "all Baud rates ("},
      {rulekindflag, "Has Flag (", "Has not Flag (", "but has ", "but has not ", "Flag (", "one of Flags (", "Flag (",
       "all Flags ("},
      {rulekindconnect, "Is/has (", "Is/has not (", "but is ", "but is not ", " (", "one of (", "(", "all ("},
      {rulekindtflag, "Has T-flag (", "Has not T-flag (", "but has ", "but has not ", "T-flag (", "one of T-flags (",
       "T-flag (", "all T-flags ("},
  };
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.files);
  const NodelistEntry& e = seg["node_bbs"];
  std::vector<std::string> expected;
  for (const Wording& w : wordings) {
    const std::string v = w.kind == rulekindkeyword ? "hub" : "v";
    describeviolation(makerule({w.kind, v}, {w.kind, {"a"}, true, true}), e, t.files);
    expected.push_back(w.ifplain + v + ") " + w.butnegated + w.anyone + "a)");
    describeviolation(makerule({w.kind, v, true}, {w.kind, {"a", "b"}, true, false}), e, t.files);
    expected.push_back(w.ifnot + v + ") " + w.butplain + w.anyseveral + "a,b)");
    describeviolation(makerule({w.kind, v}, {w.kind, {"a"}, false, false}), e, t.files);
    expected.push_back(w.ifplain + v + ") " + w.butplain + w.allone + "a)");
    describeviolation(makerule({w.kind, v, true}, {w.kind, {"a", "b", "c"}, false, true}), e, t.files);
    expected.push_back(w.ifnot + v + ") " + w.butnegated + w.allseveral + "a,b,c)");
  }
  const std::vector<std::string> records = t.resultlines();
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_TRUE(records[i].starts_with("2:24:2400:100:2400/1/5 ")) << records[i];
    EXPECT_EQ(messageof(records[i]), expected[i]);
  }
}

TEST(DescribeViolation, KeywordNodeInAnyCaseAndLongMessagesWhole) {
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.files);
  const NodelistEntry& e = seg["node_bbs"];
  describeviolation(makerule({rulekindkeyword, "NODE"}, {rulekindflag, {"cm"}}), e, t.files);
  const std::string longvalue(1500, 'x');
  describeviolation(makerule({rulekindnode, longvalue}, {rulekindflag, {longvalue, "cm"}, true}), e, t.files);
  const std::vector<std::string> records = t.resultlines();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(messageof(records[0]), "Has empty keyword field (node) but has not Flag (cm)");
  EXPECT_EQ(messageof(records[1]),
            "Has Node field (" + longvalue + ") but has not one of Flags (" + longvalue + ",cm)");
}

// Broken rules give their records in rule order, between rules that hold
// and rules that are skipped.
TEST(EvaluateRules, ThreeBrokenRulesInRuleOrder) {
  TestFiles t;
  Settings s = defaultsettings();
  Segment seg(s, t.files);
  setrules(s, {
                  makerule({rulekindkeyword, "node"}, {rulekindbaud, {"9600", "33600"}, true}),
                  makerule({rulekindkeyword, "node"}, {rulekindflag, {"v32b"}}),
                  makerule({rulekindposition, "hub"}, {rulekindlocation, {"berlin"}}),
                  makerule({rulekindkeyword, "hubb"}, {rulekindflag, {"cm"}}),
                  makerule({rulekindarea, "2:24:2400"}, {rulekindtflag, {"TyZ", "TAB"}, false, true}),
                  makerule({rulekindarea, "2:24:2400"}, {rulekindtflag, {"TyZ", "TAB"}, false, false}),
              });
  EXPECT_EQ(evaluaterules(s, seg["node_bbs"], t.files), 3);
  const std::vector<std::string> records = t.resultlines();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(messageof(records[0]), "Has empty keyword field (node) but has not one of Baud rates (9600,33600)");
  EXPECT_EQ(messageof(records[1]), "Is listed as/in (hub) but has not Location (berlin)");
  EXPECT_EQ(messageof(records[2]), "Is in (2:24:2400) but has not all T-flags (TyZ,TAB)");
  EXPECT_EQ(incorrectlines(t), 1u);
}

TEST(EvaluateRules, NoRulesNoRecords) {
  TestFiles t;
  Settings s = defaultsettings();
  Segment seg(s, t.files);
  for (const char* name : {"zone_one", "hub_bbs", "node_bbs", "point_one"}) {
    EXPECT_EQ(evaluaterules(s, seg[name], t.files), 0);
  }
  EXPECT_TRUE(t.resultlines().empty());
  EXPECT_TRUE(t.loglines().empty());
}

// An incorrect value skips the rule for the entry that reached it, and
// is logged again for every later entry that reaches it.
TEST(EvaluateRules, IncorrectValuesSkipTheRuleAndLogOncePerEntry) {
  const char* const entries[] = {"zone_two", "region_node", "hub_bbs", "node_bbs", "wien_hub"};
  struct {
    Rule rule;
    std::size_t logged;  // over the entries above
  } cases[] = {
      {makerule({rulekindkeyword, "hubb"}, {rulekindflag, {"cm"}}), 5},
      {makerule({rulekindkeyword, " hub "}, {rulekindflag, {"cm"}}), 5},
      // Reached only by the two hubs.
      {makerule({rulekindkeyword, "hub"}, {rulekindconnect, {"modem"}, true}), 2},
      // Any-of: only where "hub" does not decide it, among the entries
      // in a hub's segment.
      {makerule({rulekindposition, "hub"}, {rulekindkeyword, {"hub", "hubb"}, true}), 1},
      // All-of: only where "hub" holds (negated, so the others break nothing).
      {makerule({rulekindposition, "hub"}, {rulekindkeyword, {"hub", "hubb"}, false, true}), 2},
  };
  for (auto& c : cases) {
    TestFiles t;
    Settings s = defaultsettings();
    Segment seg(s, t.files);
    setrules(s, {c.rule});
    for (const char* name : entries) EXPECT_EQ(evaluaterules(s, seg[name], t.files), 0) << name;
    EXPECT_TRUE(t.resultlines().empty());
    EXPECT_EQ(t.loglines().size(), c.logged);
    EXPECT_EQ(incorrectlines(t), c.logged);
  }
}

// Word values are shown as examined: lower case, in either mode.
TEST(EvaluateRules, MessagesShowWordValuesLowerCased) {
  TestFiles t;
  Settings s = defaultsettings();
  s.checkcasesensitive = 1;
  Segment seg(s, t.files);
  setrules(s, {makerule({rulekindkeyword, "Hub"}, {rulekindkeyword, {"HUB"}, false, true}),
               makerule({rulekindnode, "Hub_*"}, {rulekindposition, {"ZIA", "Hub"}, true, true})});
  EXPECT_EQ(evaluaterules(s, seg["Hub_BBS"], t.files), 2);
  const std::vector<std::string> records = t.resultlines();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(messageof(records[0]), "Has keyword field (hub) but is (hub)");
  EXPECT_EQ(messageof(records[1]), "Has Node field (Hub_*) but is listed as/in one of (zia,hub)");
  EXPECT_EQ(s.rules[0].values[0], "hub");
}

// Two identical rules are both evaluated.
TEST(EvaluateRules, IdenticalRulesBothCount) {
  TestFiles t;
  Settings s = defaultsettings();
  Segment seg(s, t.files);
  const Rule r = makerule({rulekindkeyword, "hub"}, {rulekindflag, {"cm"}});
  setrules(s, {r, r});
  EXPECT_EQ(evaluaterules(s, seg["wien_hub"], t.files), 2);
  EXPECT_EQ(evaluaterules(s, seg["hub_bbs"], t.files), 0);
  EXPECT_EQ(t.resultlines().size(), 2u);
}

}  // namespace
