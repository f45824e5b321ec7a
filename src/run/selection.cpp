#include "run/selection.h"

// Until the wildcard selection exists, the argument is a plain path.
void selectnodelist(ProgramFiles&) {}
void readidline(NodelistDate&) {}
std::int32_t daycount(std::int32_t, std::int32_t, std::int32_t) { return 0; }
int isleapyear(std::int32_t) { return 0; }
