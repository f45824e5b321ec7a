#include "checks/duplicateaka.h"

void recordaka(const NodelistEntry&, RunState&, ProgramFiles&) {}
int findduplicateakas(RunState&, ProgramFiles&) { return 0; }
