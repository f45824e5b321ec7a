// The files of the program directory that a run reads or appends to,
// opened without waiting: a FIFO at such a name would hold the run in its
// open for ever (and the lock with it), and a device or a socket is no file
// of ours. Anything but a regular file is refused as a file that cannot be
// opened.
#pragma once

#include <cerrno>
#include <string>

#include "platform/directory.h"
#include "platform/file.h"

// The errno of a name that is no regular file and no directory.
constexpr int notregularfile = EMEDIUMTYPE;

// Opens file with flags (O_RDONLY, O_WRONLY | O_APPEND | O_CREAT, ...)
// and O_NONBLOCK, cleared once it is seen to be a regular file; -1 with
// errno otherwise: EISDIR for a directory, notregularfile for the rest.
int openregularfile(const AtPath& file, int flags);
// The same for reading ("rb"); empty, with errno, when it fails.
File readregularfile(const AtPath& file);
// The system's words for error; "Is not a regular file" for
// notregularfile.
std::string errortext(int error);
