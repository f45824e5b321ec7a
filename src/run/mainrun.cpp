#include "run/mainrun.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "config/configreader.h"
#include "config/settings.h"
#include "nodelist/entry.h"
#include "nodelist/nodelistdate.h"
#include "nodelist/parser.h"
#include "output/console.h"
#include "output/fatal.h"
#include "output/log.h"
#include "platform/signals.h"
#include "report/report.h"
#include "run/console.h"
#include "run/programfiles.h"
#include "run/steps.h"

namespace {

struct Run {
  Settings settings;
  NodelistEntry entry;
  NodelistDate date;
  ProgramFiles files;
};

void endlog(Run& r) { writelog(r.files.log, markinfo, "Zorvane", "ended."); }

int endfatal(Run& r) {
  endlog(r);
  closefiles(r.files);
  return 8;
}

// The one end of every fatal condition once the log is open.
int fail(Run& r, const FatalError& failure) {
  switch (failure.form) {
    case ConsoleForm::message: showmessage(failure.message); break;
    case ConsoleForm::messagewithtext:
    case ConsoleForm::messagewithtextandusage:
      std::printf(" %s (%s)\n", failure.message.c_str(), failure.text.c_str());
      break;
    case ConsoleForm::usage: break;
  }
  if (failure.form == ConsoleForm::usage || failure.form == ConsoleForm::messagewithtextandusage) showusage();
  writelog(r.files.log, markfatal, failure.message, failure.text);
  return endfatal(r);
}

// The first line of the nodelist names it and its date, if it is an
// identification line.
void readidentification(Run& r, std::string line) {
  if (line.size() > idlinemax) line.resize(idlinemax);
  if (!isidline(line)) return;
  showmessage(line);
  writelog(r.files.log, markinfo, line, "");
  r.date.idline = line;
  readidline(r.date);
}

void checkentries(Run& r, EntryWork& work) {
  TextReader& nodelist = r.files.nodelist;
  std::string& line = r.entry.line;
  bool first = true;
  while (nodelist.readline(line)) {
    if (first) {
      readidentification(r, line);
      first = false;
    }
    checklistline(work.list, r.settings, line, nodelist.lastlineend());
    stopifinterrupted();
    if (line.empty() || line[0] == ';') continue;
    parseentry(r.settings, r.entry, r.files.findings);
    runentrysteps(r.entry, r.settings, work);
  }
  finishentrysteps(r.settings, work);
  // From a pipe, what follows a Ctrl-Z is read to be counted: only when asked for.
  const TextEnd end{nodelist.endedatctrlz(), r.settings.checklineends ? nodelist.bytesafterctrlz() : 0};
  finishlistintegrity(work.list, r.settings, r.date, r.files.nodelistpath, end, work.findings, work.log);
}

int run(Run& r, const std::vector<std::string>& arguments) {
  ProgramFiles& files = r.files;
  if (!openlog(files.log, files.programdir)) return 8;
  writelogbreak(files.log);
  writelog(files.log, markinfo, "Zorvane", "started.");
  // Two runs in one directory would overwrite each other's work files.
  if (!locklog(files.log)) fatal("Another run is using this program directory.");
  files.nodelistarguments = checkarguments(arguments);
  openfiles(files);
  readconfiguration(files.config, r.settings, files.log);
  writelog(files.log, markinfo, "Checking nodelist", files.nodelistpath);
  std::printf(" %s %s\n", "Checking nodelist", files.nodelistpath.c_str());

  EntryWork work = startentrywork(r.settings, files.findings, files.records, files.log);
  checkentries(r, work);
  stopifinterrupted();
  const bool historywritten = runfinalsteps(r.settings, r.date, files.holddownpath, work);
  stopifinterrupted();
  if (!historywritten) {
    // The report is still written; the run then ends as failed.
    showmessage("Could not write hold/down data.");
    writelog(files.log, markfatal, "Could not write hold/down data.", "");
  }
  flushfindings(files.findings);
  if (r.settings.keepresult) {
    const std::string report =
        writereport(r.settings, ReportSubject{files.nodelistpath, r.date.idline}, files.findings, files.resultsdir);
    std::printf(" %s %s.\n", "Report written to", report.c_str());
  }
  if (!historywritten) return endfatal(r);

  showgoodbye();
  endlog(r);
  closefiles(files);
  return 0;
}

}  // namespace

int mainrun(int argc, char** argv) {
  catchsignals();
  showbanner();
  ProgramFiles files;
  findprogramdir(files, argc > 0 ? argv[0] : nullptr);
  return runinprogramdir(files.programdir, std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
}

int runinprogramdir(const std::string& programdir, const std::vector<std::string>& arguments) {
  Run r;
  r.files.programdir = programdir;
  try {
    return run(r, arguments);
  } catch (const FatalError& failure) {
    return fail(r, failure);
  } catch (const std::bad_alloc&) {
    return fail(r, FatalError{"Error allocating memory.", "", ConsoleForm::message});
  }
}
