/*
 * Tries the rule engine on a small parsed nodelist segment: which rules an entry breaks, the exact
 * text and order of the records, and the log lines for incorrect values. A typical test builds
 * rules with makerule, has startrules turn them into a RuleState, runs evaluate on entries looked
 * up by name, and compares the count with the result and log lines. The rules have to be in place
 * before startrules, because the state works on its own copy. The DescribeViolation tests leave
 * evaluation out and write a started rule's message directly. The last two tests run large sets of
 * generated rules and compare two ways of reaching the same answer.
 */
#include "rules/evaluation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/text.h"
#include "rules/conditions.h"
#include "testsupport/parsedlist.h"
#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

namespace {

// The small nodelist segment the rules are tried on.
class Segment : public ParsedList {
 public:
  // The parse reports into the same findings the tests read. Tests that count result lines from
  // zero therefore need the segment to parse without a record of its own.
  Segment(const Settings& settings, Findings& findings)
      : ParsedList("src/rules/testdata/segment.txt", settings, findings) {}
};

// "if [not] KIND(value) then [not] KIND [or] (values)" as the reader stores it.
struct If {
  RuleKind kind;
  std::string value;
  bool negated = false;
};
// The order of the members matters in the brace lists below: a single true after the values means
// any-of here, while after the value of an If it means negated. "Then not" with all-of is written
// false, true.
struct Then {
  RuleKind kind;
  std::vector<std::string> values;
  bool anyof = false;
  bool negated = false;
};

// Both parts are taken by value so that their strings can be moved into the rule. Fields of Rule
// not named here keep their defaults.
Rule makerule(If condition, Then consequence) {
  Rule r;
  r.conditionkind = condition.kind;
  r.conditionvalue = std::move(condition.value);
  r.conditionsense = condition.negated ? Sense::negated : Sense::plain;
  r.consequencekind = consequence.kind;
  r.values = std::move(consequence.values);
  r.combination = consequence.anyof ? Combination::anyof : Combination::allof;
  r.consequencesense = consequence.negated ? Sense::negated : Sense::plain;
  return r;
}

// The state's rules against one entry, the state kept over all entries as
// in the main run; the number of records the sink counted.
std::int64_t evaluate(RuleState& state, const NodelistEntry& entry, TestFiles& t) {
  // The sink's count runs on from entry to entry, so the difference is what this one entry added:
  // from 3 to 5 gives 2.
  const std::int64_t before = t.findings.count;
  evaluaterules(state, entry, t.findings, t.log);
  return t.findings.count - before;
}

// The message of a Result line: after the position, before the empty detail.
std::string messageof(const std::string& record) {
  // The first blank ends the position and the last character is the blank before the empty detail.
  // For "1:2 ab " the size is 7 and blank is 3, so two characters from index 4 are kept: "ab". An
  // empty record has no blank and returns before back() is reached. A malformed record comes back
  // marked, so that the comparison fails and shows it.
  const std::size_t blank = record.find(' ');
  if (blank == std::string::npos || record.back() != ' ') return "<malformed: " + record + ">";
  return record.substr(blank + 1, record.size() - blank - 2);
}

// Both ends of the line have to fit. Some tests compare this number with the size of the whole log
// as well, which shows that nothing else was logged.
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
  // Records expected, 0 or 1, as each case has a single rule.
  int broken;
};

// "if [not] keyword(hub) then [not] flag (cm)" over the four ways an entry
// can stand to the two properties.
TEST(EvaluateRules, BothSensesOfConditionAndConsequence) {
  // A rule is broken when the condition turns out as its sense asks and the consequence does not.
  // Each entry therefore breaks exactly one of its four sense pairs. For hub_bbs, a hub with CM,
  // that is "if hub then not cm"; with "if not hub" the rule does not apply to it at all.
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
    // New files, segment and state for each case, so that the result lines counted below belong to
    // this case alone.
    TestFiles t;
    Settings s = defaultsettings();
    Segment seg(s, t.findings);
    s.rules = std::vector<Rule>{makerule({RuleKind::keyword, "hub", c.conditionnegated},
                                         {RuleKind::flag, {"cm"}, false, c.consequencenegated})};
    RuleState state = startrules(s.rules);
    const std::string what = std::string(c.entry) + (c.conditionnegated ? " if not" : " if") +
                             (c.consequencenegated ? " then not" : " then");
    EXPECT_EQ(evaluate(state, seg[c.entry], t), c.broken) << what;
    EXPECT_EQ(t.resultlines().size(), static_cast<std::size_t>(c.broken)) << what;
  }
}

struct ExampleCase {
  Rule rule;
  const char* entry;
  // Put on the entry before evaluation; the isdnonly condition is the one case that sets it.
  bool isdn;
  // The whole line: position, message and the blank that stands before the empty detail.
  const char* record;
};

TEST(EvaluateRules, ExampleMessagesExactly) {
  // The first message is put together as "Has keyword field (", "hub", ") ", "but has not ", "Flag
  // (", "cm" and ")". The two blanks in "but is  (analog)" are expected: the lead-in ends in one
  // and the any-of opener for a single connect value begins with another.
  const ExampleCase cases[] = {
      {makerule({RuleKind::keyword, "hub"}, {RuleKind::flag, {"cm"}}), "wien_hub", 0,
       "2:25:2400:200:2400/200/4 Has keyword field (hub) but has not Flag (cm) "},
      {makerule({RuleKind::position, "zia", true}, {RuleKind::keyword, {"hold", "down"}, true, true}), "held_bbs", 0,
       "2:24:0:0:24/6/6 Is not listed as/in (zia) but is one of (hold,down) "},
      {makerule({RuleKind::keyword, "node"}, {RuleKind::flag, {"cm"}}), "node_bbs", 0,
       "2:24:2400:100:2400/1/5 Has empty keyword field (node) but has not Flag (cm) "},
      {makerule({RuleKind::connect, "isdnonly"}, {RuleKind::baud, {"300", "1200", "2400"}, true, true}), "wien_node", 1,
       "2:25:2400:200:2400/2/5 Is/has (isdnonly) but has one of Baud rates (300,1200,2400) "},
      {makerule({RuleKind::area, "2:24"}, {RuleKind::phone, {"49-*"}, true}), "node_bbs", 0,
       "2:24:2400:100:2400/1/5 Is in (2:24) but has not Phone (49-*) "},
      {makerule({RuleKind::tflag, "TyZ"}, {RuleKind::connect, {"analog"}, true}), "node_bbs", 0,
       "2:24:2400:100:2400/1/5 Has T-flag (TyZ) but is not  (analog) "},
      {makerule({RuleKind::keyword, "hub"}, {RuleKind::keyword, {"hub"}, false, true}), "hub_bbs", 0,
       "2:24:2400:100:2400/100/4 Has keyword field (hub) but is (hub) "},
      {makerule({RuleKind::keyword, "node", true}, {RuleKind::flag, {"cm"}, false, true}), "berlin_net", 0,
       "2:24:2400:0:2400/0/3 Has not empty keyword field (node) but has Flag (cm) "},
      // An empty sysop field does not match J*, so the negated condition applies.
      {makerule({RuleKind::sysop, "j*", true}, {RuleKind::flag, {"cm"}}), "private_bbs", 0,
       "2:24:2400:100:2400/3/8 Has not Sysop field (j*) but has not Flag (cm) "},
      // The one-value connect opener differs between any-of and all-of.
      {makerule({RuleKind::tflag, "TyZ"}, {RuleKind::connect, {"analog"}, false}), "node_bbs", 0,
       "2:24:2400:100:2400/1/5 Has T-flag (TyZ) but is not (analog) "},
  };
  for (const ExampleCase& c : cases) {
    TestFiles t;
    Settings s = defaultsettings();
    Segment seg(s, t.findings);
    // A reference into the segment, so the assignment below reaches the entry that is evaluated.
    // The segment is parsed anew for each case, so the change does not carry over.
    NodelistEntry& e = seg[c.entry];
    e.connectisdn = c.isdn;
    s.rules = std::vector<Rule>{c.rule};
    RuleState state = startrules(s.rules);
    EXPECT_EQ(evaluate(state, e, t), 1) << c.record;
    EXPECT_EQ(t.resultlines(), std::vector<std::string>{c.record});
  }
}

// Every lead-in and opener, each kind used in condition and consequence.
TEST(DescribeViolation, LeadInsAndOpenersOfEveryKind) {
  // The texts are spelled out again instead of being taken from the engine's tables, so a changed
  // wording there has to be changed here too.
  struct Wording {
    RuleKind kind;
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
      {RuleKind::position, "Is listed as/in (", "Is not listed as/in (", "but is listed as/in ",
       "but is not listed as/in ", "(", "one of (", "(", "all of ("},
      {RuleKind::area, "Is in (", "Is not in (", "but is in ", "but is not in ", "Z:R:H:H (", "one of Z:R:H:H (",
       "Z:R:H:H (", "all Z:R:H:H ("},
      {RuleKind::keyword, "Has keyword field (", "Has not keyword field (", "but is ", "but is not ", "(", "one of (",
       "(", "all ("},
      {RuleKind::node, "Has Node field (", "Has not Node field (", "but is ", "but is not ", "Node (", "one of Nodes (",
       "Node (", "all Nodes ("},
      {RuleKind::location, "Has Location field (", "Has not Location field (", "but has ", "but has not ", "Location (",
       "one of Locations (", "Location (", "all Locations ("},
      {RuleKind::sysop, "Has Sysop field (", "Has not Sysop field (", "but is ", "but is not ", "Sysop (",
       "one of Sysops (", "Sysop (", "all Sysops ("},
      {RuleKind::phone, "Has Phone (", "Has not Phone (", "but has ", "but has not ", "Phone (", "one of Phones (",
       "Phone (", "all Phones ("},
      {RuleKind::baud, "Has Baud rate (", "Has not Baud rate (", "but has ", "but has not ", "Baud rate (",
       "one of Baud rates (", "Baud rate (", "all Baud rates ("},
      {RuleKind::flag, "Has Flag (", "Has not Flag (", "but has ", "but has not ", "Flag (", "one of Flags (", "Flag (",
       "all Flags ("},
      {RuleKind::connect, "Is/has (", "Is/has not (", "but is ", "but is not ", " (", "one of (", "(", "all ("},
      {RuleKind::tflag, "Has T-flag (", "Has not T-flag (", "but has ", "but has not ", "T-flag (", "one of T-flags (",
       "T-flag (", "all T-flags ("},
  };
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.findings);
  const NodelistEntry& e = seg["node_bbs"];
  std::vector<std::string> expected;
  for (const Wording& w : wordings) {
    // describeviolation writes the message without testing the entry, so the values need not match
    // node_bbs.
    const std::string v = w.kind == RuleKind::keyword ? "hub" : "v";
    // The four calls use each opener once and each of the other four texts twice: one and several
    // values, any-of and all-of, both senses on either side. With eleven kinds that makes 44
    // records, and expected is filled in the order they are written.
    describeviolation(startrule(makerule({w.kind, v}, {w.kind, {"a"}, true, true})), e, t.findings);
    expected.push_back(w.ifplain + v + ") " + w.butnegated + w.anyone + "a)");
    describeviolation(startrule(makerule({w.kind, v, true}, {w.kind, {"a", "b"}, true, false})), e, t.findings);
    expected.push_back(w.ifnot + v + ") " + w.butplain + w.anyseveral + "a,b)");
    describeviolation(startrule(makerule({w.kind, v}, {w.kind, {"a"}, false, false})), e, t.findings);
    expected.push_back(w.ifplain + v + ") " + w.butplain + w.allone + "a)");
    describeviolation(startrule(makerule({w.kind, v, true}, {w.kind, {"a", "b", "c"}, false, true})), e, t.findings);
    expected.push_back(w.ifnot + v + ") " + w.butnegated + w.allseveral + "a,b,c)");
  }
  const std::vector<std::string> records = t.resultlines();
  // Stops the test here if the sizes differ, because the loop below indexes both lists by the same
  // i.
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_TRUE(records[i].starts_with("2:24:2400:100:2400/1/5 ")) << records[i];
    EXPECT_EQ(messageof(records[i]), expected[i]);
  }
}

TEST(DescribeViolation, KeywordNodeInAnyCaseAndLongMessagesWhole) {
  TestFiles t;
  const Settings s = defaultsettings();
  Segment seg(s, t.findings);
  const NodelistEntry& e = seg["node_bbs"];
  // The wording goes by the recognised keyword, not by the text, so "NODE" gives the empty-field
  // phrase and the value itself is not shown.
  describeviolation(startrule(makerule({RuleKind::keyword, "NODE"}, {RuleKind::flag, {"cm"}})), e, t.findings);
  // Standing in both the condition and the consequence, it makes a message of more than 3000
  // characters, which has to come through uncut.
  const std::string longvalue(1500, 'x');
  describeviolation(startrule(makerule({RuleKind::node, longvalue}, {RuleKind::flag, {longvalue, "cm"}, true})), e,
                    t.findings);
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
  Segment seg(s, t.findings);
  // For node_bbs the first, third and sixth rules break. The second holds, and the fourth is
  // skipped because "hubb" is an incorrect value. The last two share condition and values but have
  // opposite senses, so exactly one of them can break: the entry lacks at least one of the two
  // T-flags, which satisfies "not all" and breaks "all".
  s.rules = std::vector<Rule>{
      makerule({RuleKind::keyword, "node"}, {RuleKind::baud, {"9600", "33600"}, true}),
      makerule({RuleKind::keyword, "node"}, {RuleKind::flag, {"v32b"}}),
      makerule({RuleKind::position, "hub"}, {RuleKind::location, {"berlin"}}),
      makerule({RuleKind::keyword, "hubb"}, {RuleKind::flag, {"cm"}}),
      makerule({RuleKind::area, "2:24:2400"}, {RuleKind::tflag, {"TyZ", "TAB"}, false, true}),
      makerule({RuleKind::area, "2:24:2400"}, {RuleKind::tflag, {"TyZ", "TAB"}, false, false}),
  };
  RuleState state = startrules(s.rules);
  EXPECT_EQ(evaluate(state, seg["node_bbs"], t), 3);
  const std::vector<std::string> records = t.resultlines();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(messageof(records[0]), "Has empty keyword field (node) but has not one of Baud rates (9600,33600)");
  EXPECT_EQ(messageof(records[1]), "Is listed as/in (hub) but has not Location (berlin)");
  EXPECT_EQ(messageof(records[2]), "Is in (2:24:2400) but has not all T-flags (TyZ,TAB)");
  // From the fourth rule, whose condition is examined once for this entry.
  EXPECT_EQ(incorrectlines(t), 1u);
}

TEST(EvaluateRules, NoRulesNoRecords) {
  TestFiles t;
  Settings s = defaultsettings();
  Segment seg(s, t.findings);
  // Relies on defaultsettings bringing no rules. The loop over blocks is then never entered, so
  // neither a record nor a log line can arise.
  RuleState state = startrules(s.rules);
  for (const char* name : {"zone_one", "hub_bbs", "node_bbs", "point_one"}) {
    EXPECT_EQ(evaluate(state, seg[name], t), 0);
  }
  EXPECT_TRUE(t.resultlines().empty());
  EXPECT_TRUE(t.loglines().empty());
}

// An incorrect value skips the rule for the entry that reached it, and
// is logged again for every later entry that reaches it.
TEST(EvaluateRules, IncorrectValuesSkipTheRuleAndLogOncePerEntry) {
  // Three of these count as in a hub's segment: hub_bbs, node_bbs and wien_hub. In the any-of case
  // the two hubs are settled by "hub", so just node_bbs goes on to "hubb". In the all-of case it
  // is the other way round: node_bbs fails at "hub" and the two hubs go on, which gives 2.
  const char* const entries[] = {"zone_two", "region_node", "hub_bbs", "node_bbs", "wien_hub"};
  struct {
    Rule rule;
    std::size_t logged;  // over the entries above
  } cases[] = {
      {makerule({RuleKind::keyword, "hubb"}, {RuleKind::flag, {"cm"}}), 5},
      {makerule({RuleKind::keyword, " hub "}, {RuleKind::flag, {"cm"}}), 5},
      // Reached only by the two hubs.
      {makerule({RuleKind::keyword, "hub"}, {RuleKind::connect, {"modem"}, true}), 2},
      // Any-of: only where "hub" does not decide it, among the entries
      // in a hub's segment.
      {makerule({RuleKind::position, "hub"}, {RuleKind::keyword, {"hub", "hubb"}, true}), 1},
      // All-of: only where "hub" holds (negated, so the others break nothing).
      {makerule({RuleKind::position, "hub"}, {RuleKind::keyword, {"hub", "hubb"}, false, true}), 2},
  };
  for (auto& c : cases) {
    TestFiles t;
    Settings s = defaultsettings();
    Segment seg(s, t.findings);
    s.rules = std::vector<Rule>{c.rule};
    // One state serves all five entries, so a rule skipped for one entry is seen to be tried again
    // for the next.
    RuleState state = startrules(s.rules);
    for (const char* name : entries) EXPECT_EQ(evaluate(state, seg[name], t), 0) << name;
    EXPECT_TRUE(t.resultlines().empty());
    // The same number twice: the log holds the expected lines about incorrect rules and no others.
    EXPECT_EQ(t.loglines().size(), c.logged);
    EXPECT_EQ(incorrectlines(t), c.logged);
  }
}

// The console says once that a rule was incorrect: the state tells whether
// the engine has logged one, which only a value a test reaches can be.
TEST(EvaluateRules, StateTellsWhetherAnIncorrectValueWasMet) {
  // The second and third cases have the same rule: on node_bbs the condition fails and "modem" is
  // not reached, on hub_bbs it is. In the fourth "hub" settles the any-of before "hubb". The last
  // shows that capitals do not make a keyword incorrect.
  struct {
    Rule rule;
    const char* entry;
    bool met;
  } cases[] = {
      {makerule({RuleKind::keyword, "hubb"}, {RuleKind::flag, {"cm"}}), "node_bbs", true},
      {makerule({RuleKind::keyword, "hub"}, {RuleKind::connect, {"modem"}, true}), "node_bbs", false},
      {makerule({RuleKind::keyword, "hub"}, {RuleKind::connect, {"modem"}, true}), "hub_bbs", true},
      {makerule({RuleKind::position, "hub"}, {RuleKind::keyword, {"hub", "hubb"}, true}), "hub_bbs", false},
      {makerule({RuleKind::keyword, "Hub"}, {RuleKind::flag, {"cm"}}), "hub_bbs", false},
  };
  for (auto& c : cases) {
    TestFiles t;
    Settings s = defaultsettings();
    Segment seg(s, t.findings);
    s.rules = std::vector<Rule>{c.rule};
    RuleState state = startrules(s.rules);
    // Read before any evaluation: starting a rule with an incorrect value does not yet count as
    // having met it.
    EXPECT_FALSE(metincorrectvalue(state));
    evaluate(state, seg[c.entry], t);
    EXPECT_EQ(metincorrectvalue(state), c.met) << c.entry;
    EXPECT_EQ(incorrectlines(t) > 0, c.met) << c.entry;
  }
}

// Word values are shown as compared: lower case, in either mode.
TEST(EvaluateRules, MessagesShowWordValuesLowerCased) {
  TestFiles t;
  Settings s = defaultsettings();
  // In this mode the entry is looked up as Hub_BBS, not hub_bbs. Words such as "ZIA" are still
  // lower-cased in the message, while the node pattern "Hub_*" keeps its capitals.
  s.checkcasesensitive = 1;
  Segment seg(s, t.findings);
  s.rules = std::vector<Rule>{makerule({RuleKind::keyword, "Hub"}, {RuleKind::keyword, {"HUB"}, false, true}),
                              makerule({RuleKind::node, "Hub_*"}, {RuleKind::position, {"ZIA", "Hub"}, true, true})};
  RuleState state = startrules(s.rules);
  EXPECT_EQ(evaluate(state, seg["Hub_BBS"], t), 2);
  const std::vector<std::string> records = t.resultlines();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(messageof(records[0]), "Has keyword field (hub) but is (hub)");
  EXPECT_EQ(messageof(records[1]), "Has Node field (Hub_*) but is listed as/in one of (zia,hub)");
  // In the engine's copy; Settings keeps the values as read.
  EXPECT_EQ(state.rules[0].values[0].text, "hub");
  EXPECT_EQ(s.rules[0].values[0], "HUB");
}

// The rule as a line of text, to see that evaluation leaves it alone.
std::string flatten(const Rule& r) {
  // Takes in each field that makerule sets, so a change to one of them alters the text. The
  // brackets keep the values "a" and "b" apart from a single value "a b".
  std::string text =
      std::to_string(static_cast<int>(r.conditionkind)) + (r.conditionsense == Sense::negated ? " not " : " ") +
      r.conditionvalue + " -> " + std::to_string(static_cast<int>(r.consequencekind)) +
      (r.consequencesense == Sense::negated ? " not" : "") + (r.combination == Combination::anyof ? " or" : " and");
  for (const std::string& v : r.values) text += " [" + v + "]";
  return text;
}

// A word value is lower-cased when the rule is started, also one no entry
// reaches, so every entry's message is the same. All of it happens in the
// engine's copy: Settings keeps the rules as read. An incorrect value is
// logged at every test.
TEST(EvaluateRules, WordValuesLowerCasedInTheEngineCopyOnly) {
  TestFiles t;
  Settings s = defaultsettings();
  s.checkcasesensitive = true;
  Segment seg(s, t.findings);
  s.rules = {makerule({RuleKind::position, "HUB"}, {RuleKind::keyword, {"Hub", "Node"}, true, true}),
             makerule({RuleKind::keyword, "HUBB"}, {RuleKind::flag, {"cm"}})};
  // Access through a const reference: the rules are started from, and later compared through, a
  // view that cannot change them.
  const Settings& readonly = s;
  std::vector<std::string> asread;
  for (const Rule& r : readonly.rules) asread.push_back(flatten(r));

  RuleState state = startrules(readonly.rules);
  // Berlin_Net does not meet the first rule's condition. Hub_BBS comes twice to show that the
  // entry between leaves its message unchanged.
  const struct {
    const char* entry;
    const char* record;  // empty: the rule holds
  } steps[] = {
      {"Berlin_Net", ""},
      // "Hub" decides the any-of: "Node" is not reached, and shows lower-cased.
      {"Hub_BBS", "2:24:2400:100:2400/100/4 Is listed as/in (hub) but is one of (hub,node) "},
      {"Node_BBS", "2:24:2400:100:2400/1/5 Is listed as/in (hub) but is one of (hub,node) "},
      {"Hub_BBS", "2:24:2400:100:2400/100/4 Is listed as/in (hub) but is one of (hub,node) "},
  };
  std::vector<std::string> expected;
  std::size_t examinations = 0;
  for (const auto& step : steps) {
    // The second rule's condition "HUBB" is incorrect, so it adds log lines but no records, and
    // the count here comes from the first rule alone.
    const std::int64_t written = evaluate(state, seg[step.entry], t);
    const bool broken = *step.record != '\0';
    EXPECT_EQ(written, broken ? 1 : 0) << step.entry;
    if (broken) expected.push_back(step.record);
    EXPECT_EQ(t.resultlines(), expected) << step.entry;
    // The second rule's condition is examined once per entry.
    EXPECT_EQ(incorrectlines(t), ++examinations) << step.entry;
    EXPECT_EQ(t.loglines().size(), examinations) << step.entry;
  }
  EXPECT_EQ(state.rules[0].condition.text, "hub");
  EXPECT_EQ(state.rules[1].condition.text, "hubb");

  std::vector<std::string> after;
  for (const Rule& r : readonly.rules) after.push_back(flatten(r));
  EXPECT_EQ(after, asread);
  EXPECT_EQ(readonly.rules[0].conditionvalue, "HUB");
  EXPECT_EQ(readonly.rules[0].values, (std::vector<std::string>{"Hub", "Node"}));
  EXPECT_EQ(readonly.rules[1].conditionvalue, "HUBB");

  // A new state writes the same.
  RuleState fresh = startrules(readonly.rules);
  // The same files are still in use, so this entry's record is the last line and its log line
  // comes on top of the four counted so far.
  EXPECT_EQ(evaluate(fresh, seg["Hub_BBS"], t), 1);
  EXPECT_EQ(t.resultlines().back(), "2:24:2400:100:2400/100/4 Is listed as/in (hub) but is one of (hub,node) ");
  EXPECT_EQ(incorrectlines(t), examinations + 1);
}

// Two identical rules are both evaluated.
TEST(EvaluateRules, IdenticalRulesBothCount) {
  TestFiles t;
  Settings s = defaultsettings();
  Segment seg(s, t.findings);
  const Rule r = makerule({RuleKind::keyword, "hub"}, {RuleKind::flag, {"cm"}});
  s.rules = std::vector<Rule>{r, r};
  RuleState state = startrules(s.rules);
  // wien_hub is a hub without CM, so each copy gives a record of its own. hub_bbs has CM and adds
  // none, which leaves the total at two.
  EXPECT_EQ(evaluate(state, seg["wien_hub"], t), 2);
  EXPECT_EQ(evaluate(state, seg["hub_bbs"], t), 0);
  EXPECT_EQ(t.resultlines().size(), 2u);
}

// The entry's connect words told by the bits of i: analog, ISDN, internet.
void connectby(NodelistEntry& e, std::size_t i) {
  // For i = 5, binary 101, the entry is analog and internet but not ISDN. Called with an entry's
  // index in a list, it goes through all eight combinations in eight entries.
  e.connectanalog = (i & 1) != 0;
  e.connectisdn = (i & 2) != 0;
  e.connectinternet = (i & 4) != 0;
}

// The flag table numbers the flag values and the entries' flags, and the
// conditions become bits of the entry's facts: every rule breaks for the
// same entries as without the table, and logs the same.
TEST(EvaluateRules, FlagTableAndFactsChangeNoAnswer) {
  const If conditions[] = {
      {RuleKind::keyword, "hub"},  {RuleKind::keyword, "Host"}, {RuleKind::keyword, "node"},
      {RuleKind::keyword, "xx"},   {RuleKind::position, "zia"}, {RuleKind::position, "ria"},
      {RuleKind::position, "hub"}, {RuleKind::connect, "isdn"}, {RuleKind::connect, "analogonly"},
      {RuleKind::flag, "cm"},      {RuleKind::flag, "v34"},     {RuleKind::flag, "enc"},
      {RuleKind::flag, "tyz"},     {RuleKind::flag, "zz"},      {RuleKind::flag, "x*"},
      {RuleKind::flag, "v3?b"},    {RuleKind::area, "2:24"},    {RuleKind::node, "*_bbs"},
  };
  const Then consequences[] = {
      {RuleKind::flag, {"cm"}},
      {RuleKind::flag, {"xa", "ibn", "u"}, true},
      {RuleKind::flag, {"v34", "cm"}},
      {RuleKind::flag, {"v*", "x75"}, true},
      {RuleKind::keyword, {"hub", "node"}, true},
      {RuleKind::connect, {"internet"}},
  };
  // 18 conditions, 6 consequences and 2 senses give 216 rules. Evaluation works in blocks of 64,
  // so these take three full blocks and one of 24, and a slip in a later block's offset would
  // show.
  std::vector<Rule> rules;
  for (const If& condition : conditions) {
    for (const Then& consequence : consequences) {
      for (const bool negated : {false, true}) {
        If c = condition;
        c.negated = negated;
        Then q = consequence;
        // The consequence takes the opposite sense, so the pairs are "if x then not y" and "if not
        // x then y".
        q.negated = !negated;
        rules.push_back(makerule(c, q));
      }
    }
  }
  // Sixteen entries, so each combination of connect words from connectby comes up twice.
  const char* names[] = {"zone_one",   "zone1_node", "zone_two", "region_24",   "region_node", "held_bbs",
                         "berlin_net", "hub_bbs",    "node_bbs", "private_bbs", "gone_bbs",    "point_one",
                         "region_25",  "wien_net",   "wien_hub", "wien_node"};
  // Does the whole run with its own files, settings and segment, so the two runs share nothing but
  // the list of rules. It returns the result lines and passes the number of incorrect-rule lines
  // out through logged.
  const auto run = [&](bool withtable, std::size_t& logged) {
    TestFiles t;
    Settings s = defaultsettings();
    s.rules = rules;
    // Comes after the rules are set and before the segment is parsed. The engine uses flag numbers
    // only when the entry and the state point to the same table, so the table has to exist before
    // the entries are read and then be given to startrules as well.
    if (withtable) indexflaglists(s);
    Segment seg(s, t.findings);
    RuleState state = startrules(s.rules, withtable ? &s.flagtable : nullptr);
    for (std::size_t i = 0; i < std::size(names); ++i) {
      NodelistEntry& e = seg[names[i]];
      connectby(e, i);
      evaluate(state, e, t);
    }
    logged = incorrectlines(t);
    return t.resultlines();
  };
  std::size_t plainlogged = 0;
  std::size_t tablelogged = 0;
  const std::vector<std::string> plain = run(false, plainlogged);
  const std::vector<std::string> table = run(true, tablelogged);
  // Two empty lists would be equal too, so the comparison below means something only if plenty of
  // rules broke. The check that plainlogged is above zero does the same for the log.
  EXPECT_GT(plain.size(), 100u);
  EXPECT_EQ(table, plain);
  EXPECT_GT(plainlogged, 0u);
  EXPECT_EQ(tablelogged, plainlogged);
}

// Whatever the facts answer at once (words, numbered flags, patterns that
// match every text, areas without a zone), each entry breaks exactly the
// rules, in order, that the values' own tests say it breaks.
TEST(EvaluateRules, FactsBreakWhatTheValuesThemselvesBreak) {
  const If conditions[] = {
      {RuleKind::keyword, "hub"}, {RuleKind::position, "zia"}, {RuleKind::connect, "isdnonly"},
      {RuleKind::flag, "cm"},     {RuleKind::flag, "*"},       {RuleKind::node, "*_bbs"},
      {RuleKind::node, "*"},      {RuleKind::sysop, "*_*"},    {RuleKind::tflag, "*"},
      {RuleKind::area, "0"},      {RuleKind::area, "2:24"},    {RuleKind::keyword, "xx"},
  };
  const Then consequences[] = {
      {RuleKind::flag, {"cm", "xa"}, true},
      {RuleKind::keyword, {"hub", "node"}, true},
      {RuleKind::connect, {"internet", "analog"}},
      {RuleKind::phone, {"*"}},
      {RuleKind::baud, {"300", "*"}, true},
      {RuleKind::location, {"*", "berlin"}},
      {RuleKind::area, {"0", "2"}},
      {RuleKind::tflag, {"*"}},
  };
  // 12 conditions, 8 consequences and 2 senses give 192 rules, exactly three full blocks of 64.
  std::vector<Rule> rules;
  for (const If& condition : conditions) {
    for (const Then& consequence : consequences) {
      for (const bool negated : {false, true}) {
        If c = condition;
        c.negated = negated;
        Then q = consequence;
        // rules.size() is the index of the rule about to be added. For rules 0 to 3 the condition
        // is plain, negated, plain, negated and the consequence negated, negated, plain, plain, so
        // all four pairs of senses occur.
        q.negated = negated != (rules.size() % 3 == 0);
        rules.push_back(makerule(c, q));
      }
    }
  }
  const char* names[] = {"zone_one", "region_24", "held_bbs", "hub_bbs", "node_bbs", "point_one", "wien_node"};
  for (const bool withtable : {false, true}) {
    TestFiles t;
    Settings s = defaultsettings();
    s.rules = rules;
    if (withtable) indexflaglists(s);
    Segment seg(s, t.findings);
    RuleState state = startrules(s.rules, withtable ? &s.flagtable : nullptr);
    std::size_t broken = 0;
    for (std::size_t i = 0; i < std::size(names); ++i) {
      NodelistEntry& e = seg[names[i]];
      connectby(e, i);
      // The expected messages, found by testing the rules one by one in their order, without the
      // bit masks that evaluaterules goes through.
      std::vector<std::string> wanted;
      bool met = false;
      for (const EngineRule& rule : state.rules) {
        const int holds = testcondition(rule, e, t.log, met);
        // A negative answer skips the rule. Otherwise the condition fails to apply when it holds
        // but is negated, or does not hold and is plain.
        if (holds < 0 || (holds == 1) == (rule.conditionsense == Sense::negated)) continue;
        const int follows = testconsequence(rule, e, t.log, met);
        // Broken when the entry has what a negated consequence forbids (1) or lacks what a plain
        // one demands (0). These tests write to the same log that evaluate uses below, so this
        // test compares messages and not log lines.
        if (follows >= 0 && (follows == 1) == (rule.consequencesense == Sense::negated)) wanted.push_back(rule.message);
      }
      // The result lines pile up over the entries; those from this index on belong to the current
      // one.
      const std::size_t before = t.resultlines().size();
      evaluate(state, e, t);
      const std::vector<std::string> lines = t.resultlines();
      std::vector<std::string> got;
      for (std::size_t k = before; k < lines.size(); ++k) got.push_back(messageof(lines[k]));
      EXPECT_EQ(got, wanted) << names[i] << (withtable ? " with the flag table" : "");
      broken += wanted.size();
    }
    // Keeps the test from passing on empty lists: in each of the two runs more than 100 breaks
    // have to be expected over the seven entries.
    EXPECT_GT(broken, 100u);
  }
}

}  // namespace
