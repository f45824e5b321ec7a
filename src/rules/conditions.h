// Rule conditions: whether an entry has the property a rule names, for one
// value (conditions) or a list of values (consequences). 1 holds, 0 does
// not, -1 an incorrect value was met and logged.
#pragma once

#include <string_view>

#include "config/settings.h"
#include "nodelist/entry.h"
#include "run/programfiles.h"

int matchtext(std::string_view text, std::string_view pattern);
int testcondition(Rule& rule, const NodelistEntry& entry, const Settings& settings, ProgramFiles& files);
int testconsequence(Rule& rule, const NodelistEntry& entry, const Settings& settings, ProgramFiles& files);
