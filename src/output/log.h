// ZORVN.log: opened once per run and appended to, in one line format.
#pragma once

#include <string>
#include <string_view>

#include "platform/directory.h"
#include "platform/file.h"

struct Log {
  std::string path;
  File file;  // empty before the log is open: writelog then writes nothing
  // A log of a worker thread holds its lines here, in the log's form, for
  // the run to write in list order (writeheldlines).
  bool holding = false;
  std::string held;
};

constexpr std::string_view markinfo = "*";
constexpr std::string_view markfatal = "!";

// Opens programdir's ZORVN.log for appending, never through a link planted
// at its name; false (after the console line) when it cannot be.
bool openlog(Log& log, const std::string& programdir);
// The same in the program directory held open: the log of the directory
// the run locks, wherever its path has gone.
bool openlog(Log& log, const Directory& programdir);
// "%s  %s %s %s\n": mark, DD.MM.YYYY HH:MM:SS, message, text; message and
// text escaped (logtext), so that one call gives one line.
void writelog(Log& log, std::string_view mark, std::string_view message, std::string_view text);
// Writes the lines another log held, as they are.
void writeheldlines(Log& log, std::string_view lines);
// The empty line that opens each run's block of lines.
void writelogbreak(Log& log);
// A text as the log shows it: \n, \r and \t for those bytes, \xNN (two
// upper-case hex digits) for the other bytes below 32 and for 127, and a
// backslash doubled only where a reader could take it for the start of one
// of these (before n, r, t, x, another backslash or an escaped byte).
// Every other byte, those above 127 included, stays as it is.
std::string logtext(std::string_view text);
