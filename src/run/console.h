// Console texts of the run: banner, usage, closing lines, and the check of
// the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void showbanner();
void showusage();
// The nodelist arguments: every argument after the program's name. Fatal
// (usage text, "Incorrect use of program.") when there is none.
const std::vector<std::string>& checkarguments(const std::vector<std::string>& arguments);
void showgoodbye();
// " Errors found: N (M new, K fixed).", or without an earlier list
// " Errors found: N (no earlier list to compare with).".
void showchanges(std::int64_t errors, bool compared, std::int64_t added, std::int64_t fixed);
