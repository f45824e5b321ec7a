// The main run: the command line, start-up, configuration, the nodelist
// loop with the per-entry steps in their fixed order, the final cross-entry
// steps, the report, the summary and the end. Returns the exit code: 0, 1
// (findings with --fail-on-findings) or 8.
#pragma once

int mainrun(int argc, char** argv);
