// The configuration check (--check-config): the program directory's
// Zorvane.cfg read exactly as a run reads it, then each section with its
// line and what it holds, the switches that are on, the rules read and
// every problem with its line, on stdout. It writes nothing: no log, no
// lock, no report, no lasting file, no copy of the template.
#pragma once

#include <string>

#include "config/configcheck.h"
#include "config/settings.h"
#include "run/programdir.h"

// The rule values that no word of their kind names, as problems at their
// rule's line: the engine would log them when it meets them.
void checkrulewords(const Settings& settings, ConfigCheck& check);

// The check's text: all of it, or with quiet the problem lines alone
// ("PATH:LINE: problem").
std::string configchecktext(const std::string& configpath, const Settings& settings, const ConfigCheck& check,
                            bool quiet);

// Reads dir's Zorvane.cfg and shows the check; the exit code: 0 without
// problems, 1 with. A file that cannot be opened is fatal.
int checkconfiguration(const ProgramDir& dir, bool quiet);
