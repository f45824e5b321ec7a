// ZORVN.log: opened once per run and appended to; one line format.
#pragma once

#include <cstdio>
#include <string_view>

#include "run/programfiles.h"

// 0 when the log is open, 1 (after the console line) when it cannot be.
int openlog(ProgramFiles& files);
// Takes an exclusive lock on the open log for the rest of the process;
// false when another run holds it.
bool lockprogramdir(ProgramFiles& files);
// "%s  %s %s %s\n": mark, DD.MM.YYYY HH:MM:SS, message, text.
void writelog(std::FILE* logfile, std::string_view mark, std::string_view message, std::string_view text);
