// The main run: start-up, configuration, the nodelist loop with the
// per-entry steps in their fixed order, the final cross-entry steps, the
// report and the end. Returns the exit code, 0 or 8.
#pragma once

#include <string>
#include <vector>

int mainrun(int argc, char** argv);
// The run in a given program directory (ending in "/") with the
// command-line arguments after the program's name.
int runinprogramdir(const std::string& programdir, const std::vector<std::string>& arguments);
