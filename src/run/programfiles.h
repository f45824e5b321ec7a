// ProgramFiles: the paths and open files of one run, their opening in a
// fixed order with failure codes, and their closing and deletion.
#pragma once

#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/textfile.h"

struct ProgramFiles {
  std::string programdir;  // ends in "/"
  std::string akapath;
  File akafile;
  std::string configpath;
  TextReader configfile;
  std::string resultpath;
  File resultfile;
  std::string logpath;
  File logfile;
  std::string nodelistpath;
  std::vector<std::string> nodelistarguments;  // every command-line argument
  TextReader nodelistfile;
  std::string phonepath;
  File phonefile;
  std::string sysoppath;
  File sysopfile;
  std::string holddowntmppath;
  File holddowntmpfile;
  std::string holddowndatpath;
  File holddowndatfile;
  std::string resultsdir;  // no trailing "/"
  std::string reportpath;
  File reportfile;
};

// Fills programdir from the path of the running executable.
void findprogramdir(ProgramFiles& files, const char* argv0);
// 0 when every program file is open, else 2, 3, 4 or 5.
int openfiles(ProgramFiles& files);
// The "!" log line (and console text) for a failure code of openfiles.
void reportopenfailure(int code, ProgramFiles& files);
// Closes the input and work files, deletes Result and the temporary files.
void closefiles(ProgramFiles& files);
// Prints and logs the memory failure and closes the files; the caller
// then ends the run with exit code 8.
void outofmemory(ProgramFiles& files);
