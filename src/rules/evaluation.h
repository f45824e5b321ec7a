// Rule evaluation: every rule against one entry; each broken rule becomes
// one error record whose message says what the entry is and what the rule
// wanted.
#pragma once

#include <string>

#include "nodelist/entry.h"
#include "output/findings.h"
#include "output/log.h"
#include "rules/rulestate.h"

// Nothing of the rules carries from entry to entry but whether an
// incorrect value was met.
void evaluaterules(RuleState& state, const NodelistEntry& entry, Findings& findings, Log& log);
void describeviolation(const EngineRule& rule, const NodelistEntry& entry, Findings& findings);
// The fixed parts of the rule's message, once, when the rule is started.
void preparemessage(EngineRule& rule);
// The message of a broken rule: its fixed parts and its values.
void buildmessage(const EngineRule& rule, std::string& message);
