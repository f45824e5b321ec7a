// Accepted findings: which lines of [accepted] read, and which findings a
// line accepts with each pattern form, in both case modes.
#include "config/accepted.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a position for the match tests. host and net carry the same number, so a case holds
// whichever of the two a match would read.
EntryPosition at(std::int32_t zone, std::int32_t net, std::int32_t node) {
  EntryPosition p;
  p.zone = zone;
  p.region = 99;  // never part of the address
  p.host = net;
  p.net = net;
  p.node = node;
  return p;
}

// Builds the list through parseacceptedline instead of filling the entries by hand, so the match
// tests run on patterns as a real reading leaves them. Uses EXPECT, since gtest's ASSERT macros do
// not compile in a function that returns a value. A line that fails is reported with its problem
// and is still added.
AcceptedList listof(std::initializer_list<const char*> lines, bool casesensitive = false) {
  AcceptedList list;
  list.casesensitive = casesensitive;
  for (const char* line : lines) {
    AcceptedFinding accepted;
    std::string problem;
    EXPECT_TRUE(parseacceptedline(line, accepted, problem)) << line << ": " << problem;
    list.lines.push_back(accepted);
  }
  return list;
}

}  // namespace

// Pins how a line is divided: the first word is the address pattern and the rest, inner blanks and
// wildcards included, is the text. "1337:*" reads without a slash because the star covers the net
// and the node, while "2:240" names no node and is refused. In "Unknown user flag my" the word
// "Unknown" is tried as the address, and the message then lists the characters allowed.
TEST(ParseAcceptedLine, AddressPatternBlanksAndText) {
  struct Case {
    const char* line;
    const char* address;  // nullptr: incorrect
    const char* text;     // or the problem
  } cases[] = {
      {"2:240/5 Unknown user flag my", "2:240/5", "Unknown user flag my"},
      {"  2:240/*\t Phone also listed in net*  ", "2:240/*", "Phone also listed in net*"},
      {"1337:* Unknown user flag ??", "1337:*", "Unknown user flag ??"},
      {"* Duplicate AKA.", "*", "Duplicate AKA."},
      {"2:24?/1? Illegal ASCII ( )", "2:24?/1?", "Illegal ASCII ( )"},
      {"2:240/5", nullptr, "[accepted]: 2:240/5: an address pattern and a text are needed"},
      {"2:240/5   ", nullptr, "[accepted]: 2:240/5: an address pattern and a text are needed"},
      {"2:240 Unknown user flag my", nullptr, "[accepted]: address 2:240 is no zone:net/node pattern"},
      {"2/240:5 Unknown user flag my", nullptr, "[accepted]: address 2/240:5 is no zone:net/node pattern"},
      {"2:240/5/6 Unknown user flag my", nullptr, "[accepted]: address 2:240/5/6 is no zone:net/node pattern"},
      {"2:24:0/5 Unknown user flag my", nullptr, "[accepted]: address 2:24:0/5 is no zone:net/node pattern"},
      {"Unknown user flag my", nullptr,
       "[accepted]: address Unknown is no zone:net/node pattern (digits, :, /, * and ?)"},
  };
  // Both outcomes share one table: a null address means that the line must be refused, and text is
  // then the whole problem message. "2:240/5" with and without blanks after it must give the same
  // message, so the blanks are not shown in it.
  for (const Case& c : cases) {
    AcceptedFinding accepted;
    std::string problem;
    const bool read = parseacceptedline(c.line, accepted, problem);
    EXPECT_EQ(read, c.address != nullptr) << c.line;
    if (c.address != nullptr) {
      EXPECT_EQ(accepted.address, c.address) << c.line;
      EXPECT_EQ(accepted.text, c.text) << c.line;
    } else {
      EXPECT_EQ(problem, c.text) << c.line;
    }
  }
}

// The table runs with case counting, so a mismatch there comes from the pattern alone. "*" may
// match nothing ("a" with "a*"), but "?" needs a character ("ac" with "a?c" fails). "*sis*p" fails
// on "mississippi" although "sis" occurs in it, because the text ends in "i" and a pattern has to
// cover the whole text.
TEST(WildcardMatch, StarAndQuestionMarkAnywhere) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"abc", "abc", true},
      {"abc", "abd", false},
      {"abc", "ab", false},
      {"ab", "abc", false},
      {"abc", "a*", true},
      {"a", "a*", true},
      {"abc", "*c", true},
      {"abc", "*b", false},
      {"abc", "a*c", true},
      {"abbbc", "a*b*c", true},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"abc", "???", true},
      {"abcd", "???", false},
      {"", "*", true},
      {"", "?", false},
      {"", "", true},
      {"a*c", "a*c", true},
      {"mississippi", "*sip*", true},
      {"mississippi", "*sis*p", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wildcardmatch(c.text, c.pattern, true), c.matches) << c.text << " " << c.pattern;
  // One pair in both modes: the two strings differ in "MY" and "my" and nowhere else.
  EXPECT_TRUE(wildcardmatch("Unknown user flag MY", "unknown user flag my", false));
  EXPECT_FALSE(wildcardmatch("Unknown user flag MY", "unknown user flag my", true));
}

// The three forms of the address pattern, and of the text pattern: exact,
// "*" and "?".
TEST(AcceptedBy, EachPatternForm) {
  // The three lines differ in zone or net, so at most one of them can accept a given position and
  // a wrong result points to that line's pattern.
  const AcceptedList list = listof({
      "2:240/5 Unknown user flag my",
      "2:241/* Phone also listed in net*",
      "1337:* Unknown user flag ??",
  });
  struct Case {
    EntryPosition position;
    const char* text;
    bool accepted;
  } cases[] = {
      // exact address, exact text
      {at(2, 240, 5), "Unknown user flag my", true},
      {at(2, 240, 5), "Unknown user flag my ", true},  // the blank before an empty detail
      {at(2, 240, 5), "Unknown user flag myx", false},
      {at(2, 240, 50), "Unknown user flag my", false},
      {at(2, 240, 6), "Unknown user flag my", false},
      {at(3, 240, 5), "Unknown user flag my", false},
      // "*" in both
      {at(2, 241, 1), "Phone also listed in net 2:240 (/1) ", true},
      {at(2, 241, 0), "Phone also listed in net 1:1 (/7) ", true},
      {at(2, 2410, 1), "Phone also listed in net 2:240 (/1) ", false},
      {at(2, 241, 1), "Sysop also listed in net 2:240 (/1) ", false},
      // "?" in the text: exactly two characters
      {at(1337, 1, 100), "Unknown user flag my", true},
      {at(1337, 1337, 0), "Unknown user flag sc", true},
      {at(1337, 1, 100), "Unknown user flag zt:886642e222", false},
      {at(1337, 1, 100), "Unknown user flag m", false},
      {at(1337, 1, 100), "Unknown normal flag ina", false},
      {at(13370, 1, 100), "Unknown user flag my", false},
  };
  for (const Case& c : cases) {
    const EntryPosition& p = c.position;
    EXPECT_EQ(acceptedby(list, p, c.text), c.accepted) << p.zone << ":" << p.net << "/" << p.node << " " << c.text;
  }
  // A list without lines accepts nothing.
  EXPECT_FALSE(acceptedby(AcceptedList{}, at(2, 240, 5), "Unknown user flag my"));
}

TEST(AcceptedBy, CaseCountsOnlyWhenCaseSensitive) {
  // The parser lower-cases the flags unless the case counts.
  const char* const line = "2:240/5 Unknown User Flag MY";
  // listof leaves case out of account by default, so "User Flag MY" accepts "user flag my".
  EXPECT_TRUE(acceptedby(listof({line}), at(2, 240, 5), "Unknown user flag my"));
  // With case counting, "MY" agrees but "User Flag" still differs from "user flag", so the line
  // does not accept. The next line has the same letters in the same case and does.
  EXPECT_FALSE(acceptedby(listof({line}, true), at(2, 240, 5), "Unknown user flag MY"));
  EXPECT_TRUE(acceptedby(listof({"2:240/5 Unknown user flag MY"}, true), at(2, 240, 5), "Unknown user flag MY"));
}
