#include "run/mainrun.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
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
#include "platform/standardoutput.h"
#include "run/console.h"
#include "run/options.h"
#include "run/outputs.h"
#include "run/programdir.h"
#include "run/programfiles.h"
#include "run/steps.h"

namespace {

struct Run {
  Settings settings;
  NodelistEntry entry;
  NodelistDate date;
  ProgramFiles files;
  bool quiet = false;  // --quiet: fatal messages and the summary alone
  File jsonout;        // --json -: the standard output the program started with
};

// A nodelist line on the console: cut when very long, control characters
// shown as "?" so that a line cannot steer the terminal.
constexpr std::size_t shownlinemax = 200;
std::string showableline(std::string line) {
  if (line.size() > shownlinemax) line.resize(shownlinemax);
  for (char& c : line)
    if ((static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127) c = '?';
  return line.size() == shownlinemax ? line + " ..." : line;
}

void endlog(Run& r) { writelog(r.files.log, markinfo, "Zorvane", "ended."); }

int endfatal(Run& r) {
  endlog(r);
  closefiles(r.files);
  return 8;
}

// The one end of every fatal condition; before the log is open nothing is
// logged.
int fail(Run& r, const FatalError& failure) {
  switch (failure.form) {
    case ConsoleForm::message: showerror(failure.message); break;
    case ConsoleForm::messagewithtext:
    case ConsoleForm::messagewithtextandusage: showerror(failure.message + " (" + failure.text + ")"); break;
    case ConsoleForm::usage:
    case ConsoleForm::help: break;
  }
  if (!failure.detail.empty()) showerror(failure.detail);
  if (failure.form == ConsoleForm::usage || failure.form == ConsoleForm::messagewithtextandusage)
    showusage(Stream::err);
  if (failure.form == ConsoleForm::help) showhelp(Stream::err);
  writelog(r.files.log, markfatal, failure.message, failure.logtext.empty() ? failure.text : failure.logtext);
  return endfatal(r);
}

// The first line of the nodelist names it and its date, if it is an
// identification line.
void readidentification(Run& r, std::string line) {
  if (line.size() > idlinemax) line.resize(idlinemax);
  if (!isidline(line)) return;
  if (!r.quiet) showmessage(line);
  writelog(r.files.log, markinfo, line, "");
  r.date.idline = line;
  readidline(r.date);
}

// A hold/down history that could not be read or written: the console line
// and the "!" log line, before the report.
void showhistoryfailure(Log& log, const HistoryUpdate& history) {
  switch (history.state) {
    case HistoryState::written: return;
    case HistoryState::unreadable:
      showerror("Could not read hold/down data.");
      writelog(log, markfatal, "Could not read hold/down data.", history.reason);
      return;
    case HistoryState::unwritable:
      showerror("Could not write hold/down data.");
      writelog(log, markfatal, "Could not write hold/down data.", "");
      return;
  }
}

// The parser splits and lower-cases the line in place: the line as read
// is read again from where it began.
void nameline(FatalError& failure, TextReader& nodelist, std::int64_t start, std::int64_t number) {
  std::string line;
  nodelist.seek(start);
  nodelist.readline(line);
  failure.detail = "Nodelist line " + std::to_string(number) + ": " + showableline(std::move(line));
}

void checkentries(Run& r, EntryWork& work) {
  TextReader& nodelist = r.files.nodelist;
  std::string& line = r.entry.line;
  std::int64_t number = 0;
  for (;;) {
    const std::int64_t start = nodelist.tell();
    if (!nodelist.readline(line)) break;
    if (++number == 1) readidentification(r, line);
    stopifinterrupted();
    if (line.empty() || line[0] == ';') continue;
    // Every finding about this entry names its line, also one written later.
    r.entry.linenumber = r.files.findings.line = number;
    try {
      parseentry(r.settings, r.entry, r.files.findings);
    } catch (FatalError& failure) {
      if (failure.entryfault) nameline(failure, nodelist, start, number);
      throw;
    }
    runentrysteps(r.entry, r.settings, work);
  }
  finishentrysteps(r.settings, work);
}

int run(Run& r, const Options& options, const ProgramDir& dir) {
  ProgramFiles& files = r.files;
  if (!openlog(files.log, files.programdir)) {
    if (dir.source == DirSource::executable) showerror(programdirhint);
    return 8;
  }
  writelogbreak(files.log);
  writelog(files.log, markinfo, "Zorvane", "started.");
  // Two runs in one directory would overwrite each other's work files.
  lockprogramdir(files);
  if (!options.error.empty()) fatalwithdetail("Incorrect use of program.", "", ConsoleForm::help, options.error);
  files.nodelistarguments = checkarguments(options.nodelists);
  provideconfiguration(dir, files.log, r.quiet);
  openfiles(files);
  readconfiguration(files.config, r.settings, files.log);
  if (options.range) setreportrange(r.settings, *options.range);
  const OutputChoice outputs = chooseoutputs(options, r.settings, files.programdir);
  // A reader of the JSON Lines that goes away fails the write, and the run
  // ends through its fatal path.
  if (outputs.json != JsonTarget::none) ignorebrokenpipes();
  writelog(files.log, markinfo, "Checking nodelist", files.nodelistpath);
  if (!r.quiet) showmessage("Checking nodelist " + files.nodelistpath);

  EntryWork work = startentrywork(r.settings, files.findings, files.records, files.log);
  checkentries(r, work);
  stopifinterrupted();
  const HistoryUpdate history = runfinalsteps(r.settings, r.date, files.holddownpath, work);
  // The report is still written; the run then ends as failed.
  showhistoryfailure(files.log, history);
  stopifinterrupted();
  flushfindings(files.findings);
  const std::int64_t listed = writeoutputs(outputs, r.settings, files.nodelistpath, r.date, files.findings,
                                           files.resultsdir, r.jsonout.get(), r.quiet);
  if (history.state != HistoryState::written) return endfatal(r);

  if (!r.quiet) showgoodbye();
  showsummary(files.findings.count);
  endlog(r);
  closefiles(files);
  return options.failonfindings && listed > 0 ? 1 : 0;
}

}  // namespace

int mainrun(int argc, char** argv) {
  catchsignals();
  const Options options = readoptions(std::vector<std::string>(argv, argv + std::max(argc, 0)));
  if (options.error.empty() && options.help) {
    showhelp(Stream::out);
    return 0;
  }
  if (options.error.empty() && options.version) {
    showversion();
    return 0;
  }
  // The JSON Lines alone go to the standard output; every console line
  // goes to stderr from here on.
  File jsonout;
  if (options.error.empty() && options.json == "-") jsonout = takestandardoutput();
  if (!options.quiet) showbanner();
  Run r;
  r.quiet = options.quiet;
  r.jsonout = std::move(jsonout);
  try {
    findprogramdir(r.files, argc > 0 ? argv[0] : nullptr);
    const ProgramDir dir = chooseprogramdir(options.dir, r.files.programdir);
    r.files.programdir = dir.path;
    return run(r, options, dir);
  } catch (const FatalError& failure) {
    return fail(r, failure);
  } catch (const std::bad_alloc&) {
    return fail(r, FatalError{"Error allocating memory.", "", ConsoleForm::message, "", "", false});
  }
}
