// The rules engine's own state: its copy of every rule of the
// configuration. Settings stays as it was read; the engine lower-cases its
// copies of word values ("position", "keyword", "connect") when it first
// examines them and keeps the word each names.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "output/position.h"

// The classes of connection a "connect" value names.
enum class Connect { none, analog, isdn, internet, analogonly, isdnonly, internetonly };

// One value of a rule as the engine uses it. A word value is lower-cased at
// its first examination, so that later messages show the form that was
// compared; a value never examined is shown as written.
struct RuleValue {
  std::string text;
  bool examined = false;            // word kinds: lower-cased and looked up
  Level level = Level::none;        // the word of a "position" value, none if it names none
  Keyword keyword = Keyword::none;  // of a "keyword" value
  Connect connect = Connect::none;  // of a "connect" value
};

// One rule with the engine's copies of its values.
struct EngineRule {
  RuleKind conditionkind = RuleKind::none;
  Sense conditionsense = Sense::plain;
  RuleValue condition;
  RuleKind consequencekind = RuleKind::none;
  Sense consequencesense = Sense::plain;
  Combination combination = Combination::allof;
  std::vector<RuleValue> values;
};

// Every rule of [rules], in order; built once before the first entry and
// kept from entry to entry.
struct RuleState {
  std::vector<EngineRule> rules;
  // A message has shown a word value not examined yet, in the form it was
  // written: its text depends on what earlier entries examined.
  bool shownunexamined = false;
};

EngineRule startrule(const Rule& rule);
RuleState startrules(const std::vector<Rule>& rules);
// Whether the engine has met a word value that names no word (and logged
// it): such a value stays examined without a word.
bool metincorrectvalue(const RuleState& state);
// How many values are examined: the examined values only grow, so two
// states of one run with the same count have examined the same.
std::size_t examinedcount(const RuleState& state);
// Takes from's examined values into into, where into has not examined them.
void mergeexamined(RuleState& into, const RuleState& from);
// Whether the rule's message would show a word value not examined yet.
bool showsunexamined(const EngineRule& rule);
