// Rule reader: the lines of [rules] into Rule records; incorrect lines are
// logged and dropped.
#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"
#include "platform/textfile.h"
#include "run/programfiles.h"

void readrules(TextReader& configfile, Settings& settings, ProgramFiles& files);
// 1 accepted, 2 incorrect (logged).
int parserule(std::string& line, Rule& rule, const Settings& settings, ProgramFiles& files);
int rulekindof(std::string_view word);
