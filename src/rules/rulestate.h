// The rules engine's own state: its copy of every rule of the
// configuration, taken apart once when it is started so that an entry is
// tested without any text work of the rule's own. Settings stays as it was
// read; a word value ("position", "keyword", "connect") is lower-cased
// when the rule is started, so a message shows the same text from the
// first entry on, whichever entries came before.
//
// Threads: evaluation changes only whether an incorrect value was met, so
// each thread evaluates a copy of its own and the run joins the copies'
// flags. Call startrules once and copy the result for every worker.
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

constexpr std::uint32_t nofact = 0xffffffffu;

// One value of a rule as the engine uses it. A word value is shown
// lower-cased, the form that is compared.
struct RuleValue {
  std::string text;                 // as shown; the pattern of a pattern kind
  Level level = Level::none;        // the word of a "position" value, none if it names none
  Keyword keyword = Keyword::none;  // of a "keyword" value
  Connect connect = Connect::none;  // of a "connect" value
  // Pattern kinds.
  PatternForm form = PatternForm::whole;
  std::size_t prefix = 0;     // characters before the first wildcard (form sized or prefix)
  std::uint64_t flagbit = 0;  // flag kind, form whole: the bit a flag of that text sets
  // Flag kind, form whole: its number in the settings' flag table (a
  // table that numbered the entry's flags too tells at once whether it has it).
  const FlagTable* flagtable = nullptr;
  std::uint32_t flagnumber = 0;
  // A position, keyword, connect or numbered flag value: its bit among an
  // entry's facts (rules/conditions.h).
  std::uint32_t factbit = nofact;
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
  // The values' fact bits when every value has one (else empty), and
  // whether one of them is a flag's.
  std::vector<std::uint32_t> valuebits;
  bool flagvaluebits = false;
  // The message up to the condition's value, or the whole condition part
  // when that shows no value ("empty keyword field").
  std::string conditionlead;
  bool showscondition = true;
  // The consequence's lead-in and opener, up to the first value.
  std::string consequencelead;
  // The message a violation gives, built when the rule is started.
  std::string message;
};

// Every rule of [rules], in order; built once before the first entry and
// kept from entry to entry.
// A rule as bits of an entry's facts, beside the others, so that the usual
// entry is tested against every rule in a few cache lines: the
// condition's bit (nofact: tested whole) and the consequence's values'
// bits, those of RuleState::valuebits from firstvalue (valuecount 0:
// tested whole).
struct RuleBits {
  std::uint32_t factbit = nofact;
  std::uint32_t firstvalue = 0;
  std::uint32_t valuecount = 0;
  bool negated = false;
  bool anyof = false;
  bool consequencenegated = false;
  bool flagvaluebits = false;  // one of the values' bits is a flag's
  // Those bits as masks of the facts' words (rules/conditions.h), so that
  // the consequence is a few words' tests whatever the number of values.
  std::array<std::uint64_t, 5> valuemasks{};
  std::uint8_t firstmask = 0;  // the words from firstmask to lastmask hold every bit
  std::uint8_t lastmask = 0;
};

struct RuleState {
  std::vector<EngineRule> rules;
  std::vector<RuleBits> bits;  // one per rule
  std::vector<std::uint32_t> valuebits;
  const FlagTable* flagtable = nullptr;  // that numbered the flag values
  // A word value that names no word was met (and logged).
  bool metincorrect = false;
  // Which startrules built the rules (0: none), carried by every copy.
  std::uint64_t started = 0;
};

// table: the settings' flag table, if built, which numbers the flag values.
EngineRule startrule(const Rule& rule, const FlagTable* table = nullptr);
RuleState startrules(const std::vector<Rule>& rules, const FlagTable* table = nullptr);
// Whether the engine has met a word value that names no word (and logged
// it).
bool metincorrectvalue(const RuleState& state);
// into as a fresh copy of started: copied once, then only the met flag
// reset (a block of entries gets its state so, and the blocks are reused).
void restartrules(RuleState& into, const RuleState& started);
// Takes what from met into into: the states of one run's threads joined.
void mergemet(RuleState& into, const RuleState& from);
