#include "run/programfiles.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/programpath.h"
#include "run/console.h"
#include "run/log.h"
#include "run/selection.h"

void findprogramdir(ProgramFiles& files, const char* argv0) {
  std::string path = executablepath(argv0);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    files.programdir = "./";
  } else {
    files.programdir = path.substr(0, slash + 1);
  }
}

namespace {

File createworkfile(std::string& path, const std::string& dir, const char* name) {
  path = dir + name;
  return openfile(path, "wb+");
}

// A file is deleted only once its path has been built.
void closeanddelete(File& file, const std::string& path) {
  file.reset();
  if (!path.empty()) std::remove(path.c_str());
}

}  // namespace

int openfiles(ProgramFiles& files) {
  files.configpath = files.programdir + "Zorvane.cfg";
  if (!files.configfile.open(files.configpath)) {
    showmessage("Could not open configuration file.");
    return 3;
  }
  files.resultpath = files.programdir + "Result";
  files.resultfile = openfile(files.resultpath, "w+");
  if (!files.resultfile) {
    showmessage("Could not create result file.");
    return 4;
  }
  selectnodelist(files);
  if (files.nodelistpath.empty() || !files.nodelistfile.open(files.nodelistpath)) {
    std::printf(" %s (%s)\n", "Could not open nodelist", files.nodelistpath.c_str());
    return 2;
  }
  files.sysopfile = createworkfile(files.sysoppath, files.programdir, "Sysop.tmp");
  files.phonefile = createworkfile(files.phonepath, files.programdir, "Phone.tmp");
  files.holddowntmpfile = createworkfile(files.holddowntmppath, files.programdir, "HoldDown.tmp");
  files.holddowndatpath = files.programdir + "HoldDown.dat";
  files.akafile = createworkfile(files.akapath, files.programdir, "Aka.tmp");
  if (!files.sysopfile || !files.phonefile || !files.holddowntmpfile || !files.akafile) {
    showmessage("Could not create a temporary file.");
    return 5;
  }
  files.resultsdir = files.programdir + "results";
  ::mkdir(files.resultsdir.c_str(), 0777);  // it usually exists already
  return 0;
}

void reportopenfailure(int code, ProgramFiles& files) {
  std::FILE* log = files.logfile.get();
  switch (code) {
    case 2:
      writelog(log, "!", "Could not open nodelist", files.nodelistpath);
      showusage();
      break;
    case 3: writelog(log, "!", "Could not open configuration file.", files.configpath); break;
    case 4: writelog(log, "!", "Could not create result file.", ""); break;
    default: writelog(log, "!", "Could not create a temporary file.", ""); break;
  }
}

void closefiles(ProgramFiles& files) {
  files.configfile.close();
  files.nodelistfile.close();
  closeanddelete(files.resultfile, files.resultpath);
  closeanddelete(files.sysopfile, files.sysoppath);
  closeanddelete(files.phonefile, files.phonepath);
  closeanddelete(files.holddowntmpfile, files.holddowntmppath);
  closeanddelete(files.akafile, files.akapath);
  files.holddowndatfile.reset();
  files.reportfile.reset();
}

void outofmemory(ProgramFiles& files) {
  showmessage("Error allocating memory.");
  writelog(files.logfile.get(), "!", "Error allocating memory.", "");
  writelog(files.logfile.get(), "*", "Zorvane", "ended.");
  closefiles(files);
}
