// Where the running executable lives: all program files sit beside it.
#pragma once

#include <string>

// Full path of the running executable (/proc/self/exe, argv0 as fallback).
std::string executablepath(const char* argv0);
