/*
 * Turns configured rules into the form the engine tests entries with. Each value is prepared once,
 * then the rule's message is built from the prepared values. Starting the whole set also packs
 * every rule into a compact record of fact bits and masks, kept at the same index as the full
 * rule. Copies carry the number of their start, which lets a reused state be reset without copying
 * the rules again.
 */
#include "rules/rulestate.h"

#include <algorithm>
#include <atomic>

#include "rules/conditions.h"
#include "rules/evaluation.h"

namespace {

// Slot numbers count from 1 and the stored ones from 0, so slot 1 gives 0. A null flagtable, not a
// zero number, therefore marks a value left unnumbered.
void numberflag(RuleKind kind, RuleValue& value, const FlagTable* table) {
  if (table == nullptr || kind != RuleKind::flag || value.form != PatternForm::whole) return;
  const FlagSlot* slot = findflagslot(*table, value.text);
  if (slot == nullptr) return;
  value.flagnumber = slot->number - 1;
  value.flagtable = table;
}

}  // namespace

EngineRule startrule(const Rule& rule, const FlagTable* table) {
  EngineRule r;
  r.conditionkind = rule.conditionkind;
  r.conditionsense = rule.conditionsense;
  r.condition.text = rule.conditionvalue;
  preparevalue(r.conditionkind, r.condition);
  // Runs after preparevalue, whose form it reads, and before preparefact, since a flag's fact bit
  // depends on its number.
  numberflag(r.conditionkind, r.condition, table);
  preparefact(r.conditionkind, r.condition);
  r.consequencekind = rule.consequencekind;
  r.consequencesense = rule.consequencesense;
  r.combination = rule.combination;
  r.values.reserve(rule.values.size());
  for (const std::string& value : rule.values) {
    RuleValue& copy = r.values.emplace_back();
    copy.text = value;
    preparevalue(r.consequencekind, copy);
    numberflag(r.consequencekind, copy, table);
    preparefact(r.consequencekind, copy);
  }
  // All or nothing: one value without a fact bit empties the list, so the consequence is tested
  // whole.
  for (const RuleValue& value : r.values) {
    if (value.factbit == nofact) {
      r.valuebits.clear();
      break;
    }
    r.valuebits.push_back(value.factbit);
    if (value.factbit < factlevel) r.flagvaluebits = true;
  }
  preparemessage(r);
  buildmessage(r, r.message);
  return r;
}

RuleState startrules(const std::vector<Rule>& rules, const FlagTable* table) {
  static std::atomic<std::uint64_t> starts{0};
  RuleState state;
  // Adding 1 keeps 0 for a state never started.
  state.started = starts.fetch_add(1, std::memory_order_relaxed) + 1;
  state.flagtable = table;
  state.rules.reserve(rules.size());
  for (const Rule& rule : rules) {
    const EngineRule& started = state.rules.emplace_back(startrule(rule, table));
    RuleBits& bits = state.bits.emplace_back();
    bits.factbit = started.condition.factbit;
    bits.negated = started.conditionsense == Sense::negated;
    bits.anyof = started.combination == Combination::anyof;
    bits.consequencenegated = started.consequencesense == Sense::negated;
    bits.flagvaluebits = started.flagvaluebits;
    bits.firstvalue = static_cast<std::uint32_t>(state.valuebits.size());
    bits.valuecount = static_cast<std::uint32_t>(started.valuebits.size());
    state.valuebits.insert(state.valuebits.end(), started.valuebits.begin(), started.valuebits.end());
    // Starts at the last word, 4, so that min can lower it; without values the range stays empty
    // (4 to 0).
    bits.firstmask = static_cast<std::uint8_t>(bits.valuemasks.size() - 1);
    for (const std::uint32_t bit : started.valuebits) {
      const auto word = static_cast<std::uint8_t>(bit / 64);
      // Bit 70, for example, sets bit 6 of word 1.
      bits.valuemasks[word] |= std::uint64_t{1} << (bit % 64);
      bits.firstmask = std::min(bits.firstmask, word);
      bits.lastmask = std::max(bits.lastmask, word);
    }
  }
  return state;
}

bool metincorrectvalue(const RuleState& state) { return state.metincorrect; }

void restartrules(RuleState& into, const RuleState& started) {
  // A state moved from keeps its number but not its rules.
  if (into.started == 0 || into.started != started.started || into.rules.size() != started.rules.size())
    into = started;
  else
    into.metincorrect = false;
}

void mergemet(RuleState& into, const RuleState& from) { into.metincorrect = into.metincorrect || from.metincorrect; }
