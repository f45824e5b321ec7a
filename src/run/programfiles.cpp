/*
 * Fills one ProgramFiles step by step, each function building on fields an earlier one set: the
 * directory's path, then its open handle, then the lock taken on that handle, then the files
 * reached through it. Callers therefore have to keep that order. Apart from openprogramdir, which
 * returns false, the steps that can fail report through fatal.
 */
#include "run/programfiles.h"

#include <cerrno>
#include <string>
#include <utility>

#include "output/fatal.h"
#include "platform/fileinfo.h"
#include "platform/programpath.h"
#include "run/difflist.h"
#include "run/selection.h"

void findprogramdir(ProgramFiles& files, const char* argv0) {
  // The last slash stays in the result, so "/opt/bin/prog" gives "/opt/bin/" and "/prog" gives
  // "/"; a bare name gives "./".
  const std::string path = executablepath(argv0);
  const std::size_t slash = path.rfind('/');
  files.programdir = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

bool openprogramdir(ProgramFiles& files) {
  files.dir = opendirectory(files.programdir);
  return files.dir.isopen();
}

void lockprogramdir(ProgramFiles& files) {
  switch (lockdirectory(files.lock, files.dir)) {
    case LockResult::taken: return;
    case LockResult::busy: fatal("Another run is using this program directory.");
    case LockResult::failed: fatal("Could not lock program directory.", files.programdir);
  }
}

void openfiles(ProgramFiles& files) {
  const AtPath config(files.dir, "Zorvane.cfg");
  files.configpath = config.path;
  if (!files.config.openregular(config)) fatal("Could not open configuration file.", files.configpath);
  OpenedNodelist opened;
  if (files.diffpath.empty()) {
    opened = opennodelist(files.nodelistarguments, files.nodelist, &files.nodelistspool);
  } else {
    // No spool is passed here: the new list is already in memory, and checkedtext serves for
    // reading its entries again.
    DiffedList made = opendiffedlist(files.nodelistarguments, files.diffpath, files.nodelist);
    opened = std::move(made.opened);
    files.nodelistorigin = std::move(made.origin);
    files.madelist = std::move(made.text);
    // Copied from madelist because made.text was moved from just above; both pointers share one
    // string.
    files.checkedtext = files.madelist;
  }
  files.nodelistpath = std::move(opened.name);
  files.nodelistreportname = std::move(opened.reportname);
  files.nodelisteditorname = std::move(opened.editorname);
  files.nodelistchosen = std::move(opened.chosen);
  files.nodelistinarchive = opened.archive;
  files.holddownpath = AtPath(files.dir, "HoldDown.dat");
  files.lastrunpath = AtPath(files.dir, "LastRun.dat");
  const AtPath results(files.dir, "results");
  files.resultsdir = results.path;
  makedirectory(results);
  // The report is written into it: through a link it could land anywhere.
  // Anything else that is no directory stays the report's matter, as
  // before: the report cannot be created there. Held open from here, the
  // directory checked is the one written to.
  if (issymboliclink(results)) fatal("Results directory is a symbolic link.", files.resultsdir);
  files.results = opensubdirectory(results);
  // Catches a link put in place after the check above. errno has to be read before another call
  // can change it.
  if (!files.results.isopen() && errno == ELOOP) fatal("Results directory is a symbolic link.", files.resultsdir);
}

// The directory handles, the log and the lock are left as they are.
void closefiles(ProgramFiles& files) {
  files.config.close();
  files.nodelist.close();
}
