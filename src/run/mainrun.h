// The main run: start-up, configuration, the nodelist loop with the
// per-entry checks in their fixed order, the final cross-entry steps, the
// report and the end. Returns the exit code, 0 or 8.
#pragma once

int mainrun(int argc, char** argv);
