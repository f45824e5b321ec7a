// ProgramFiles: the paths and open files of one run, their opening in a
// fixed order, and their closing. Only the top of the program
// holds this bundle; every unit below gets the one file it works on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/steps.h"
#include "output/findings.h"
#include "output/log.h"
#include "output/recordstore.h"
#include "platform/directory.h"
#include "platform/filelock.h"
#include "platform/spool.h"
#include "platform/textfile.h"

struct ProgramFiles {
  std::string programdir;  // ends in "/"
  // programdir held open from before the log is opened: every file of the
  // directory is reached through it, so that a rename of its path during
  // the run cannot put another run's files in its place.
  Directory dir;
  Log log;
  DirectoryLock lock;  // on programdir, held until the run ends
  std::string configpath;
  TextReader config;
  Findings findings;
  std::vector<std::string> nodelistarguments;
  std::string nodelistpath;        // as shown: the path, "ARCHIVE (MEMBER)", "standard input"
  std::string nodelistreportname;  // the report file's name before ".n"
  bool nodelistinarchive = false;
  std::string nodelisteditorname;  // --format gnu: the path, "ARCHIVE(MEMBER)", "-"
  std::string nodelistchosen;      // the candidate opened; empty for standard input
  // What standard input gave, kept when an output shows the entries as
  // they stand (the JSON Lines); before the reader, which reads into it.
  Spool nodelistspool;
  std::string diffpath;                         // --diff: the nodelist is the list it makes of the chosen one
  std::string nodelistorigin;                   // with a diff: "(OLD + DIFF)", shown after the name
  std::shared_ptr<const std::string> madelist;  // with a diff: the new list's text
  // The list checked when it was made in memory (a diff's, a segment's
  // merge), read again from here for the entries as they stand.
  std::shared_ptr<const std::string> checkedtext;
  TextReader nodelist;
  CrossEntryRecords records;
  AtPath holddownpath;     // HoldDown.dat
  AtPath lastrunpath;      // LastRun.dat
  std::string resultsdir;  // no trailing "/"
  Directory results;       // resultsdir, opened never through a link
};

// Fills programdir from the path of the running executable.
void findprogramdir(ProgramFiles& files, const char* argv0);
// Opens programdir and holds it (dir); false when it cannot be opened,
// which the log's open then shows.
bool openprogramdir(ProgramFiles& files);
// Takes the lock on the program directory that keeps a second run out; a
// lock held elsewhere is fatal ("Another run is using this program
// directory."), and so is a directory that cannot be locked at all.
void lockprogramdir(ProgramFiles& files);
// Opens the configuration and the chosen nodelist, in that order, and
// makes sure of results/; the first failure is fatal.
void openfiles(ProgramFiles& files);
// Closes the input files.
void closefiles(ProgramFiles& files);
