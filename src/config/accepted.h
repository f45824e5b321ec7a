// Accepted findings: the lines of [accepted] taken apart and checked, and
// the one test of whether a finding is accepted, shared by every output
// that lists findings (the report, its totals, the console summary).
#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"
#include "output/position.h"

// One line of [accepted] (white space around it allowed): an address
// pattern, blanks, a text pattern. True when it reads; otherwise false and
// problem says why.
bool parseacceptedline(std::string_view line, AcceptedFinding& accepted, std::string& problem);

// Whether a line of the list accepts the finding at position whose message
// and detail are text (trailing blanks do not count).
bool acceptedby(const AcceptedList& list, const EntryPosition& position, std::string_view text);

// "*" any run of characters, "?" any one; without regard to case unless
// casesensitive.
bool wildcardmatch(std::string_view text, std::string_view pattern, bool casesensitive);
