// ZORVN.log: opened once per run and appended to, one line format, and the
// lock on it that keeps a second run out of the program directory.
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"

struct Log {
  std::string path;
  File file;  // empty before the log is open: writelog then writes nothing
};

constexpr std::string_view markinfo = "*";
constexpr std::string_view markfatal = "!";

// Opens programdir's ZORVN.log for appending; false (after the console
// line) when it cannot be.
bool openlog(Log& log, const std::string& programdir);
// Takes an exclusive lock on the open log for the rest of the process;
// false when another run holds it.
bool locklog(Log& log);
// "%s  %s %s %s\n": mark, DD.MM.YYYY HH:MM:SS, message, text.
void writelog(Log& log, std::string_view mark, std::string_view message, std::string_view text);
// The empty line that opens each run's block of lines.
void writelogbreak(Log& log);
