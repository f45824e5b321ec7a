// Flag checks: unknown normal and user flags (which also set the entry's
// connection classes), overlong flags, e-mail addresses among the flags,
// misuse of the U flag, and the NC flag of the net's host.
#pragma once

#include <string_view>

#include "config/settings.h"
#include "nodelist/entry.h"
#include "run/programfiles.h"

// Whether an item of list matches flag ("tflag", exact, "*" and "?" items).
bool islisted(std::string_view flag, const ConfigList& list, const Settings& settings);

int checknormalflags(NodelistEntry& entry, const Settings& settings, ProgramFiles& files);
int checkuserflags(NodelistEntry& entry, const Settings& settings, ProgramFiles& files);
int checknormalflaglength(const NodelistEntry& entry, const Settings& settings, ProgramFiles& files);
int checkemailaddressinflag(const NodelistEntry& entry, ProgramFiles& files);
int checkuseofuserflag(const NodelistEntry& entry, const Settings& settings, ProgramFiles& files);
int checkncflag(const NodelistEntry& entry, ProgramFiles& files);
