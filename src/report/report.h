// Report files: Result turned into a sorted report grouped by zone, region,
// host and hub, written to a new numbered file in results/.
#pragma once

#include "config/settings.h"
#include "run/programfiles.h"
#include "run/runstate.h"

// The first free results/NAME.n; never an existing file.
void choosereportfilename(ProgramFiles& files);
void writereport(const Settings& settings, const RunState& state, ProgramFiles& files);
