// Entry parser: one nodelist line into its fields and flags, the keyword
// and number decoded, and the position carried from entry to entry.
#pragma once

#include "config/settings.h"
#include "nodelist/entry.h"
#include "run/programfiles.h"
#include "run/runstate.h"

// entry.line holds the line just read. 0, or -1 after an illegal keyword or
// number (already shown and logged). Writes "Too less fields" and
// "No flags." itself and counts them in state.errors.
int parseentry(const Settings& settings, NodelistEntry& entry, RunState& state, ProgramFiles& files);
// Sets keyword and, for Zone to Hub, level; -1 (shown, logged) otherwise.
int decodekeyword(const Settings& settings, NodelistEntry& entry, ProgramFiles& files);
// Sets number and the position; -1 (shown, logged) for a number of 0.
int decodenumber(NodelistEntry& entry, ProgramFiles& files);
