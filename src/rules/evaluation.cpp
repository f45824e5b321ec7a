#include "rules/evaluation.h"

int evaluaterules(Settings&, const NodelistEntry&, ProgramFiles&) { return 0; }
void describeviolation(const Rule&, const NodelistEntry&, ProgramFiles&) {}
