// Entry parser: one nodelist line into its fields and flags, the keyword
// and number decoded, and the position carried from entry to entry.
#pragma once

#include "config/settings.h"
#include "nodelist/entry.h"
#include "output/findings.h"

// entry.line holds the line just read. Writes "Too less fields" (check
// "numberfields") and "No flags." ("reportnoflags") to findings; an illegal
// keyword or number is fatal.
void parseentry(const Settings& settings, NodelistEntry& entry, Findings& findings);
// Sets keyword and, for Zone to Hub, level; fatal for an illegal keyword.
void decodekeyword(const Settings& settings, NodelistEntry& entry);
// Sets number and the position; fatal for a number of 0 or beyond 32 bits.
void decodenumber(NodelistEntry& entry);
// Whether the entry's phone field is a placeholder (isphoneplaceholder):
// as the parser told it for that field, else looked up.
bool phoneisplaceholder(const NodelistEntry& entry, const Settings& settings);
