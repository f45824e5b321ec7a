// Field checks: the characters of the line, the entry number, empty fields,
// the shape of the phone number and the baud rate. Each writes at most one
// finding and leaves the entry as it is; the entry is not const only so
// that every per-entry check has the one signature of the step table.
#pragma once

#include "config/settings.h"
#include "nodelist/entry.h"
#include "output/findings.h"

void checkascii(NodelistEntry& entry, const Settings& settings, Findings& findings);
void checknumberfield(NodelistEntry& entry, const Settings& settings, Findings& findings);
void checknodefieldempty(NodelistEntry& entry, const Settings& settings, Findings& findings);
void checklocationfieldempty(NodelistEntry& entry, const Settings& settings, Findings& findings);
void checksysopfieldempty(NodelistEntry& entry, const Settings& settings, Findings& findings);
void checkphonefieldempty(NodelistEntry& entry, const Settings& settings, Findings& findings);
void checkphonesubfields(NodelistEntry& entry, const Settings& settings, Findings& findings);
void checkphoneascii(NodelistEntry& entry, const Settings& settings, Findings& findings);
void checkbaudfieldempty(NodelistEntry& entry, const Settings& settings, Findings& findings);
void checkbaudrates(NodelistEntry& entry, const Settings& settings, Findings& findings);
