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
// Flushes the stdio buffer and starts writing the file out without waiting
// for it (Linux's sync_file_range): a syncfile of it later waits for less,
// and the file system commits it with whichever file is synced first, so
// that several files written in turn and synced later cost one commit
// rather than one each. No promise of its own: the file is still synced.
bool startwriteback(std::FILE* file);
// The same for what the system already has of the file whose descriptor
// (descriptorof) is given, its stdio buffer left alone: another thread may
// write to the file meanwhile.
void startwriteback(int descriptor);
int descriptorof(std::FILE* file);
// The pages of a file read to the end given back by the system's cache,
// for a file that is read once and replaced soon: its replacement then
// frees none of them (at 1,000,000 entries the rename over the 67 MB
// LastRun.dat took 5 ms doing it). Only a speed-up: nothing happens where
// the system cannot do it, and pages still to be written stay.
void dropcachedpages(std::FILE* file);
// A file this run wrote and closed under a temporary name, opened again
// (for reading, never through a link) so that it can be synced.
File reopenwritten(const AtPath& path);
// Renames from over to and syncs the directory that holds them.
bool replacefile(const AtPath& from, const AtPath& to);
// Renames from over to; the directory is not synced: a caller that renames
// several files in one directory syncs it once after the last
// (syncdirectoryof), which each rename alone cost before.
bool renamefile(const AtPath& from, const AtPath& to);
// Gives the file at from the name to, which must not exist yet (nothing
// is ever replaced), and syncs the directory.
bool publishfile(const AtPath& from, const AtPath& to);
// The same without the directory's sync, which the caller does later
// (syncdirectoryof), so that it can go with the syncs at the run's end.
bool linkfile(const AtPath& from, const AtPath& to);
// Syncs the directory that holds path's name, so that the renames and links
// in it reach the disk; not every file system can sync a directory, so
// that failure is no failure.
void syncdirectoryof(const AtPath& path);
// Removes the name (a link as a link); false when it could not be removed.
bool removefile(const AtPath& path);
