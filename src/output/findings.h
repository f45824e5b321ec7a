// The findings sink: Result, the work file that holds one error record per
// finding, and the count of the records written to it. Every check writes
// through it, so the count and the file always agree. A record is
// "zone:region:host:hub:net/node/keyword message detail", then a tab and
// the nodelist line of the entry (0: none), a tab and the name of the
// check, a tab and the size of the message; the report shows none of the
// three.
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
  // What is being checked now, set by whoever runs the checks and stored
  // in every record: the check's name (a literal or a table entry, which
  // outlive the run) and the nodelist line of the current entry (0: none).
  std::string_view check;
  std::int64_t line = 0;
  std::string record;  // writeerror's buffer
};

// Creates the file at path new, never through a link (a stale file or link
// of that name is removed first); false when it cannot be created, and then
// nothing of that name is deleted later.
bool createfindings(Findings& findings, const std::string& path);
// Writes one record at the end of Result and counts it, with the current
// line; a failed write is fatal.
void writeerror(Findings& findings, const EntryPosition& position, std::string_view message, std::string_view detail);
// The same for a finding about an entry other than the current one: line is
// that entry's nodelist line (0: none).
void writeerror(Findings& findings, const EntryPosition& position, std::int64_t line, std::string_view message,
                std::string_view detail);
// Makes sure every record has reached the file; a failure is fatal.
void flushfindings(Findings& findings);
// Closes Result and deletes it.
void discardfindings(Findings& findings);

// What a record holds after the blank that ends its position.
struct RecordText {
  std::string_view text;  // the message, a blank, the detail
  std::size_t messagesize = 0;
  std::int64_t line = 0;
  std::string_view check;
};
// rest taken apart; a rest without the three fields at its end is all text
// (and all message).
RecordText splitrecordtext(std::string_view rest);
