// Rule reader: the lines of [rules] into Rule records; incorrect lines are
// logged and dropped.
#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"
#include "output/log.h"
#include "platform/textfile.h"

// Reads from the line after "[rules]" up to the next "[" line or the end.
void readrules(TextReader& configfile, Settings& settings, Log& log);
// Parses one line into rule, which is reset first.
// True when accepted; false when incorrect (logged).
bool parserule(std::string_view line, Rule& rule, const Settings& settings, Log& log);
// The kind a whole word names, ignoring case; RuleKind::none for no kind.
RuleKind rulekindof(std::string_view word);
