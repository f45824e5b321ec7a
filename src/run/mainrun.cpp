#include "run/mainrun.h"

#include <cstdio>
#include <new>

#include "checks/duplicateaka.h"
#include "checks/fieldchecks.h"
#include "checks/flagchecks.h"
#include "checks/holddown.h"
#include "checks/redundanthub.h"
#include "checks/sharedlisting.h"
#include "common/fatal.h"
#include "config/configreader.h"
#include "config/settings.h"
#include "nodelist/entry.h"
#include "nodelist/parser.h"
#include "report/errorrecord.h"
#include "report/report.h"
#include "rules/evaluation.h"
#include "run/console.h"
#include "run/log.h"
#include "run/programfiles.h"
#include "run/runstate.h"
#include "run/selection.h"

namespace {

struct Run {
  Settings settings;
  NodelistEntry entry;
  RunState state;
  ProgramFiles files;
};

// One step of the run: its switch in Settings and what it does. The result
// is the number of error records written (0 for the record collectors).
struct Step {
  std::int32_t Settings::*onswitch;
  int (*run)(Run& r);
};

// The per-entry steps, in their fixed order.
constexpr Step entrysteps[] = {
    {&Settings::checkascii, [](Run& r) { return checkascii(r.entry, r.files); }},
    {&Settings::checknumberfield, [](Run& r) { return checknumberfield(r.entry, r.settings, r.files); }},
    {&Settings::checkduplicateaka,
     [](Run& r) {
       recordaka(r.entry, r.state, r.files);
       return 0;
     }},
    {&Settings::checknodefieldempty, [](Run& r) { return checknodefieldempty(r.entry, r.files); }},
    {&Settings::checklocationfieldempty, [](Run& r) { return checklocationfieldempty(r.entry, r.files); }},
    {&Settings::checksysopfieldempty, [](Run& r) { return checksysopfieldempty(r.entry, r.files); }},
    {&Settings::checksysopversusnet,
     [](Run& r) {
       recordsysop(r.entry, r.state, r.files);
       return 0;
     }},
    {&Settings::checkphonefieldempty, [](Run& r) { return checkphonefieldempty(r.entry, r.files); }},
    {&Settings::checkphonesubfields, [](Run& r) { return checkphonesubfields(r.entry, r.settings, r.files); }},
    {&Settings::checkphoneascii, [](Run& r) { return checkphoneascii(r.entry, r.settings, r.files); }},
    {&Settings::checkphoneversusnet,
     [](Run& r) {
       recordphone(r.entry, r.settings, r.state, r.files);
       return 0;
     }},
    {&Settings::checkbaudfieldempty, [](Run& r) { return checkbaudfieldempty(r.entry, r.files); }},
    {&Settings::checkbaudrates, [](Run& r) { return checkbaudrates(r.entry, r.settings, r.files); }},
    {&Settings::checknormalflags, [](Run& r) { return checknormalflags(r.entry, r.settings, r.files); }},
    {&Settings::checkuserflags, [](Run& r) { return checkuserflags(r.entry, r.settings, r.files); }},
    {&Settings::checknormalflaglength, [](Run& r) { return checknormalflaglength(r.entry, r.settings, r.files); }},
    {&Settings::checkemailaddressinflag, [](Run& r) { return checkemailaddressinflag(r.entry, r.files); }},
    {&Settings::checkuseofuserflag, [](Run& r) { return checkuseofuserflag(r.entry, r.settings, r.files); }},
    {&Settings::checkncflag, [](Run& r) { return checkncflag(r.entry, r.files); }},
    {&Settings::checkredundanthub,
     [](Run& r) {
       if (r.entry.keyword != keywordhub) return 0;
       // The check reads ahead; the loop goes on where it stood.
       const std::int64_t here = r.files.nodelistfile.tell();
       const int found = checkredundanthub(r.settings, r.entry, r.files);
       r.files.nodelistfile.seek(here);
       return found;
     }},
    {&Settings::checkrules, [](Run& r) { return evaluaterules(r.settings, r.entry, r.files); }},
    {&Settings::checkholddown,
     [](Run& r) {
       recordholddown(r.entry, r.state, r.files);
       return 0;
     }},
};

// The steps after the last line, in their fixed order.
constexpr Step finalsteps[] = {
    {&Settings::checksysopversusnet, [](Run& r) { return findsharedsysops(r.state, r.files); }},
    {&Settings::checkphoneversusnet, [](Run& r) { return findsharedphones(r.state, r.files); }},
    {&Settings::checkduplicateaka, [](Run& r) { return findduplicateakas(r.state, r.files); }},
    {&Settings::checkholddown, [](Run& r) { return updateholddown(r.settings, r.state, r.files); }},
};

constexpr std::size_t idlinemax = 255;

void endlog(Run& r) { writelog(r.files.logfile.get(), "*", "Zorvane", "ended."); }

int endfatal(Run& r) {
  endlog(r);
  closefiles(r.files);
  return 8;
}

void readidentification(Run& r) {
  TextReader& nodelist = r.files.nodelistfile;
  std::string& line = r.entry.line;
  if (nodelist.readline(line) && line.size() >= 2 && line[0] == ';' && line[1] == 'A') {
    if (line.size() > idlinemax) line.resize(idlinemax);
    showmessage(line);
    writelog(r.files.logfile.get(), "*", line, "");
    r.state.idline = line;
    readidline(r.state);
  }
  nodelist.rewind();
  r.entry.fileposition = 0;
}

// 0 after the last line, -1 after a fatal entry.
int checkentries(Run& r) {
  TextReader& nodelist = r.files.nodelistfile;
  while (nodelist.readline(r.entry.line)) {
    const std::string& line = r.entry.line;
    if (line.empty() || line[0] == ';') continue;
    if (parseentry(r.settings, r.entry, r.state, r.files) != 0) return -1;
    for (const Step& step : entrysteps) {
      if (r.settings.*step.onswitch) r.state.errors += step.run(r);
    }
    r.entry.fileposition = nodelist.tell();
  }
  return 0;
}

int run(Run& r, int argc, char** argv) {
  showbanner();
  findprogramdir(r.files, argc > 0 ? argv[0] : nullptr);
  if (openlog(r.files) != 0) return 8;
  std::fputs("\n", r.files.logfile.get());
  writelog(r.files.logfile.get(), "*", "Zorvane", "started.");
  // Two runs in one directory would overwrite each other's work files.
  if (!lockprogramdir(r.files)) {
    showmessage("Another run is using this program directory.");
    writelog(r.files.logfile.get(), "!", "Another run is using this program directory.", "");
    endlog(r);
    return 8;
  }

  if (checkarguments(argc, argv, r.files) != 0) {
    writelog(r.files.logfile.get(), "!", "Incorrect use of program.", "");
    endlog(r);
    r.files.logfile.reset();
    return 8;
  }
  if (const int code = openfiles(r.files); code != 0) {
    reportopenfailure(code, r.files);
    return endfatal(r);
  }
  readconfiguration(r.files, r.settings);
  writelog(r.files.logfile.get(), "*", "Checking nodelist", r.files.nodelistpath);
  std::printf(" %s %s\n", "Checking nodelist", r.files.nodelistpath.c_str());

  readidentification(r);
  if (checkentries(r) != 0) return endfatal(r);
  for (const Step& step : finalsteps) {
    if (r.settings.*step.onswitch) r.state.errors += step.run(r);
  }
  flushresult(r.files);
  if (r.settings.keepresult) {
    writereport(r.settings, r.state, r.files);
    if (!r.files.reportpath.empty()) std::printf(" %s %s.\n", "Report written to", r.files.reportpath.c_str());
  }
  if (r.state.holddownwritefailed) return endfatal(r);

  showgoodbye();
  endlog(r);
  closefiles(r.files);
  return 0;
}

}  // namespace

int mainrun(int argc, char** argv) {
  Run r;
  try {
    return run(r, argc, argv);
  } catch (const std::bad_alloc&) {
    outofmemory(r.files);
    return 8;
  } catch (const FatalError& failure) {
    showmessage(failure.message);
    writelog(r.files.logfile.get(), "!", failure.message, failure.text);
    return endfatal(r);
  }
}
