// Error records: one line of Result per finding,
// "zone:region:host:hub:net/node/keyword message detail".
#pragma once

#include <string_view>

#include "nodelist/entry.h"
#include "run/programfiles.h"

// Writes one record at the end of Result; a failed write is fatal.
void writeerror(ProgramFiles& files, const EntryPosition& position, std::string_view message, std::string_view detail);
inline void writeerror(ProgramFiles& files, const NodelistEntry& entry, std::string_view message,
                       std::string_view detail) {
  writeerror(files, positionof(entry), message, detail);
}
// Makes sure every record has reached the file; a failure is fatal.
void flushresult(ProgramFiles& files);
