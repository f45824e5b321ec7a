// Configuration reader: Zorvane.cfg's sections, keys and lists into
// Settings; [rules] goes to the rule reader, and with a record, what the
// configuration check says to configdiagnostics. The key names are in
// checkkeys and generalkeys, beside Settings, for the layers above.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The [checks] key names too, for the units that still find them here.
#include "config/checkkeys.h"
#include "config/configcheck.h"
#include "config/settings.h"
#include "output/log.h"
#include "platform/textfile.h"

// Defaults, then every section in its fixed order; missing sections and
// empty lists are logged with "*" (but for [phone placeholders] and
// [accepted], which are silent). With a check, also notes every section,
// rule and problem there, as the configuration check shows them; the
// reading and the log are the same. Returns the number of rule lines that
// could not be read.
int readconfiguration(TextReader& file, Settings& settings, Log& log, ConfigCheck* check = nullptr);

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
// The report range of the command line in place of resultrange's: value
// is read exactly as resultrange's value ("Z:R:H:H", shorter forms; empty:
// the whole list).
void setreportrange(Settings& settings, std::string_view value);

enum class BodyLine { use, skip, end };
// Comments and blank lines are passed over; a "[" line starts the next
// section.
BodyLine classifyline(std::string_view line);
// Every section header the reader looks for ("[general]"), the list
// sections first.
std::span<const std::string_view> sectionheaders();

// Reads the body of the list section the file stands in (after
// findsection); returns the number of items the list holds afterwards.
// header names the section in the check's notes.
int readlistsection(TextReader& file, ConfigList& list, const Settings& settings, std::string_view header,
                    ConfigCheck* check = nullptr);
// Adds the comma-separated items of line (empty and repeated items are
// passed over); returns the number added.
int addlistitems(std::string_view line, ConfigList& list);
