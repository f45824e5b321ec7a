// Console texts of the run: banner, usage, closing lines, and the check of
// the command line.
#pragma once

#include "run/programfiles.h"

void showbanner();
void showusage();
// 0 and nodelistpath filled with at least one argument; -1 after the usage
// text otherwise.
int checkarguments(int argc, char** argv, ProgramFiles& files);
void showgoodbye();
// " %s\n": every console message but one starts with a blank.
void showmessage(std::string_view message);
