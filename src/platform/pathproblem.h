// Why a path cannot be used, in words for the console and the log: a file
// to read or a directory to work in.
#pragma once

#include <string>

// "" when path is a regular file that can be opened for reading;
// otherwise "No such file.", "Is a directory.", "Permission denied.", ...
std::string readproblem(const std::string& path);
// "" when path is a directory; otherwise "No such directory.", "Is not a
// directory.", "Permission denied.", ...
std::string directoryproblem(const std::string& path);
// Makes the directory path and those above it that are missing, each
// for its owner alone (mode 0700); "" when path is a directory then,
// otherwise why not, as directoryproblem says it.
std::string makeprivatedirectory(const std::string& path);
