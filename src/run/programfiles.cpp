#include "run/programfiles.h"

#include "output/fatal.h"
#include "platform/fileinfo.h"
#include "platform/programpath.h"
#include "run/selection.h"

void findprogramdir(ProgramFiles& files, const char* argv0) {
  const std::string path = executablepath(argv0);
  const std::size_t slash = path.rfind('/');
  files.programdir = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

void openfiles(ProgramFiles& files) {
  files.configpath = files.programdir + "Zorvane.cfg";
  if (!files.config.open(files.configpath)) fatal("Could not open configuration file.", files.configpath);
  if (!createfindings(files.findings, files.programdir + "Result")) fatal("Could not create result file.");
  files.nodelistpath = selectnodelist(files.nodelistarguments);
  if (files.nodelistpath.empty() || !files.nodelist.open(files.nodelistpath))
    fatal("Could not open nodelist", files.nodelistpath, ConsoleForm::messagewithtextandusage);
  CrossEntryFiles& r = files.records;
  // All four are created before any failure is told, so that closefiles
  // removes whichever were.
  const bool created[] = {createrecordfile(r.sysop, files.programdir + "Sysop.tmp"),
                          createrecordfile(r.phone, files.programdir + "Phone.tmp"),
                          createrecordfile(r.holddown, files.programdir + "HoldDown.tmp"),
                          createrecordfile(r.aka, files.programdir + "Aka.tmp")};
  files.holddownpath = files.programdir + "HoldDown.dat";
  files.lastrunpath = files.programdir + "LastRun.dat";
  for (const bool ok : created)
    if (!ok) fatal("Could not create a temporary file.");
  files.resultsdir = files.programdir + "results";
  makedirectory(files.resultsdir);
}

void closefiles(ProgramFiles& files) {
  files.config.close();
  files.nodelist.close();
  discardfindings(files.findings);
  CrossEntryFiles& r = files.records;
  for (RecordFile* records : {&r.sysop, &r.phone, &r.holddown, &r.aka}) discardrecordfile(*records);
}
