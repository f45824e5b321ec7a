#include "checks/holddown.h"

void recordholddown(const NodelistEntry&, RunState&, ProgramFiles&) {}
int updateholddown(const Settings&, RunState&, ProgramFiles&) { return 0; }
void recreateholddown(ProgramFiles&, RunState&) {}
