// Hold/down tracking: Hold and Down entries go to HoldDown.tmp during the
// loop; afterwards HoldDown.dat carries their weeks forward and entries
// over their limit are reported.
#pragma once

#include "config/settings.h"
#include "nodelist/entry.h"
#include "run/programfiles.h"
#include "run/runstate.h"

void recordholddown(const NodelistEntry& entry, RunState& state, ProgramFiles& files);
int updateholddown(const Settings& settings, RunState& state, ProgramFiles& files);
void recreateholddown(ProgramFiles& files, RunState& state);
