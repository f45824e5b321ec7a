// Configuration reader: Zorvane.cfg's sections, keys and lists into
// Settings; [rules] goes to the rule reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "platform/textfile.h"
#include "run/programfiles.h"

void readconfiguration(ProgramFiles& files, Settings& settings);
