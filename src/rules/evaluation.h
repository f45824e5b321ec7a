// Rule evaluation: every rule against one entry; each broken rule becomes
// one error record whose message says what the entry is and what the rule
// wanted.
#pragma once

#include "config/settings.h"
#include "nodelist/entry.h"
#include "run/programfiles.h"

int evaluaterules(Settings& settings, const NodelistEntry& entry, ProgramFiles& files);
void describeviolation(const Rule& rule, const NodelistEntry& entry, ProgramFiles& files);
