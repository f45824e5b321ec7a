#include "rules/rulestate.h"

EngineRule startrule(const Rule& rule) {
  EngineRule r;
  r.conditionkind = rule.conditionkind;
  r.conditionsense = rule.conditionsense;
  r.condition.text = rule.conditionvalue;
  r.consequencekind = rule.consequencekind;
  r.consequencesense = rule.consequencesense;
  r.combination = rule.combination;
  r.values.reserve(rule.values.size());
  for (const std::string& value : rule.values) {
    RuleValue& copy = r.values.emplace_back();
    copy.text = value;
  }
  return r;
}

RuleState startrules(const std::vector<Rule>& rules) {
  RuleState state;
  state.rules.reserve(rules.size());
  for (const Rule& rule : rules) state.rules.push_back(startrule(rule));
  return state;
}
