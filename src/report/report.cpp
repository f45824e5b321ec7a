#include "report/report.h"

void choosereportfilename(ProgramFiles&) {}
void writereport(const Settings&, const RunState&, ProgramFiles&) {}
