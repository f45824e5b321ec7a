// Directories a run writes whole: made new under a temporary name, filled
// with files of its own, and renamed into place; removed with the files in
// them when anything fails. Nothing in them is ever reached through a link.
#pragma once

#include <string>

#include "platform/directory.h"

// Makes the directory; false when anything of that name is there.
bool createnewdirectory(const AtPath& path);
// Removes what stands at path: a link as a link, a directory with the
// entries directly in it (links as links, never descending); true when
// nothing of that name is left.
bool removeworkdirectory(const AtPath& path);
// Gives the directory at from the name to, which must not exist yet
// (nothing is ever replaced), and syncs the directory that holds it.
bool publishdirectory(const AtPath& from, const AtPath& to);
// Syncs the directory's entries to the disk; a file system that cannot is
// no failure.
void syncdirectory(const Directory& dir);
