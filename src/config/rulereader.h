// Rule reader: the lines of [rules] into Rule records; incorrect lines are
// logged and dropped.
#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"
#include "platform/textfile.h"
#include "run/programfiles.h"

// Reads from the line after "[rules]" up to the next "[" line or the end.
void readrules(TextReader& configfile, Settings& settings, ProgramFiles& files);
// Parses one line into rule, which is reset first.
// 1 accepted, 2 incorrect (logged).
int parserule(std::string& line, Rule& rule, const Settings& settings, ProgramFiles& files);
// The kind code of a whole word, ignoring case; -1 for no kind.
int rulekindof(std::string_view word);
