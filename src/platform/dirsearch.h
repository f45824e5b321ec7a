// Directory search by wildcard: the regular files of a directory whose
// names match a POSIX pattern ("*", "?", "[...]") without regard to case,
// hidden files left out; the directory part is taken as written.
#pragma once

#include <string>
#include <vector>

// Splits path into directory part (up to and including the last "/") and
// the file-name pattern; returns the matching paths in file-name order.
std::vector<std::string> findmatchingfiles(const std::string& path);
