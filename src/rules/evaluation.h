// Rule evaluation: every rule against one entry; each broken rule becomes
// one error record whose message says what the entry is and what the rule
// wanted.
#pragma once

#include "nodelist/entry.h"
#include "output/findings.h"
#include "output/log.h"
#include "rules/rulestate.h"

// The rule state carries from entry to entry: the word values examined so
// far keep their lower case, and a broken rule keeps its message.
void evaluaterules(RuleState& state, const NodelistEntry& entry, Findings& findings, Log& log);
void describeviolation(const EngineRule& rule, const NodelistEntry& entry, Findings& findings);
// The fixed parts of the rule's message, once, when the rule is started.
void preparemessage(EngineRule& rule);
