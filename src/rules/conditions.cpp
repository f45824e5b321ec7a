#include "rules/conditions.h"

int matchtext(std::string_view, std::string_view) { return 0; }
int testcondition(Rule&, const NodelistEntry&, const Settings&, ProgramFiles&) { return 0; }
int testconsequence(Rule&, const NodelistEntry&, const Settings&, ProgramFiles&) { return 0; }
