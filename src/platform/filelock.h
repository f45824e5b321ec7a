// An exclusive advisory lock on an open file, held until the process ends.
#pragma once

#include <cstdio>

// False when another process holds the lock; never waits.
bool lockexclusive(std::FILE* file);
