// Phone and sysop versus net: phones and sysop names go to Phone.tmp and
// Sysop.tmp during the loop; afterwards texts used in another net or zone
// are reported, naming the other address.
#pragma once

#include "config/settings.h"
#include "nodelist/entry.h"
#include "run/programfiles.h"
#include "run/runstate.h"

void recordphone(const NodelistEntry& entry, const Settings& settings, RunState& state, ProgramFiles& files);
void recordsysop(const NodelistEntry& entry, RunState& state, ProgramFiles& files);
int findsharedsysops(RunState& state, ProgramFiles& files);
int findsharedphones(RunState& state, ProgramFiles& files);
