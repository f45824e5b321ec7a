#include "checks/flagchecks.h"

bool islisted(std::string_view, const ConfigList&, const Settings&) { return false; }
int checknormalflags(NodelistEntry&, const Settings&, ProgramFiles&) { return 0; }
int checkuserflags(NodelistEntry&, const Settings&, ProgramFiles&) { return 0; }
int checknormalflaglength(const NodelistEntry&, const Settings&, ProgramFiles&) { return 0; }
int checkemailaddressinflag(const NodelistEntry&, ProgramFiles&) { return 0; }
int checkuseofuserflag(const NodelistEntry&, const Settings&, ProgramFiles&) { return 0; }
int checkncflag(const NodelistEntry&, ProgramFiles&) { return 0; }
