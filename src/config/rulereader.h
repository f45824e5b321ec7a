// Rule reader: the lines of [rules] into Rule records; incorrect lines are
// logged and dropped.
#pragma once

#include <string>
#include <string_view>

#include "config/configcheck.h"
#include "config/settings.h"
#include "output/log.h"
#include "platform/textfile.h"

// Reads from the line after "[rules]" up to the next "[" line or the end;
// returns the number of incorrect lines. With a check, notes each rule
// read and each incorrect line with its line number.
int readrules(TextReader& configfile, Settings& settings, Log& log, ConfigCheck* check = nullptr);
// Parses one line into rule, which is reset first.
// True when accepted; false when incorrect (logged, and reason says why).
bool parserule(std::string_view line, Rule& rule, const Settings& settings, Log& log, std::string* reason = nullptr);
// The kind a whole word names, ignoring case; RuleKind::none for no kind.
RuleKind rulekindof(std::string_view word);
