// Nodelist selection: the newest of several candidate nodelists by the date
// of their identification lines.
#pragma once

#include <string>
#include <vector>

// The chosen nodelist of the command-line arguments (several arguments are
// the candidates, one is a pattern); empty when none can be opened.
std::string selectnodelist(const std::vector<std::string>& arguments);
