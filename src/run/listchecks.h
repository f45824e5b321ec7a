// --list-checks: every [checks] key with what it does, whether the program
// directory's Zorvane.cfg switches it on, and the messages its findings
// carry, from the one table of check keys. It writes nothing.
#pragma once

#include <string>

#include "config/settings.h"
#include "run/programdir.h"

// The listing for settings read from configpath; read false: there was no
// file to read, and every key is shown off as a run would start.
std::string listcheckstext(const std::string& configpath, const Settings& settings, bool read);

// Reads dir's Zorvane.cfg when it can be opened and shows the listing; the
// exit code is 0.
int listchecks(const ProgramDir& dir);
