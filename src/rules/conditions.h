// Rule conditions: whether an entry has the property a rule names, for one
// value (conditions) or a list of values (consequences). 1 holds, 0 does
// not, -1 an incorrect value was met and logged.
#pragma once

#include <string>
#include <string_view>

#include "nodelist/entry.h"
#include "output/log.h"
#include "rules/rulestate.h"

int matchtext(std::string_view text, std::string_view pattern);
// Empty when value is a word of its kind ("position", "keyword",
// "connect"; any case) or the kind takes no words; otherwise what is wrong
// with it, naming the words: the configuration check names now what the
// engine logs when it meets the value.
std::string wordproblem(RuleKind kind, std::string_view value);
// Takes value.text apart for its kind, once, when the rule is started: the
// word it names, its pattern, its area.
void preparevalue(RuleKind kind, RuleValue& value);
// Both set met when they meet (and log) a word value that names no word;
// the rule does not change.
int testcondition(const EngineRule& rule, const NodelistEntry& entry, Log& log, bool& met);
int testconsequence(const EngineRule& rule, const NodelistEntry& entry, Log& log, bool& met);
