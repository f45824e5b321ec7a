/*
 * Checks one nodelist entry against the started rules and writes an error record for each rule it
 * breaks, and composes the texts of those records. The wording depends on the rule alone, so
 * evaluation just hands over the stored message. preparemessage picks the two fixed leads from the
 * tables below; buildmessage joins them with the values and needs those leads to be set first. The
 * entry's facts are worked out once and shared by the tests of all rules, which are taken in
 * blocks of 64 so that a block's answers fit one word of bits.
 */
#include "rules/evaluation.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules/conditions.h"

namespace {

// Wording by rule kind, indexed by kind code (index 0 unused).
struct ConditionWords {
  std::string_view plain;
  std::string_view negated;
};

// Each wording ends in the bracket that buildmessage closes after the condition's value. Rows
// follow the numeric order of RuleKind, here and in the two tables below.
constexpr ConditionWords conditionwords[] = {
    {"", ""},
    {"Is listed as/in (", "Is not listed as/in ("},
    {"Is in (", "Is not in ("},
    {"Has keyword field (", "Has not keyword field ("},
    {"Has Node field (", "Has not Node field ("},
    {"Has Location field (", "Has not Location field ("},
    {"Has Sysop field (", "Has not Sysop field ("},
    {"Has Phone (", "Has not Phone ("},
    {"Has Baud rate (", "Has not Baud rate ("},
    {"Has Flag (", "Has not Flag ("},
    {"Is/has (", "Is/has not ("},
    {"Has T-flag (", "Has not T-flag ("},
};

// The consequence phrase says what the entry is: it has what it must not
// have (negated), or lacks what it must have (plain).
struct ConsequenceWords {
  std::string_view negated;
  std::string_view plain;
};

// The negated column comes first here, the reverse of conditionwords. Each phrase ends in a blank
// because an opener follows it.
constexpr ConsequenceWords consequencewords[] = {
    {"", ""},
    {"but is listed as/in ", "but is not listed as/in "},
    {"but is in ", "but is not in "},
    {"but is ", "but is not "},
    {"but is ", "but is not "},
    {"but has ", "but has not "},
    {"but is ", "but is not "},
    {"but has ", "but has not "},
    {"but has ", "but has not "},
    {"but has ", "but has not "},
    {"but is ", "but is not "},
    {"but has ", "but has not "},
};

// Picked by the rule's combination and by whether it has exactly one value.
struct Openers {
  std::string_view anyone;
  std::string_view anyseveral;
  std::string_view allone;
  std::string_view allseveral;
};

constexpr Openers openers[] = {
    {"", "", "", ""},
    {"(", "one of (", "(", "all of ("},
    {"Z:R:H:H (", "one of Z:R:H:H (", "Z:R:H:H (", "all Z:R:H:H ("},
    {"(", "one of (", "(", "all ("},
    {"Node (", "one of Nodes (", "Node (", "all Nodes ("},
    {"Location (", "one of Locations (", "Location (", "all Locations ("},
    {"Sysop (", "one of Sysops (", "Sysop (", "all Sysops ("},
    {"Phone (", "one of Phones (", "Phone (", "all Phones ("},
    {"Baud rate (", "one of Baud rates (", "Baud rate (", "all Baud rates ("},
    {"Flag (", "one of Flags (", "Flag (", "all Flags ("},
    {" (", "one of (", "(", "all ("},
    {"T-flag (", "one of T-flags (", "T-flag (", "all T-flags ("},
};

// A code outside position to tflag falls to row 0, whose texts are empty, so the lookups stay
// within the tables.
constexpr std::size_t kindslot(RuleKind kind) {
  const auto code = static_cast<std::int32_t>(kind);
  return code >= static_cast<std::int32_t>(RuleKind::position) && code <= static_cast<std::int32_t>(RuleKind::tflag)
             ? static_cast<std::size_t>(code)
             : 0;
}

}  // namespace

void buildmessage(const EngineRule& rule, std::string& message) {
  // values.size() stands for the commas and the closing bracket: three values need two commas and
  // one bracket. The 2 added below is for ") ".
  std::size_t size = rule.conditionlead.size() + rule.consequencelead.size() + rule.values.size();
  if (rule.showscondition) size += rule.condition.text.size() + 2;
  for (const RuleValue& value : rule.values) size += value.text.size();
  message.clear();
  message.reserve(size);
  message += rule.conditionlead;
  if (rule.showscondition) {
    message += rule.condition.text;
    message += ") ";
  }
  message += rule.consequencelead;
  for (std::size_t i = 0; i < rule.values.size(); ++i) {
    if (i > 0) message += ',';
    message += rule.values[i].text;
  }
  message += ')';
}

void evaluaterules(RuleState& state, const NodelistEntry& entry, Findings& findings, Log& log) {
  const std::vector<EngineRule>& rules = state.rules;
  // Flag numbers mean the same only if entry and rules were numbered by one table, hence the
  // comparison of the pointers.
  const bool withflags = entry.flagtable != nullptr && entry.flagtable == state.flagtable;
  const EntryFacts facts = entryfacts(entry, withflags);
  for (std::size_t first = 0; first < rules.size(); first += 64) {
    std::uint64_t broken = 0;
    const std::uint64_t met = metrules(state, first, entry, facts, withflags, log, state.metincorrect, broken);
    // In the rules' order, the rest's consequences tested in it too.
    for (std::uint64_t left = met | broken; left != 0; left &= left - 1) {
      // Isolates the lowest set bit: for left = 10100 in binary it gives 00100, and the index
      // below is first + 2. In the block starting at 64 that is rule 66.
      const std::uint64_t bit = left & (~left + 1);
      const std::size_t rule = first + static_cast<std::size_t>(__builtin_ctzll(left));
      // A rule already in broken is written without a second test of its consequence; one that is
      // merely met still has to fail brokenrule.
      if ((broken & bit) != 0 || brokenrule(state, rule, entry, facts, withflags, log, state.metincorrect))
        writeerror(findings, entry.position, rules[rule].message, "");
    }
  }
}

void describeviolation(const EngineRule& rule, const NodelistEntry& entry, Findings& findings) {
  writeerror(findings, entry.position, rule.message, "");
}

void preparemessage(EngineRule& rule) {
  const bool negatedcondition = rule.conditionsense == Sense::negated;
  // "keyword(node)" in any case names the empty keyword field.
  rule.showscondition = !(rule.conditionkind == RuleKind::keyword && rule.condition.keyword == Keyword::node);
  // This lead is a whole phrase with its own brackets and closing blank, so buildmessage adds no
  // value after it.
  if (!rule.showscondition) {
    rule.conditionlead = negatedcondition ? "Has not empty keyword field (node) " : "Has empty keyword field (node) ";
  } else {
    const ConditionWords& words = conditionwords[kindslot(rule.conditionkind)];
    rule.conditionlead = negatedcondition ? words.negated : words.plain;
  }

  const std::size_t kind = kindslot(rule.consequencekind);
  const ConsequenceWords& leadin = consequencewords[kind];
  // Assigned, then extended by the opener, so a repeated call does not pile up text. A plain flag
  // rule with one value gets "but has not " and "Flag (".
  rule.consequencelead = rule.consequencesense == Sense::negated ? leadin.negated : leadin.plain;
  const bool one = rule.values.size() == 1;
  const Openers& o = openers[kind];
  if (rule.combination == Combination::anyof)
    rule.consequencelead += one ? o.anyone : o.anyseveral;
  else
    rule.consequencelead += one ? o.allone : o.allseveral;
}
