/*
 * Checks the rule language at three levels: single kind words through rulekindof, single lines
 * through parserule, and whole section bodies through readrules on files written for the test. The
 * line tests are tables in which each row gets its own TestFiles, so log assertions see the
 * messages of that row alone. Expected values are spelled as numbers and strings, and small helper
 * functions translate the enums of a parsed Rule into those numbers.
 */
#include "config/rulereader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/workfiles.h"

namespace {

using Strings = std::vector<std::string>;

// Must match the text parserule logs, character for character.
const std::string incorrectmessage = "Incorrect rule found in configuration file.";

// The messages of the log lines ("*", empty detail text).
Strings logmessages(TestFiles& t) {
  Strings messages;
  for (const std::string& line : t.loglines()) {
    EXPECT_EQ(line.substr(0, 3), "*  ") << line;
    // On a shorter line size() - 24 would wrap around, and below 23 characters substr would throw.
    if (line.size() < 24) continue;
    EXPECT_EQ(line.back(), ' ') << line;
    messages.push_back(line.substr(23, line.size() - 24));
  }
  return messages;
}

// Starts from the defaults so that a case differs from them in the case setting alone.
Settings withcase(bool casesensitive) {
  Settings s = defaultsettings();
  s.checkcasesensitive = casesensitive;
  return s;
}

// The table below writes senses and combinations as the numbers the rule
// language's description gives them.
int kindcode(RuleKind kind) { return kind == RuleKind::none ? -1 : static_cast<int>(kind); }
// Condition senses use 1 and 2, consequence senses 3 and 4, combinations 5 and 6. As the ranges do
// not overlap, a row with two of these columns swapped cannot pass.
int conditioncode(Sense sense) { return sense == Sense::plain ? 1 : 2; }
int consequencecode(Sense sense) { return sense == Sense::plain ? 3 : 4; }
int combinationcode(Combination combination) { return combination == Combination::allof ? 5 : 6; }

}  // namespace

// Fixes the number of each kind, and with it the order of the word table. Near misses such as
// "nod" and "nodes" show that the comparison covers the whole word. "flag " and " flag" are
// refused because rulekindof does not trim; parse has to pass it a word without surrounding
// blanks.
TEST(RuleKindOf, WholeWordsWithoutRegardToCase) {
  const std::pair<const char*, int> cases[] = {
      {"position", 1}, {"area", 2},   {"keyword", 3},  {"node", 4},   {"location", 5}, {"sysop", 6},   {"phone", 7},
      {"baud", 8},     {"flag", 9},   {"connect", 10}, {"tflag", 11}, {"TFlag", 11},   {"KEYWORD", 3}, {"nodes", -1},
      {"nod", -1},     {"flag ", -1}, {" flag", -1},   {"", -1},      {"flags", -1},   {"if", -1},
  };
  for (const auto& [word, code] : cases) {
    SCOPED_TRACE(word);
    EXPECT_EQ(kindcode(rulekindof(word)), code);
  }
}

// Covers the forms the parser lets through, including loose ones. In
// "ifkeyword(hub)thennotflag\t(CM)" the words "if", "then" and "not" are taken as prefixes, and
// only the tab after "flag" is required. In "flag orbit (CM,MO)" the prefix "or" of "orbit"
// selects the combination, and "bit" is passed over in the search for "(".
TEST(ParseRule, AcceptedLines) {
  struct Case {
    const char* line;
    bool casesensitive;
    // Codes as produced by conditioncode and kindcode. "if not position(zia) then not keyword or
    // (hold,down)" reads 2, 1, "zia", 4, 3, 6.
    std::int32_t conditionsense, conditionkind;
    const char* conditionvalue;
    std::int32_t consequencesense, consequencekind, combination;
    // Compared as a vector, so order and inner blanks count: "(hold, down)" must give "hold" and "
    // down".
    Strings values;
  };
  // Apart from T-flag values, expected strings are in lower case where casesensitive is false and
  // as written where it is true. In "if tflag(TyZ) then flag (CM)" the condition stays "TyZ" in
  // both modes, while the consequence value is "cm" in one and "CM" in the other.
  const Case cases[] = {
      // The examples of the rule language.
      {"if keyword(hub) then flag (CM)", false, 1, 3, "hub", 3, 9, 5, {"cm"}},
      {"if not position(zia) then not keyword or (hold,down)", false, 2, 1, "zia", 4, 3, 6, {"hold", "down"}},
      {"if keyword (pvt) then not position or (zia,ria)", false, 1, 3, "pvt", 4, 1, 6, {"zia", "ria"}},
      {"if area(2:24) then phone or (49-*,-Unpublished-)", false, 1, 2, "2:24", 3, 7, 6, {"49-*", "-unpublished-"}},
      {"if connect(isdnonly) then not baud or (300,1200,2400)",
       false,
       1,
       10,
       "isdnonly",
       4,
       8,
       6,
       {"300", "1200", "2400"}},
      {"if tflag(TyZ) then connect (analog)", false, 1, 11, "TyZ", 3, 10, 5, {"analog"}},
      {"IF Keyword(Host) THEN Sysop or (Net Coordinator,Host*)",
       false,
       1,
       3,
       "host",
       3,
       6,
       6,
       {"net coordinator", "host*"}},
      // Only the consequence word needs white space after it.
      {"if flag(CM) then flag (MO)", false, 1, 9, "cm", 3, 9, 5, {"mo"}},
      {"if keyword( hub ) then flag (CM)", false, 1, 3, " hub ", 3, 9, 5, {"cm"}},
      {"if keyword(hub) then not keyword or (hold, down)", false, 1, 3, "hub", 4, 3, 6, {"hold", " down"}},
      {"if keyword(hub) then flag or (CM,,MO)", false, 1, 3, "hub", 3, 9, 6, {"cm", "mo"}},
      {"if keyword(hub) then flag or (,CM)", false, 1, 3, "hub", 3, 9, 6, {"cm"}},
      {"if keyword(hub) then flag or (CM,)", false, 1, 3, "hub", 3, 9, 6, {"cm"}},
      {"if keyword(hub) then flag ( CM , MO )", false, 1, 3, "hub", 3, 9, 5, {" cm ", " mo "}},
      {"if keyword(hub) then flag (CM) because of rule 5", false, 1, 3, "hub", 3, 9, 5, {"cm"}},
      {"if keyword(hub) then flag orbit (CM,MO)", false, 1, 3, "hub", 3, 9, 6, {"cm", "mo"}},
      {"if keyword(hub) then flag or(CM)", false, 1, 3, "hub", 3, 9, 6, {"cm"}},
      {"if keyword(hub) then flag and (CM,MO)", false, 1, 3, "hub", 3, 9, 5, {"cm", "mo"}},
      {"if keyword(hub) then flag AND so on (CM)", false, 1, 3, "hub", 3, 9, 5, {"cm"}},
      {"if node(a,b) then flag (CM)", false, 1, 4, "a,b", 3, 9, 5, {"cm"}},
      {"ifnot keyword(hub) then flag (CM)", false, 2, 3, "hub", 3, 9, 5, {"cm"}},
      {"ifkeyword(hub)thennotflag\t(CM)", false, 1, 3, "hub", 4, 9, 5, {"cm"}},
      {"  \tif  NOT  location  (Berlin)  then  NOT  phone  OR  (49-30-*)  ",
       false,
       2,
       5,
       "berlin",
       4,
       7,
       6,
       {"49-30-*"}},
      // T-flag values keep their case in either mode.
      {"if tflag(TyZ) then flag (CM)", false, 1, 11, "TyZ", 3, 9, 5, {"cm"}},
      {"if tflag(TyZ) then flag (CM)", true, 1, 11, "TyZ", 3, 9, 5, {"CM"}},
      {"if keyword(HUB) then tflag or (TyZ,ABC)", false, 1, 3, "hub", 3, 11, 6, {"TyZ", "ABC"}},
      {"IF Keyword(Host) THEN Sysop or (Net Coordinator,Host*)",
       true,
       1,
       3,
       "Host",
       3,
       6,
       6,
       {"Net Coordinator", "Host*"}},
      {"if baud(33600) then not flag or (V34,v34)", true, 1, 8, "33600", 4, 9, 6, {"V34", "v34"}},
  };
  for (const Case& c : cases) {
    // Some lines occur once in each mode, so the text alone would not identify the failing row.
    SCOPED_TRACE(std::string(c.line) + (c.casesensitive ? " (case sensitive)" : ""));
    TestFiles t;
    std::string line = c.line;
    Rule rule;
    // A refused line leaves the record incomplete, so the test stops here instead of comparing its
    // fields.
    ASSERT_TRUE(parserule(line, rule, withcase(c.casesensitive), t.log));
    EXPECT_EQ(conditioncode(rule.conditionsense), c.conditionsense);
    EXPECT_EQ(kindcode(rule.conditionkind), c.conditionkind);
    EXPECT_EQ(rule.conditionvalue, c.conditionvalue);
    EXPECT_EQ(consequencecode(rule.consequencesense), c.consequencesense);
    EXPECT_EQ(kindcode(rule.consequencekind), c.consequencekind);
    EXPECT_EQ(combinationcode(rule.combination), c.combination);
    EXPECT_EQ(rule.values, c.values);
    EXPECT_TRUE(t.loglines().empty());
  }
}

// Each line breaks off at some step of parse. "if node(a)b) then flag (CM)" ends its value at the
// first ")" and then meets "b" where "then" is needed. "if keyword(hub) then flag " does have the
// blank after the kind, but fails because no connective or "(" follows. "flag or (,,)" gets as far
// as the list and is refused for having no entry left.
TEST(ParseRule, IncorrectLinesAreLoggedOnceEach) {
  const char* cases[] = {
      // The examples of the rule language.
      "if keyword(hub) then flag(CM)",
      "if keyword(hub) flag (CM)",
      "if keyword() then flag (CM)",
      "if keyword(hub) then flag (,)",
      "if nodes(x) then flag (CM)",
      "keyword(hub) then flag (CM)",
      // Further shapes.
      "",
      "i keyword(hub) then flag (CM)",
      "if keyword hub then flag (CM)",
      "if (hub) then flag (CM)",
      "if keyword(hub",
      "if node(a)b) then flag (CM)",
      "if keyword(hub) the flag (CM)",
      "if keyword(hub) then",
      "if keyword(hub) then flag",
      "if keyword(hub) then flag ",
      "if keyword(hub) then nodes (CM)",
      "if keyword(hub) then flag(CM) x",
      "if keyword(hub) then flag xor (CM)",
      "if keyword(hub) then flag or CM",
      "if keyword(hub) then flag (CM",
      "if keyword(hub) then flag ()",
      "if keyword(hub) then flag or (,,)",
      "if keyword(hub) then not (CM)",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    TestFiles t;
    std::string line = text;
    Rule rule;
    EXPECT_FALSE(parserule(line, rule, defaultsettings(), t.log));
    // Equality with a one-element list demands exactly one message. readrules relies on this, as
    // it writes no log line of its own for an incorrect rule.
    EXPECT_EQ(logmessages(t), Strings{incorrectmessage});
  }
}

// readrules passes the same Rule for line after line, so a second parse must not see the first.
// The values are most at risk because parse appends to them: without the reset the second rule
// would end up with four, the three old ones and "300".
TEST(ParseRule, ReusedRecordHoldsOnlyTheNewRule) {
  TestFiles t;
  Rule rule;
  // Uses the negated senses and three values, so that each differs from what the second line
  // should leave.
  std::string first = "if not keyword(hub) then not flag or (CM,MO,XA)";
  ASSERT_TRUE(parserule(first, rule, defaultsettings(), t.log));
  std::string second = "if flag(cm) then baud (300)";
  ASSERT_TRUE(parserule(second, rule, defaultsettings(), t.log));
  EXPECT_EQ(rule.conditionsense, Sense::plain);
  EXPECT_EQ(rule.consequencesense, Sense::plain);
  EXPECT_EQ(rule.values, Strings{"300"});
  EXPECT_EQ(rule.values.size(), 1u);
}

TEST(ReadRules, SectionBody) {
  TestFiles t;
  const std::string path = t.writefile("rules.cfg",
                                       "; rules of the zone\r\n"
                                       "if keyword(hub) then flag (CM)\r\n"
                                       "\r\n"
                                       "   ; an indented comment\r\n"
                                       "if keyword(hub) then flag(CM)\r\n"
                                       "if keyword(hub) then flag (CM)\r\n"
                                       "\t if area(2:24) then phone or (49-*)\r\n"
                                       "if nodes(x) then flag (CM)\r\n"
                                       "  [next section]\r\n"
                                       "if keyword(pvt) then flag (XX)\r\n");
  TextReader file;
  ASSERT_TRUE(file.open(path));
  Settings s = defaultsettings();
  readrules(file, s, t.log);
  ASSERT_EQ(s.rules.size(), 3u);
  ASSERT_EQ(s.rules.size(), 3u);
  // Identical rules are both kept.
  EXPECT_EQ(s.rules[0].conditionvalue, "hub");
  EXPECT_EQ(s.rules[1].conditionvalue, "hub");
  EXPECT_EQ(s.rules[1].values, Strings{"cm"});
  // This rule stands behind a tab and a blank, so leading white space must not hide it.
  EXPECT_EQ(s.rules[2].conditionkind, RuleKind::area);
  EXPECT_EQ(s.rules[2].values, Strings{"49-*"});
  // One message each for "flag(CM)" and "nodes(x)"; the blank line and the comments must not add
  // any.
  EXPECT_EQ(logmessages(t), (Strings{incorrectmessage, incorrectmessage}));
}

TEST(ReadRules, EndOfFileEndsTheSection) {
  TestFiles t;
  // The last line has no line end and must still be delivered as a rule.
  const std::string path = t.writefile("rules.cfg", "if keyword(hub) then flag (CM)\nif keyword(host) then flag (MO)");
  TextReader file;
  ASSERT_TRUE(file.open(path));
  Settings s = defaultsettings();
  readrules(file, s, t.log);
  ASSERT_EQ(s.rules.size(), 2u);
  EXPECT_EQ(s.rules[1].values, Strings{"mo"});
  EXPECT_TRUE(t.loglines().empty());
}

TEST(ReadRules, LongLineIsOneRule) {
  std::string list;
  Strings values;
  for (int i = 0; i < 400; ++i) {
    // Gives "v1000" to "v1399": all different, so a lost or reordered value shows, and in lower
    // case, so folding leaves them equal to the expected list.
    values.push_back("v" + std::to_string(1000 + i));
    list += (i ? "," : "") + values.back();
  }
  const std::string line = "if keyword(hub) then flag or (" + list + ")";
  // Keeps the test meaningful if the generated list is ever shortened.
  ASSERT_GT(line.size(), 1023u);
  TestFiles t;
  // The short second rule shows that reading resumes at the right place after the long line. Were
  // the long line delivered in pieces, a later piece would not start with "if" and would be
  // logged.
  const std::string path = t.writefile("rules.cfg", line + "\nif keyword(host) then flag (MO)\n");
  TextReader file;
  ASSERT_TRUE(file.open(path));
  Settings s = defaultsettings();
  readrules(file, s, t.log);
  ASSERT_EQ(s.rules.size(), 2u);
  EXPECT_EQ(s.rules[0].values, values);
  EXPECT_EQ(s.rules[0].values.size(), 400u);
  EXPECT_TRUE(t.loglines().empty());
}

// The first check that fails decides the reason, so the rows also fix the order of the checks in
// parse. "if keyword hub then flag (CM)" has its first "(" near the end; everything between "if"
// and it is taken as the condition kind, and the reason quotes "keyword hub then flag".
TEST(ParseRule, SaysWhyALineIsIncorrect) {
  struct Case {
    const char* line;
    const char* reason;
  } cases[] = {
      {"keyword(hub) then flag (CM)", "no \"if\" at the start"},
      {"if keyword hub", "no \"(\" after the condition kind"},
      {"if keyword hub then flag (CM)", "unknown condition kind \"keyword hub then flag\""},
      {"if nodes(x) then flag (CM)", "unknown condition kind \"nodes\""},
      {"if keyword(hub", "no \")\" after the condition value"},
      {"if keyword() then flag (CM)", "no condition value"},
      {"if keyword(hub) flag (CM)", "no \"then\" after the condition"},
      {"if keyword(hub) then", "no consequence kind after \"then\""},
      {"if keyword(hub) then not (CM)", "no consequence kind after \"then\""},
      {"if keyword(hub) then flag(CM)", "no blank after the consequence kind \"flag\""},
      {"if keyword(hub) then flag(CM) x", "no blank after the consequence kind \"flag\""},
      {"if keyword(hub) then flag", "no values after the consequence kind"},
      {"if keyword(hub) then nodes (CM)", "unknown consequence kind \"nodes\""},
      {"if keyword(hub) then flag xor (CM)", "no \"or\", \"and\" or \"(\" after the consequence kind"},
      {"if keyword(hub) then flag or CM", "no \"(\" before the values"},
      {"if keyword(hub) then flag (CM", "no \")\" after the values"},
      {"if keyword(hub) then flag ()", "no values"},
      {"if keyword(hub) then flag or (,,)", "no values"},
      {"if keyword(hub) then flag (CM)", ""},
  };
  for (const Case& c : cases) {
    TestFiles t;
    Rule rule;
    // The last row expects an empty reason, so this start value proves that parserule overwrites
    // the string on success too.
    std::string reason = "unset";
    // An empty expected reason stands for an accepted line, which ties the return value to the
    // reason in each row.
    EXPECT_EQ(parserule(c.line, rule, defaultsettings(), t.log, &reason), *c.reason == '\0') << c.line;
    EXPECT_EQ(reason, c.reason) << c.line;
  }
}
