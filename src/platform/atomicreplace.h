// Replacing a lasting file so that it is always the old or the new one: the
// new text is written beside it, synced, and renamed over it.
#pragma once

#include <cstdio>
#include <string>

#include "platform/directory.h"
#include "platform/file.h"

// Created empty for writing under a temporary name: whatever is at path is
// removed first (a hard or symbolic link as a link), then the file is
// created exclusively, never through a link.
File createreplacement(const AtPath& path);
// Flushes the stdio buffer and syncs the file to the disk.
bool syncfile(std::FILE* file);
// Renames from over to and syncs the directory that holds them.
bool replacefile(const AtPath& from, const AtPath& to);
// Gives the file at from the name to, which must not exist yet (nothing
// is ever replaced), and syncs the directory.
bool publishfile(const AtPath& from, const AtPath& to);
// Removes the name (a link as a link); false when it could not be removed.
bool removefile(const AtPath& path);
