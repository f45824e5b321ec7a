// Duplicate AKA: every entry's address goes to Aka.tmp during the loop;
// afterwards addresses listed more than once are reported.
#pragma once

#include "nodelist/entry.h"
#include "run/programfiles.h"
#include "run/runstate.h"

void recordaka(const NodelistEntry& entry, RunState& state, ProgramFiles& files);
int findduplicateakas(RunState& state, ProgramFiles& files);
