// The rules engine's own state: its copy of every rule of the
// configuration, taken apart once when it is started so that an entry is
// tested without any text work of the rule's own. Settings stays as it was
// read; the engine shows a word value ("position", "keyword", "connect")
// lower-cased from its first examination on.
//
// Threads: a RuleState is changed by evaluation (the values examined so far
// and the message of a broken rule), so each thread evaluates its own copy.
// Call startrules once and copy the result for every worker; a copy shares
// nothing with the original.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/settings.h"
#include "output/position.h"

// The classes of connection a "connect" value names.
enum class Connect { none, analog, isdn, internet, analogonly, isdnonly, internetonly };

// How a pattern value compares: the whole text, the text before the first
// "?" and the length (no "*" follows), or the text before the first
// wildcard alone (a "*" follows).
enum class PatternForm : std::uint8_t { whole, sized, prefix };

// One value of a rule as the engine uses it. A word value is shown as
// written until its first examination and lower-cased from then on, the
// form that was compared.
struct RuleValue {
  std::string text;                 // as shown; the pattern of a pattern kind
  bool examined = false;            // word kinds: reached by a test at least once
  Level level = Level::none;        // the word of a "position" value, none if it names none
  Keyword keyword = Keyword::none;  // of a "keyword" value
  Connect connect = Connect::none;  // of a "connect" value
  // Word kinds: the lower-cased text when it differs from text, put in its
  // place at the first examination; otherwise empty.
  std::string lowered;
  // Pattern kinds.
  PatternForm form = PatternForm::whole;
  std::size_t prefix = 0;               // characters before the first wildcard (form sized or prefix)
  std::uint64_t flagbit = 0;            // flag kind, form whole: the bit a flag of that text sets
  std::int32_t zone = 0;                // area: Z
  std::array<std::int32_t, 3> parts{};  // area: R, H, H as far as given
  std::size_t partcount = 0;
};

// One rule with the engine's copies of its values and the fixed parts of
// the message a broken rule gives.
struct EngineRule {
  RuleKind conditionkind = RuleKind::none;
  Sense conditionsense = Sense::plain;
  RuleValue condition;
  RuleKind consequencekind = RuleKind::none;
  Sense consequencesense = Sense::plain;
  Combination combination = Combination::allof;
  std::vector<RuleValue> values;
  // The message up to the condition's value, or the whole condition part
  // when that shows no value ("empty keyword field").
  std::string conditionlead;
  bool showscondition = true;
  // The consequence's lead-in and opener, up to the first value.
  std::string consequencelead;
  // The message of the last violation; empty until one, and emptied when a
  // value it shows changes form.
  std::string message;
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
// Whether a message can depend on the entries examined before: some word
// value is shown in a different form once examined (as written with
// capitals, which only checkcasesensitive keeps). When false, copies of one
// state given different entries write the same messages a single state
// would.
bool showsexamination(const RuleState& state);
