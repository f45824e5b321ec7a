// The diagnostics of --check-config: what the configuration check says of
// the lines a run reads as it always has and passes over in silence (keys
// unknown or misspelt, values a key does not read as written, blanks in
// list items, unknown and repeated sections), and the switches a reading
// put on. The reader calls them when it is given a record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/configcheck.h"
#include "config/settings.h"
#include "platform/textfile.h"

// One lower-cased key line of [general] or [checks].
void checkgeneralkey(ConfigCheck& check, std::int64_t line, std::string_view key,
                     std::optional<std::string_view> value);
void checkcheckskey(ConfigCheck& check, std::int64_t line, std::string_view key, std::optional<std::string_view> value);
// The items of one list line, as the reader adds them; nothing without a
// record.
void checklistitems(ConfigCheck* check, std::int64_t line, std::string_view header, std::string_view items);
// The whole file again, for the sections: read from its start.
void checksections(TextReader& file, ConfigCheck& check);

// The keys whose switches are on, the [general] switches first, then
// [checks] in the reader's order; checkuseofuserflag also when
// stripuserflags put it on, and checkredundanthub with the fields it
// compares ("checkredundanthub sysop,phone").
std::vector<std::string> onswitchkeys(const Settings& settings);
