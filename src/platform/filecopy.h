// Copying a file to a name that is not yet taken, whole or not at all.
#pragma once

#include <string>

#include "platform/directory.h"

// Copies from to to through to + ".new", synced, then linked to its name,
// so that an interrupted copy never leaves a cut file at to and an existing
// to is never replaced. "" when done, else the reason in words.
std::string copytonewfile(const std::string& from, const AtPath& to);
