// Configuration reader: Zorvane.cfg's sections, keys and lists into
// Settings; [rules] goes to the rule reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "output/log.h"
#include "platform/textfile.h"

// Defaults, then every section in its fixed order; missing sections and
// empty lists are logged with "*".
void readconfiguration(TextReader& file, Settings& settings, Log& log);

constexpr std::int64_t sectionmissing = -1;

// Searches the file from its start for the first line that begins (after
// blanks, ignoring case) with header, a lower-case "[name]". Returns the
// offset of the line after it, the file standing there, or sectionmissing.
std::int64_t findsection(TextReader& file, std::string_view header);

struct KeyValue {
  std::string_view key;
  std::optional<std::string_view> value;  // absent when the line has no white space
};
// The key runs from the first column to the first white space; the value
// is the rest after that character, leading white space skipped.
KeyValue splitkeyvalue(std::string_view line);

// One lower-cased line of [general] or [checks]; unknown keys are ignored.
void applygeneralkey(Settings& settings, std::string_view key, std::optional<std::string_view> value);
void applycheckskey(Settings& settings, std::string_view key, std::optional<std::string_view> value);
// The [checks] key that switches field on; empty for a field of none.
std::string_view checkskey(bool Settings::*field);
// The report range of the command line in place of resultrange's: value
// is read exactly as resultrange's value ("Z:R:H:H", shorter forms; empty:
// the whole list).
void setreportrange(Settings& settings, std::string_view value);

// Reads the body of a list section starting at position; returns the
// number of items the list holds afterwards.
int readlistsection(TextReader& file, std::int64_t position, ConfigList& list, const Settings& settings);
// Adds the comma-separated items of line (empty and repeated items are
// passed over); returns the number added.
int addlistitems(std::string_view line, ConfigList& list);
