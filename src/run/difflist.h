// --diff: the nodelist a run checks made from the list it names and the
// week's nodediff, in memory and read as that list's file would be; and
// --write-list: that list written in its distribution form.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "output/log.h"
#include "platform/textfile.h"
#include "run/selection.h"

struct DiffedList {
  // name and reportname: the new list's name (NODELIST.106); never an
  // archive's member, whatever the old list and the diff were.
  OpenedNodelist opened;
  std::string origin;  // "(OLD + DIFF)", as the console and the log show it beside the name
  std::shared_ptr<const std::string> text;
};

// Opens the diff at diffpath (a file, or the nodediff member of an
// archive), takes of the arguments the list whose first line is the diff's
// (whatever its date), applies the diff and opens reader on the new list.
// Fatal when the diff cannot be read, no list begins with its first line,
// or it does not apply.
DiffedList opendiffedlist(const std::vector<std::string>& arguments, const std::string& diffpath, TextReader& reader);

// Writes text in the distribution form into dir as name: under a
// temporary name, synced, then linked to its name, so a file there is
// never replaced. Shows and logs the outcome; false when it failed.
bool writemadelist(const std::string& dir, const std::string& name, const std::string& text, Log& log, bool quiet);
