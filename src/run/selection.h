// Nodelist selection: the newest of several candidate nodelists by the date
// of their identification lines, and why none could be chosen.
#pragma once

#include <string>
#include <vector>

// The chosen nodelist of the command-line arguments (several arguments are
// the candidates, one is a pattern); empty when none can be opened. A
// candidate whose first bytes show an archive or an executable is no text
// and never chosen.
std::string selectnodelist(const std::vector<std::string>& arguments);
// Why selectnodelist chose nothing, as a sentence: "No such file.", "Is a
// directory.", "Permission denied.", "No file matches.", "Is a zip archive,
// not a nodelist text." ...
std::string whynonodelist(const std::vector<std::string>& arguments);
// Fatal: " Could not open nodelist (ARGUMENTS)", the reason on the next
// line and in the log, then the usage. chosen is the nodelist that was
// chosen but could not be opened, or empty.
[[noreturn]] void failnodelist(const std::vector<std::string>& arguments, const std::string& chosen);
