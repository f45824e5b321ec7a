#include "run/programfiles.h"

#include <string>
#include <utility>

#include "output/fatal.h"
#include "platform/fileinfo.h"
#include "platform/programpath.h"
#include "run/difflist.h"
#include "run/selection.h"

void findprogramdir(ProgramFiles& files, const char* argv0) {
  const std::string path = executablepath(argv0);
  const std::size_t slash = path.rfind('/');
  files.programdir = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

void lockprogramdir(ProgramFiles& files) {
  switch (lockdirectory(files.lock, files.programdir)) {
    case LockResult::taken: return;
    case LockResult::busy: fatal("Another run is using this program directory.");
    case LockResult::failed: fatal("Could not lock program directory.", files.programdir);
  }
}

void openfiles(ProgramFiles& files) {
  files.configpath = files.programdir + "Zorvane.cfg";
  if (!files.config.open(files.configpath)) fatal("Could not open configuration file.", files.configpath);
  OpenedNodelist opened;
  if (files.diffpath.empty()) {
    opened = opennodelist(files.nodelistarguments, files.nodelist, &files.nodelistspool);
  } else {
    DiffedList made = opendiffedlist(files.nodelistarguments, files.diffpath, files.nodelist);
    opened = std::move(made.opened);
    files.nodelistorigin = std::move(made.origin);
    files.madelist = std::move(made.text);
    files.checkedtext = files.madelist;
  }
  files.nodelistpath = std::move(opened.name);
  files.nodelistreportname = std::move(opened.reportname);
  files.nodelisteditorname = std::move(opened.editorname);
  files.nodelistchosen = std::move(opened.chosen);
  files.nodelistinarchive = opened.archive;
  files.holddownpath = files.programdir + "HoldDown.dat";
  files.lastrunpath = files.programdir + "LastRun.dat";
  files.resultsdir = files.programdir + "results";
  makedirectory(files.resultsdir);
  // The report is written into it: through a link it could land anywhere.
  // Anything else that is no directory stays the report's matter, as
  // before: the report cannot be created there.
  if (issymboliclink(files.resultsdir)) fatal("Results directory is a symbolic link.", files.resultsdir);
}

void closefiles(ProgramFiles& files) {
  files.config.close();
  files.nodelist.close();
}
