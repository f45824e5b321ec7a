// Console texts of the run: banner, usage, the help with every option, the
// version, closing lines, the summary, and the check of the command line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "output/console.h"
#include "output/fatal.h"
#include "output/log.h"
#include "report/report.h"

void showbanner();
// The usage text a run without nodelist shows.
void showusage(Stream stream);
// The usage text with every option, the environment and the exit codes.
void showhelp(Stream stream);
// "zorvane VERSION".
void showversion();
// The nodelist arguments: every argument after the program's name. Fatal
// (usage text, "Incorrect use of program.") when there is none, and (with
// the help) when "-", standard input, stands beside other nodelists.
const std::vector<std::string>& checkarguments(const std::vector<std::string>& arguments);
void showgoodbye();
// " Incorrect rule found in configuration file." and the way to see which.
void showincorrectrule();
// " Configuration problems: N. Run zorvane --check-config to see which.",
// also when quiet, and its "*" log line.
void showconfigproblems(Log& log, std::size_t count);
// " The range (Zone 6, Region 653) holds no entry of the list.", also when
// quiet, and its "*" log line.
void showemptyrange(Log& log, const Settings& settings);
// " Errors found: N.": the last line of every complete run; with the
// comparison " Errors found: N (M new, K fixed).", or without an earlier
// list " Errors found: N (no earlier list to compare with).".
void showsummary(std::int64_t errors, const ReportChanges* changes = nullptr);
// --format gnu: the line of one finding as compilers and linters write
// theirs, "PATH:LINE: Z:N/F MESSAGE DETAIL [CHECK]" (about the list as a
// whole "PATH: MESSAGE DETAIL [CHECK]"), "[accepted]" after an accepted
// one; control characters shown as "?", no line end.
std::string gnuline(std::string_view path, const ReportItem& item);
// The lines of the items the report lists, in its order, on stdout.
void showgnulines(std::string_view path, const ArrangedItems& items);
