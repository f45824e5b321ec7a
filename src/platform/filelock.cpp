#include "platform/filelock.h"

#include <sys/file.h>

bool lockexclusive(std::FILE* file) { return ::flock(::fileno(file), LOCK_EX | LOCK_NB) == 0; }
