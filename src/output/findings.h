// The findings sink: Result, the work file that holds one error record per
// finding, "zone:region:host:hub:net/node/keyword message detail", and the
// count of the records written to it. Every check writes through it, so
// the count and the file always agree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "output/position.h"
#include "platform/file.h"

struct Findings {
  std::string path;
  File file;
  std::int64_t count = 0;  // records written, changed by writeerror alone
};

// Creates the file at path new, never through a link (a stale file or link
// of that name is removed first); false when it cannot be created, and then
// nothing of that name is deleted later.
bool createfindings(Findings& findings, const std::string& path);
// Writes one record at the end of Result and counts it; a failed write is
// fatal.
void writeerror(Findings& findings, const EntryPosition& position, std::string_view message, std::string_view detail);
// Makes sure every record has reached the file; a failure is fatal.
void flushfindings(Findings& findings);
// Closes Result and deletes it.
void discardfindings(Findings& findings);
