// ProgramFiles: the paths and open files of one run, their opening in a
// fixed order, and their closing and deletion. Only the top of the program
// holds this bundle; every unit below gets the one file it works on.
#pragma once

#include <string>
#include <vector>

#include "output/findings.h"
#include "output/log.h"
#include "output/recordfile.h"
#include "platform/filelock.h"
#include "platform/textfile.h"

// The record files of the cross-entry checks.
struct CrossEntryFiles {
  RecordFile aka;
  RecordFile sysop;
  RecordFile phone;
  RecordFile holddown;
};

struct ProgramFiles {
  std::string programdir;  // ends in "/"
  Log log;
  DirectoryLock lock;  // on programdir, held until the run ends
  std::string configpath;
  TextReader config;
  Findings findings;  // Result
  std::vector<std::string> nodelistarguments;
  std::string nodelistpath;        // as shown: the path, "ARCHIVE (MEMBER)", "standard input"
  std::string nodelistreportname;  // the report file's name before ".n"
  bool nodelistinarchive = false;
  TextReader nodelist;
  CrossEntryFiles records;
  std::string holddownpath;  // HoldDown.dat
  std::string lastrunpath;   // LastRun.dat
  std::string resultsdir;    // no trailing "/"
};

// Fills programdir from the path of the running executable.
void findprogramdir(ProgramFiles& files, const char* argv0);
// Takes the lock on the program directory that keeps a second run out; a
// lock held elsewhere is fatal ("Another run is using this program
// directory."), and so is a directory that cannot be locked at all.
void lockprogramdir(ProgramFiles& files);
// Opens the configuration, Result, the chosen nodelist and the record
// files, in that order, and makes sure of results/; the first failure is
// fatal. The work files are created new, never through a link.
void openfiles(ProgramFiles& files);
// Closes the input and work files, deletes Result and the record files.
void closefiles(ProgramFiles& files);
