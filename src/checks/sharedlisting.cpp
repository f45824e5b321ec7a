#include "checks/sharedlisting.h"

void recordphone(const NodelistEntry&, const Settings&, RunState&, ProgramFiles&) {}
void recordsysop(const NodelistEntry&, RunState&, ProgramFiles&) {}
int findsharedsysops(RunState&, ProgramFiles&) { return 0; }
int findsharedphones(RunState&, ProgramFiles&) { return 0; }
