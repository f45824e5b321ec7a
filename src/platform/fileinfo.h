// What the program asks of a path or an open file without reading it:
// regular file or not, taken at all, a link or not, its size; and making a
// directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/directory.h"

bool isregularfile(const std::string& path);
// Anything of that name, even a dangling link.
bool pathexists(const AtPath& path);
// The size of an open regular file; nothing for anything else.
std::optional<std::int64_t> regularfilesize(std::FILE* file);
// Whether path itself is a symbolic link, dangling or not.
bool issymboliclink(const AtPath& path);
// Whether path, its links followed, is a FIFO, a device, a socket or a
// directory: what a shell's ">" writes to in place.
bool isspecialfile(const AtPath& path);
// Where the symbolic links at path lead (relative ones from the link's
// directory), for as far as they go; path itself when it is none.
std::string linkedpath(const std::string& path);
// Whether both paths reach one file (the same device and inode); false
// when either cannot be reached.
bool issamefile(const std::string& a, const std::string& b);
// A failure is not reported: the directory usually exists already.
void makedirectory(const AtPath& path);
