// Flag checks: unknown normal and user flags (which also set the entry's
// connection classes), overlong flags, e-mail addresses among the flags,
// misuse of the U flag, and the NC flag of the net's host. Only the two
// unknown-flag checks change the entry.
#pragma once

#include <string_view>

#include "config/settings.h"
#include "nodelist/entry.h"
#include "output/findings.h"

// Whether an item of list matches flag ("tflag", exact, "*" and "?" items).
bool islisted(std::string_view flag, const ConfigList& list, const Settings& settings);

void checknormalflags(NodelistEntry& entry, const Settings& settings, Findings& findings);
void checkuserflags(NodelistEntry& entry, const Settings& settings, Findings& findings);
void checknormalflaglength(NodelistEntry& entry, const Settings& settings, Findings& findings);
void checkemailaddressinflag(NodelistEntry& entry, const Settings& settings, Findings& findings);
void checkuseofuserflag(NodelistEntry& entry, const Settings& settings, Findings& findings);
void checkncflag(NodelistEntry& entry, const Settings& settings, Findings& findings);
