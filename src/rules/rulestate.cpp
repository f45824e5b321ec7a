#include "rules/rulestate.h"

#include "rules/conditions.h"
#include "rules/evaluation.h"

EngineRule startrule(const Rule& rule) {
  EngineRule r;
  r.conditionkind = rule.conditionkind;
  r.conditionsense = rule.conditionsense;
  r.condition.text = rule.conditionvalue;
  preparevalue(r.conditionkind, r.condition);
  r.consequencekind = rule.consequencekind;
  r.consequencesense = rule.consequencesense;
  r.combination = rule.combination;
  r.values.reserve(rule.values.size());
  for (const std::string& value : rule.values) {
    RuleValue& copy = r.values.emplace_back();
    copy.text = value;
    preparevalue(r.consequencekind, copy);
  }
  preparemessage(r);
  return r;
}

RuleState startrules(const std::vector<Rule>& rules) {
  RuleState state;
  state.rules.reserve(rules.size());
  for (const Rule& rule : rules) state.rules.push_back(startrule(rule));
  return state;
}

namespace {

bool wordkind(RuleKind kind) {
  return kind == RuleKind::position || kind == RuleKind::keyword || kind == RuleKind::connect;
}

bool wordless(RuleKind kind, const RuleValue& value) {
  if (!value.examined) return false;
  switch (kind) {
    case RuleKind::position: return value.level == Level::none;
    case RuleKind::keyword: return value.keyword == Keyword::none;
    case RuleKind::connect: return value.connect == Connect::none;
    default: return false;
  }
}

}  // namespace

bool metincorrectvalue(const RuleState& state) {
  for (const EngineRule& rule : state.rules) {
    if (wordless(rule.conditionkind, rule.condition)) return true;
    for (const RuleValue& value : rule.values)
      if (wordless(rule.consequencekind, value)) return true;
  }
  return false;
}

std::size_t examinedcount(const RuleState& state) {
  std::size_t count = 0;
  for (const EngineRule& rule : state.rules) {
    count += rule.condition.examined ? 1 : 0;
    for (const RuleValue& value : rule.values) count += value.examined ? 1 : 0;
  }
  return count;
}

void mergeexamined(RuleState& into, const RuleState& from) {
  for (std::size_t i = 0; i < into.rules.size() && i < from.rules.size(); ++i) {
    EngineRule& to = into.rules[i];
    const EngineRule& other = from.rules[i];
    bool changed = false;
    if (!to.condition.examined && other.condition.examined) {
      to.condition = other.condition;
      changed = true;
    }
    for (std::size_t k = 0; k < to.values.size() && k < other.values.size(); ++k) {
      if (!to.values[k].examined && other.values[k].examined) {
        to.values[k] = other.values[k];
        changed = true;
      }
    }
    // The kept message may show a value in its earlier form.
    if (changed) to.message.clear();
  }
}

bool showsunexamined(const EngineRule& rule) {
  // A value already in lower case shows alike before and after.
  if (wordkind(rule.conditionkind) && !rule.condition.examined && !rule.condition.lowered.empty()) return true;
  if (!wordkind(rule.consequencekind)) return false;
  for (const RuleValue& value : rule.values)
    if (!value.examined && !value.lowered.empty()) return true;
  return false;
}

bool showsexamination(const RuleState& state) {
  for (const EngineRule& rule : state.rules) {
    // A condition is examined before its rule can break: only the list
    // values can be shown both ways.
    if (!wordkind(rule.consequencekind)) continue;
    for (const RuleValue& value : rule.values)
      if (!value.lowered.empty()) return true;
  }
  return false;
}
