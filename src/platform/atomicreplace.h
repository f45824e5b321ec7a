// Replacing a lasting file so that it is always the old or the new one: the
// new text is written beside it, synced, and renamed over it.
#pragma once

#include <cstdio>
#include <string>

#include "platform/file.h"

// Created empty for writing; never through a symbolic link planted at path.
File createreplacement(const std::string& path);
// Flushes the stdio buffer and syncs the file to the disk.
bool syncfile(std::FILE* file);
// Renames from over to and syncs the directory that holds them.
bool replacefile(const std::string& from, const std::string& to);
// Gives the file at from the name to, which must not exist yet (nothing
// is ever replaced), and syncs the directory.
bool publishfile(const std::string& from, const std::string& to);
