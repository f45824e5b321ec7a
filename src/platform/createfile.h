// The files a run creates in its program directory, opened so that a
// symbolic link planted at their names is never written through: whoever
// may write into a shared program directory could otherwise make a run
// overwrite any file its user may write.
#pragma once

#include <string>

#include "platform/directory.h"
#include "platform/file.h"

// A new, empty file for reading and writing; fails when anything of that
// name exists, a link included.
File createnewfile(const AtPath& path);
// A file of one run under its temporary name (a report, a file written
// beside the one it replaces): whatever is at that name is removed first (a
// link, hard or symbolic, as a link: its target untouched), then it is
// created new and exclusively; anything planted between the two is refused.
File createworkfile(const AtPath& path);
// Opened for writing from its start as the shell's ">" opens it: created
// when missing, emptied, through a link; for a path the user named.
File openforwriting(const std::string& path);
// Opened for appending and created when missing; fails on a link and on
// anything but a regular file (a FIFO there would wait for a reader).
File openappendfile(const AtPath& path);
