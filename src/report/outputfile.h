// A file of findings written beside the report or where the user named it
// (the JSON Lines, the HTML page): in place for a FIFO, a device or a
// terminal, else whole under a temporary name and then put at its name.
#pragma once

#include <cstdio>
#include <functional>
#include <string_view>

#include "platform/directory.h"

// Where such a file goes.
enum class JsonPlace {
  replaced,  // written beside the name and renamed over it: the old or the new file, never a part
  inplace,   // opened and written as the shell's ">" would: a FIFO, a device, a terminal
  numbered,  // a new name beside the report: nothing of that name is there or ever replaced
};

// Writes the file at path with write (false when a write failed). Fatal
// ("Could not create KIND file.", "Could not write KIND file.") when that
// fails, and when the run is interrupted, also while it waits for a FIFO's
// reader or for one that stopped reading (" Run interrupted."): no
// temporary file is left then.
void writeoutputfile(const AtPath& path, JsonPlace place, std::string_view kind,
                     const std::function<bool(std::FILE*)>& write);
