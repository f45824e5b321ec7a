#include "checks/redundanthub.h"

int checkredundanthub(const Settings&, const NodelistEntry&, ProgramFiles&) { return 0; }
