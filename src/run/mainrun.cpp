#include "run/mainrun.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <future>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.h"
#include "config/configreader.h"
#include "config/settings.h"
#include "nodelist/entry.h"
#include "nodelist/listdigest.h"
#include "nodelist/nodelistdate.h"
#include "nodelist/parser.h"
#include "output/console.h"
#include "output/fatal.h"
#include "output/log.h"
#include "platform/signals.h"
#include "platform/standardoutput.h"
#include "report/changes.h"
#include "report/report.h"
#include "run/configcheck.h"
#include "run/console.h"
#include "run/entryblocks.h"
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
  ListDigest digest;  // of the entry lines, with checkchanges
  ProgramFiles files;
  File jsonout;                // --json -: the standard output the program started with
  bool quiet = false;          // --quiet: fatal messages and the summary alone
  bool rulehintshown = false;  // the hint at --check-config, once per run
};

// A rule the run could not use is logged where it is met; the console
// says once that there is one and where to see which.
void showrulehint(Run& r) {
  if (r.quiet || r.rulehintshown) return;
  r.rulehintshown = true;
  showincorrectrule();
}

void endlog(Run& r) { writelog(r.files.log, markinfo, "Zorvane", "ended."); }

int endfatal(Run& r) {
  endlog(r);
  closefiles(r.files);
  return 8;
}

// The one end of every fatal condition; before the log is open nothing is
// logged. Its texts come from input (paths, options, a list's fields): the
// console shows them through showabletext.
int fail(Run& r, const FatalError& failure) {
  switch (failure.form) {
    case ConsoleForm::message: showerror(failure.message); break;
    case ConsoleForm::messagewithtext:
    case ConsoleForm::messagewithtextandusage:
      showerror(failure.message + " (" + showabletext(failure.text, std::string::npos) + ")");
      break;
    case ConsoleForm::usage:
    case ConsoleForm::help: break;
  }
  if (!failure.detail.empty()) showerror(showabletext(failure.detail, std::string::npos));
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
  if (!r.quiet) showmessage(showabletext(line, idlinemax));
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

// Lists below this many entries are checked by one thread, unless the
// command line asks for more. A file of threadedbytes holds about as many
// (entry lines are shorter than 100 bytes as a rule), so its blocks start
// at once; of a list read from a pipe, or from an archive that does not
// record the member's size, the threads take over once that many entries
// have been read.
constexpr std::int64_t threadedentries = 50000;
constexpr std::int64_t threadedbytes = threadedentries * 100;

// threads: the run's; asked: the command line chose them.
void checkentries(Run& r, EntryWork& work, std::size_t threads, bool asked) {
  TextReader& nodelist = r.files.nodelist;
  std::string& line = r.entry.line;
  std::int64_t number = 0;
  std::int64_t entries = 0;
  // With more than one thread the entries go to blocks from the first
  // line on that starts a part of the list, in a long list once enough
  // have been read.
  const std::optional<std::int64_t> size = nodelist.knownsize();
  const std::int64_t threadedfrom = asked || (size && *size >= threadedbytes) ? 0 : threadedentries;
  std::optional<EntryBlocks> blocks;
  std::string keyword;
  for (;;) {
    // The blocks copy the lines they are given: read without a copy.
    if (blocks) {
      std::string_view view;
      if (!nodelist.readline(view)) break;
      stopifinterrupted();
      addblockline(*blocks, view, ++number, nodelist.lastlineend());
      continue;
    }
    if (!nodelist.readline(line)) break;
    if (++number == 1) readidentification(r, line);
    stopifinterrupted();
    const bool isentry = !line.empty() && line[0] != ';';
    if (isentry) ++entries;
    if (!blocks && threads > 1 && isentry && entries > threadedfrom && startspart(r.settings, line, keyword)) {
      blocks.emplace(r.settings, work, r.settings.checkchanges ? &r.digest : nullptr);
      blocks->scratch.position = r.entry.position;
      blocks->scratch.hostsysop = r.entry.hostsysop;
      startworkers(*blocks, threads);
    }
    // From here on every line goes to the blocks, which see to the checks
    // of the list as a whole too.
    if (blocks) {
      addblockline(*blocks, line, number, nodelist.lastlineend());
      continue;
    }
    checklistline(work.list, r.settings, line, nodelist.lastlineend());
    if (!isentry) continue;
    if (r.settings.checkchanges) addentryline(r.digest, line);
    // Every finding about this entry names its line, also one written later.
    r.entry.linenumber = r.files.findings.line = number;
    try {
      parseentry(r.settings, r.entry, r.files.findings);
    } catch (FatalError& failure) {
      if (failure.entryfault) nameentryline(failure, nodelist.lastline(), number);
      throw;
    }
    runentrysteps(r.entry, r.settings, work);
  }
  if (blocks) finishblocks(*blocks);
  if (nodelist.linetoolong())
    fatal("Nodelist line " + std::to_string(number + 1) + " is longer than 16 MiB.", r.files.nodelistpath);
  // A list cut short by damage is no list to report on.
  const std::string damage = r.files.nodelistinarchive ? nodelist.readtoend() : nodelist.failure();
  if (!damage.empty())
    fatalwithdetail("Could not read nodelist", r.files.nodelistpath, ConsoleForm::messagewithtext, damage,
                    r.files.nodelistpath + ": " + damage);
  finishentrysteps(r.settings, work);
  // From a pipe or standard input, what follows a Ctrl-Z is read to be
  // counted: only when asked for (a member has been read to its end above).
  const TextEnd end{nodelist.endedatctrlz(), r.settings.checklineends ? nodelist.bytesafterctrlz() : 0};
  // The day number is checked against the name of the list itself: an
  // archive's member, not the archive.
  finishlistintegrity(work.list, r.settings, r.date, r.files.nodelistreportname, end, work.findings, work.log);
}

// A LastRun.dat that could not be read or written, shown and logged; the
// report is still written, then the run ends as failed.
bool failcomparison(Run& r, const std::string& failure, const std::string& path) {
  showerror(failure);
  writelog(r.files.log, markfatal, failure, path);
  return false;
}

// With checkchanges: the comparison with the previous list, and the new
// LastRun.dat written; it is synced and put in place beside the report
// (settlecomparison), which is all that waits for the disk.
struct Comparison {
  ReportChanges changes;
  SavingChanges saving;
  std::future<bool> saved;  // valid while the file is being put in place
  bool kept = true;         // false: LastRun.dat could not be read or written
};

void startcomparison(Run& r, ChangeCheck& check, std::vector<ReportItem>& items, Comparison& comparison) {
  comparison.changes = comparechanges(check, items);
  // A finding of the previous list accepted since is not fixed: the
  // comparison knows nothing of accepted findings.
  takeaccepted(comparison.changes.fixed, r.settings.accepted);
  if (check.unreadable) {
    comparison.kept = failcomparison(r, "Could not read comparison data.", check.path);
    return;
  }
  comparison.saving = startsavechanges(check, items);
  comparison.saved =
      std::async(std::launch::async, [&saving = comparison.saving] { return finishsavechanges(saving); });
}

// Where the file's outcome was told when nothing went beside it: before
// anything the report shows or logs.
void settlecomparison(Run& r, const ChangeCheck& check, Comparison& comparison) {
  if (!comparison.saved.valid()) return;
  if (comparison.saved.get())
    logsavednotice(check, r.files.log);
  else
    comparison.kept = failcomparison(r, "Could not write comparison data.", check.path);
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
  if (readconfiguration(files.config, r.settings, files.log) > 0) showrulehint(r);
  if (options.range) setreportrange(r.settings, *options.range);
  const OutputChoice outputs = chooseoutputs(options, r.settings, files.programdir);
  // A reader of the JSON Lines that goes away fails the write, and the run
  // ends through its fatal path.
  if (outputs.json != JsonTarget::none) ignorebrokenpipes();
  writelog(files.log, markinfo, "Checking nodelist", files.nodelistpath);
  if (!r.quiet) showmessage("Checking nodelist " + showabletext(files.nodelistpath, std::string::npos));

  const std::size_t threads = options.jobs ? static_cast<std::size_t>(*options.jobs) : defaultjobs();
  // An archive's member is inflated beside the checks; a pipe could keep
  // the thread waiting past the end of the run.
  if (threads > 1 && files.nodelistinarchive) files.nodelist.readahead();
  EntryWork work = startentrywork(r.settings, files.findings, files.records, files.log);
  checkentries(r, work, threads, options.jobs.has_value());
  if (metincorrectvalue(work.rules)) showrulehint(r);
  stopifinterrupted();
  // With more than one thread LastRun.dat is read while the final steps
  // run; with one, where the comparison starts.
  std::future<ChangeData> changedata;
  if (r.settings.checkchanges)
    changedata = std::async(threads > 1 ? std::launch::async : std::launch::deferred, readchangedata, std::cref(r.date),
                            std::cref(files.lastrunpath));
  const HistoryUpdate history = runfinalsteps(r.settings, r.date, files.holddownpath, work, threads);
  // The report is still written; the run then ends as failed.
  showhistoryfailure(files.log, history);
  // A history lost by mistake can be taken back from HoldDown.bak: said
  // where it is seen.
  if (r.settings.keepholddownbackup && !history.recreated.empty() && !r.quiet) showmessage(history.recreated);
  stopifinterrupted();
  std::optional<ChangeCheck> check;
  // What the comparison finds about the list is written here.
  files.findings.line = 0;
  files.findings.check = "checkchanges";
  if (changedata.valid())
    check =
        startchangecheck(r.settings, r.date, r.digest, files.lastrunpath, changedata.get(), files.findings, files.log);
  // The report, the comparison and the other outputs work on the same
  // findings: those no line of [accepted] accepts. Accepted findings never
  // count; without a report every other finding counts as listed.
  std::vector<ReportItem> items;
  ReportAccepted accepted{{}, options.all};
  std::int64_t total = 0;
  const bool json = outputs.json != JsonTarget::none;
  if (outputs.report || check || json) {
    items = readreportitems(files.findings);
    accepted.items = takeaccepted(items, r.settings.accepted);
    total = files.findings.count - static_cast<std::int64_t>(accepted.items.size());
  } else {
    total = files.findings.count - countaccepted(r.settings, files.findings);
  }
  Comparison comparison;
  if (check) startcomparison(r, *check, items, comparison);
  const ReportChanges* const compared = check ? &comparison.changes : nullptr;
  const ReportSubject subject{files.nodelistpath, r.date.idline, files.nodelistreportname};
  std::int64_t listed = total;
  WrittenReport report;
  try {
    stopifinterrupted();
    if (outputs.report) {
      report =
          writereport(r.settings, subject, std::move(items), total, compared, files.resultsdir, std::move(accepted));
      listed = report.listed;
    } else if (json) {
      report.items = arrangeitems(r.settings, std::move(items), std::move(accepted));
    }
  } catch (...) {
    if (check) settlecomparison(r, *check, comparison);
    throw;
  }
  if (check) settlecomparison(r, *check, comparison);
  const bool lastrunkept = comparison.kept;
  if (outputs.report && !r.quiet) showmessage("Report written to " + report.path + ".");
  writeotheroutputs(outputs, r.settings, OutputFindings{subject, r.date, total, compared, files.resultsdir}, report,
                    r.jsonout.get(), r.quiet);
  if (history.state != HistoryState::written || !lastrunkept) return endfatal(r);

  if (!r.quiet) showgoodbye();
  showsummary(total, compared);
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
  // The check's output is its result: no banner above it.
  const bool check = options.error.empty() && options.checkconfig;
  // The JSON Lines alone go to the standard output; every console line
  // goes to stderr from here on.
  File jsonout;
  if (options.error.empty() && !check && options.json == "-") jsonout = takestandardoutput();
  if (!options.quiet && !check) showbanner();
  Run r;
  r.quiet = options.quiet;
  r.jsonout = std::move(jsonout);
  try {
    findprogramdir(r.files, argc > 0 ? argv[0] : nullptr);
    const ProgramDir dir = chooseprogramdir(options.dir, r.files.programdir);
    r.files.programdir = dir.path;
    if (check) return checkconfiguration(dir, options.quiet);
    return run(r, options, dir);
  } catch (const FatalError& failure) {
    return fail(r, failure);
  } catch (const std::bad_alloc&) {
    return fail(r, FatalError{"Error allocating memory.", "", ConsoleForm::message, "", "", false});
  }
}
