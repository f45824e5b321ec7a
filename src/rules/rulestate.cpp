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
  buildmessage(r, r.message);
  return r;
}

RuleState startrules(const std::vector<Rule>& rules) {
  RuleState state;
  state.rules.reserve(rules.size());
  for (const Rule& rule : rules) state.rules.push_back(startrule(rule));
  return state;
}

bool metincorrectvalue(const RuleState& state) { return state.metincorrect; }

void mergemet(RuleState& into, const RuleState& from) { into.metincorrect = into.metincorrect || from.metincorrect; }
