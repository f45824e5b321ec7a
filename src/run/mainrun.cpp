#include "run/mainrun.h"

#include <tbb/global_control.h>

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
#include "engine/engine.h"
#include "engine/entryblocks.h"
#include "engine/steps.h"
#include "nodelist/entry.h"
#include "nodelist/listdigest.h"
#include "nodelist/nodelistdate.h"
#include "output/console.h"
#include "output/fatal.h"
#include "output/log.h"
#include "platform/atomicreplace.h"
#include "platform/mappedmemory.h"
#include "platform/signals.h"
#include "platform/standardoutput.h"
#include "report/changes.h"
#include "report/netdirectory.h"
#include "report/parallel.h"
#include "report/report.h"
#include "run/configcheck.h"
#include "run/console.h"
#include "run/difflist.h"
#include "run/entrylines.h"
#include "run/lasting.h"
#include "run/listchecks.h"
#include "run/options.h"
#include "run/outputs.h"
#include "run/programdir.h"
#include "run/programfiles.h"
#include "run/segment.h"
#include "run/seriesdates.h"

namespace {

struct Run {
  Settings settings;
  NodelistDate date;
  ListDigest digest;  // of the entry lines, with checkchanges
  ProgramFiles files;
  File jsonout;                // --json -: the standard output the program started with
  bool quiet = false;          // --quiet: fatal messages, warnings of mistakes and the summary alone
  bool rulehintshown = false;  // the hint at --check-config, once per run
  bool large = false;          // a list that threads pay for: what waits for the disk goes beside
  bool threaded = false;       // the engine took threads: so does the work after it
  std::int64_t entries = 0;    // entry lines read, at least up to the first
  // The Zone, Region and Host lines, noted for the per-net outputs.
  std::optional<NetDirectory> nets;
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
// console shows them through showabletext. With quiet (a cron job's mail)
// the message and its reason alone, never the usage or the help.
int fail(Run& r, const FatalError& failure) {
  switch (failure.form) {
    case ConsoleForm::message: showerror(failure.message); break;
    case ConsoleForm::messagewithtext:
    case ConsoleForm::messagewithtextandusage:
      showerror(failure.message + " (" + showabletext(failure.text, std::string::npos) + ")");
      break;
    case ConsoleForm::usage:
    case ConsoleForm::help:
      if (r.quiet) showerror(failure.message);
      break;
  }
  if (!failure.detail.empty()) showerror(showabletext(failure.detail, std::string::npos));
  if (!r.quiet && (failure.form == ConsoleForm::usage || failure.form == ConsoleForm::messagewithtextandusage))
    showusage(Stream::err);
  if (!r.quiet && failure.form == ConsoleForm::help) showhelp(Stream::err);
  writelog(r.files.log, markfatal, failure.message, failure.logtext.empty() ? failure.text : failure.logtext);
  return endfatal(r);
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

// A LastRun.dat that could not be read or written, shown and logged; the
// report is still written, then the run ends as failed.
bool failcomparison(Run& r, const std::string& failure, const std::string& path) {
  showerror(failure);
  writelog(r.files.log, markfatal, failure, path);
  return false;
}

// The items the report, the comparison and the other outputs work on.
struct RunItems {
  std::vector<ReportItem> items;
  ReportAccepted accepted;
  std::int64_t total = 0;
  // The entries as they stand, for the JSON Lines; kept until they are written.
  EntryLines entrylines;
};

// With checkchanges: the comparison with the previous list, and the new
// LastRun.dat written (when the run may update it); it is synced beside
// the report (settlecomparison), which is all that waits for the disk, and
// put in place with the other lasting files as the run's last step.
struct Comparison {
  ReportChanges changes;
  bool kept = true;  // false: LastRun.dat could not be read or written
};

// True when the new file is to be written beside the report (savebeside),
// from the items as the report arranges them: with threads, when the
// report keeps the comparison's order. Otherwise it is written here.
bool startcomparison(Run& r, ChangeCheck& check, RunItems& runitems, bool update, bool reported, Comparison& comparison,
                     PendingLasting& pending) {
  std::vector<ReportItem>& items = runitems.items;
  // The stored list's findings, half of the new file, written beside the pairing.
  const bool ahead = update && r.threaded;
  comparison.changes = comparechanges(check, items, r.threaded, [&] {
    if (ahead) pending.lastrunahead = writestoredahead(check, r.threaded);
  });
  // A finding of the previous list accepted since is not fixed: the
  // comparison knows nothing of accepted findings.
  acceptfixed(check, comparison.changes, r.settings.accepted);
  if (check.unreadable) {
    { const LastRunAhead dropped = std::move(pending.lastrunahead); }
    comparison.kept = failcomparison(r, "Could not read comparison data.", check.path.path);
    return false;
  }
  if (!update) return false;
  if (reported && r.threaded && reportkeepsorder(r.settings, items, runitems.accepted, true)) return true;
  pending.lastrun = startsavechanges(check, items, r.threaded, &pending.lastrunahead);
  startsyncinglastrun(pending, r.large);
  return false;
}

// The new LastRun.dat written from the report's arranged items while the
// report is written, and synced beside what follows.
void savebeside(const Run& r, const ChangeCheck& check, const ArrangedItems& arranged, PendingLasting& pending) {
  pending.lastrun = startsavechanges(check, arranged, r.threaded, &pending.lastrunahead);
  startsyncinglastrun(pending, r.large);
}

// Where the file's outcome was told when nothing went beside it: before
// anything the report shows or logs.
void settlecomparison(Run& r, const ChangeCheck& check, Comparison& comparison, PendingLasting& pending) {
  if (!pending.lastrunsynced.valid()) return;
  if (finishsyncinglastrun(pending)) {
    logsavednotice(check, r.files.log);
    return;
  }
  dropsavechanges(pending.lastrun);
  comparison.kept = failcomparison(r, "Could not write comparison data.", check.path.path);
}

// A console line that --quiet does not hide, and its "*" log line.
void tell(Run& r, const std::string& text, bool evenquiet = false) {
  if (!r.quiet || evenquiet) showmessage(text);
  writelog(r.files.log, markinfo, text, "");
}

// The list's date against the stored lists of its series, before the
// report: the findings written with the comparison's. True when the list
// was checked before (the date and entries of the latest of its series).
bool checkseries(Run& r, const ChangeCheck& check) {
  checkdategap(r.settings, check, r.files.findings);
  const std::string before = checkedbeforetext(r.files.nodelistpath, check);
  if (!before.empty()) tell(r, before, true);
  return !before.empty();
}

// The latest list of this series that LastRun.dat holds.
std::optional<ListSummary> latestlist(const std::optional<ChangeCheck>& check) {
  if (!check || check->stored.idtext != check->idtext || check->stored.lists.empty()) return std::nullopt;
  return check->stored.lists.back().summary;
}

// As the run's last step: the prepared lasting files put in place. A
// signal from here on no longer ends the run; it is noted in the log.
void placelastingfiles(Run& r, PendingLasting& pending, HistoryUpdate& history, Comparison& comparison,
                       const AtPath& lastrunpath) {
  const PlacedLasting placed = placelasting(pending);
  if (!placed.holddown) {
    history.state = HistoryState::unwritable;
    showhistoryfailure(r.files.log, history);
  }
  if (!placed.lastrun) comparison.kept = failcomparison(r, "Could not write comparison data.", lastrunpath.path);
}

// What a run settles before it checks the list, for the steps after it.
struct RunPlan {
  LastingAccess access;
  OutputChoice outputs;
  std::string listname;  // the list named as given, before a segment names it
  std::optional<SegmentRun> segment;
};

// From the log's first line to the line that says which list is checked.
RunPlan planrun(Run& r, const Options& options, const ProgramDir& dir) {
  ProgramFiles& files = r.files;
  RunPlan plan;
  writelogbreak(files.log);
  writelog(files.log, markinfo, "Zorvane", "started.");
  // Two runs in one directory would overwrite each other's lasting files.
  lockprogramdir(files);
  if (!options.error.empty()) fatalwithdetail("Incorrect use of program.", "", ConsoleForm::help, options.error);
  files.nodelistarguments = checkarguments(options.nodelists);
  files.diffpath = options.diff.value_or("");
  provideconfiguration(dir, files.dir, files.log, r.quiet);
  openfiles(files);
  // Read with the notes of --check-config, whose reading is the same: a
  // mistake that leaves a check off silently is told on every run.
  ConfigCheck configcheck;
  if (readconfiguration(files.config, r.settings, files.log, &configcheck) > 0) showrulehint(r);
  checkrulewords(r.settings, configcheck);
  if (!configcheck.problems.empty()) showconfigproblems(files.log, configcheck.problems.size());
  if (options.range) setreportrange(r.settings, *options.range);
  // A segment is no list of the series: its run neither reads nor writes
  // the history.
  plan.access = LastingAccess{!options.segment, !options.segment && !options.noupdate};
  applyaccess(r.settings, plan.access);
  plan.outputs = chooseoutputs(options, r.settings, files.dir);
  const OutputChoice& outputs = plan.outputs;
  if (outputs.nets || outputs.html) r.nets.emplace();
  // A reader of the JSON Lines that goes away fails the write, and the run
  // ends through its fatal path.
  if (outputs.json != JsonTarget::none) ignorebrokenpipes();
  // The JSON Lines and the page show the entries as they stand: standard
  // input, which cannot be read again, is kept aside for them.
  if (outputs.json != JsonTarget::none || outputs.html)
    files.nodelistspool.keep();
  else
    files.nodelistspool.drop();
  plan.listname = files.nodelistpath;
  const std::string& listname = plan.listname;
  const std::string checking = files.nodelistorigin.empty() ? listname : listname + " " + files.nodelistorigin;
  // A segment is checked inside the list it joins, and named by itself.
  std::optional<SegmentRun>& segment = plan.segment;
  if (options.segment) {
    checkassegment(r.settings);
    segment =
        mergesegment(*options.segment, options.zone, r.settings, files.nodelist, checking, files.nodelistinarchive);
    files.nodelistinarchive = false;
    files.nodelistpath = segment->name;
    files.nodelistreportname = segment->reportname;
    files.checkedtext = segment->text;
  }
  const std::string checked = segment ? "Checking segment" : "Checking nodelist";
  writelog(files.log, markinfo, checked, segment ? segment->shown : checking);
  // Also with --quiet: a mail from cron says which list it is about.
  showmessage(checked + " " + showabletext(segment ? segment->shown : checking, std::string::npos));

  return plan;
}

// The comparison started and whether the lasting files are updated, said
// when they are not.
bool decideupdate(Run& r, const RunPlan& plan, HistoryUpdate& history, PendingLasting& pending,
                  std::future<ChangeData>& changedata, std::optional<ChangeCheck>& check, bool& checkedbefore) {
  ProgramFiles& files = r.files;
  // What the comparison finds about the list is written here.
  files.findings.line = 0;
  files.findings.check = "checkchanges";
  if (changedata.valid())
    check =
        startchangecheck(r.settings, r.date, r.digest, files.lastrunpath, changedata.get(), files.findings, files.log);
  checkedbefore = check && checkseries(r, *check);
  // A list that cannot carry the history on leaves it as it is.
  const bool histories = r.settings.checkholddown || r.settings.checkchanges;
  const std::string kept =
      histories ? historykeptreason(files.nodelistpath, r.date, r.entries, {history.stored, latestlist(check)}) : "";
  const bool update = plan.access.write && kept.empty();
  if (!update) drophistory(pending.holddown);
  if (!kept.empty()) {
    tell(r, kept);
  } else if (update && !history.recreated.empty()) {
    writelog(files.log, markinfo, history.recreated, "");
    // A history lost by mistake can be taken back from HoldDown.bak: said
    // where it is seen.
    if (r.settings.keepholddownbackup && !r.quiet) showmessage(history.recreated);
  }
  return update;
}

// The report, the comparison and the other outputs work on the same
// findings: those no line of [accepted] accepts. Accepted findings never
// count; without a report every other finding counts as listed.
void readrunitems(Run& r, const Options& options, const RunPlan& plan, bool compare, RunItems& out,
                  Disposal& disposal) {
  ProgramFiles& files = r.files;
  const std::optional<SegmentRun>& segment = plan.segment;
  std::vector<ReportItem>& items = out.items;
  const bool json = plan.outputs.json != JsonTarget::none;
  // The page shows the entries too, and the items as the JSON Lines have them.
  const bool html = plan.outputs.html;
  const bool gnu = options.format == "gnu";
  if (plan.outputs.report || compare || json || html || gnu || segment) {
    items = readreportitems(files.findings, r.threaded);
    // The items are what the rest of the run reads: the records go before
    // the comparison's keys and the report take their room, freed beside
    // the comparison (3 ms on this thread at 1,000,000 entries).
    disposal.giveaside(std::move(files.findings.records));
    // A segment's items are renumbered to its own lines: their entries are
    // taken from the merged list first.
    if (segment && (json || html)) {
      out.entrylines = readentrylines(files, items);
      giveentries(items, out.entrylines);
    }
    if (segment) keepsegmentitems(items, segment->scope);
    // The nets of a segment's outputs are its own.
    if (segment && r.nets)
      keepheadsbetween(*r.nets, segment->scope.first, segment->scope.first + segment->scope.lines - 1);
    out.accepted.items = takeaccepted(items, r.settings.accepted);
    out.total = segment ? static_cast<std::int64_t>(items.size())
                        : files.findings.count - static_cast<std::int64_t>(out.accepted.items.size());
  } else {
    out.total = files.findings.count - countaccepted(r.settings, files.findings);
  }
}

// New findings the report lists (without a report: in the whole list); a
// list checked before brings none, whatever its report marks.
std::int64_t countlistednew(const ReportChanges* compared, bool checkedbefore, bool listing,
                            const WrittenReport& report) {
  std::int64_t listednew = compared && !checkedbefore ? compared->added : 0;
  if (listednew > 0 && listing) {
    listednew = 0;
    for (const std::vector<ReportItem>* part : {&report.items.list, &report.items.entries})
      listednew += std::count_if(part->begin(), part->end(), [](const ReportItem& item) { return item.isnew; });
  }
  return listednew;
}

// Nothing after the other outputs reads the items, the stored lists or
// the findings' records and texts: given to disposal, they are freed while
// the lasting files are put in place.
void disposeofitems(Disposal& disposal, ArrangedItems& items, std::optional<ChangeCheck>& check, Findings& findings) {
  disposal.give(std::move(items.list));
  disposal.give(std::move(items.entries));
  if (check) {
    for (StoredList& list : check->stored.lists) {
      disposal.give(std::move(list.findings));
      disposal.give(std::move(list.texts));
    }
  }
  disposal.give(std::move(findings.records));  // when no items were read
  disposal.give(std::move(findings.texts));
}

// After the final steps: the comparison, the report and the other
// outputs, the lasting files put in place, and the end of the run.
int finishrun(Run& r, const Options& options, RunPlan& plan, HistoryUpdate& history, PendingLasting& pending,
              std::future<ChangeData>& changedata) {
  ProgramFiles& files = r.files;
  const OutputChoice& outputs = plan.outputs;
  const std::optional<SegmentRun>& segment = plan.segment;
  std::optional<ChangeCheck> check;
  bool checkedbefore = false;
  const bool update = decideupdate(r, plan, history, pending, changedata, check, checkedbefore);
  const bool json = outputs.json != JsonTarget::none;
  const bool html = outputs.html;
  const bool gnu = options.format == "gnu";
  // What is no longer needed, freed on the jobs' threads beside the rest.
  Disposal disposal(r.threaded);
  RunItems runitems;
  runitems.accepted.listed = options.all;
  readrunitems(r, options, plan, check.has_value(), runitems, disposal);
  std::vector<ReportItem>& items = runitems.items;
  ReportAccepted& accepted = runitems.accepted;
  const std::int64_t total = runitems.total;
  EntryLines& entrylines = runitems.entrylines;
  const auto acceptedcount = static_cast<std::int64_t>(accepted.items.size());
  Comparison comparison;
  const bool beside = check && startcomparison(r, *check, runitems, update, outputs.report, comparison, pending);
  const ReportChanges* const compared = check ? &comparison.changes : nullptr;
  const ReportSubject subject{files.nodelistpath, r.date.idline, files.nodelistreportname};
  std::int64_t listed = total;
  WrittenReport report;
  try {
    stopifinterrupted();
    if (outputs.report) {
      report = writereport(r.settings, subject, std::move(items), total, compared, heldpath(files.results),
                           std::move(accepted), r.threaded,
                           beside ? [&](const ArrangedItems& arranged) { savebeside(r, *check, arranged, pending); }
                                  : std::function<void(const ArrangedItems&)>());
      listed = report.listed;
    } else if (json || html || gnu) {
      report.items = arrangeitems(r.settings, std::move(items), std::move(accepted), r.threaded);
    }
  } catch (...) {
    if (check) settlecomparison(r, *check, comparison, pending);
    throw;
  }
  if (check) settlecomparison(r, *check, comparison, pending);
  // Read again for the lines the JSON Lines show, and kept until they are
  // written.
  if ((json || html) && !segment) {
    entrylines = readentrylines(files, report.items.entries);
    giveentries(report.items.entries, entrylines);
  }
  if (outputs.report && !r.quiet) showmessage("Report written to " + report.path + ".");
  const std::int64_t listednew = countlistednew(compared, checkedbefore, outputs.report || json || html, report);
  writeotheroutputs(outputs, r.settings,
                    OutputFindings{subject, r.date, total, compared, check ? &*check : nullptr,
                                   r.nets ? &*r.nets : nullptr, acceptedcount, heldpath(files.results)},
                    report, r.jsonout.get(), r.quiet);
  // In place of the lines that --quiet hides: one line per finding listed.
  if (gnu) showgnulines(files.nodelisteditorname, report.items);
  // The last point where a signal ends the run: the lasting files are
  // still the old ones.
  stopifinterrupted();
  disposeofitems(disposal, report.items, check, files.findings);
  if (options.noupdate) tell(r, "History not updated (--no-update).");
  placelastingfiles(r, pending, history, comparison, files.lastrunpath);
  // The report's name synced after the lasting files' renames: on most file
  // systems their commit has taken it by then, and on the others a report
  // the run said it wrote is still there after a crash of the machine.
  if (outputs.report) syncdirectoryof(report.file);
  if (interrupted()) writelog(files.log, markinfo, "Signal received at the run's last step: the run was finished.", "");
  const bool listwritten =
      !options.writelist || writemadelist(*options.writelist, plan.listname, *files.madelist, files.log, r.quiet);
  if (history.state != HistoryState::written || !comparison.kept || !listwritten) return endfatal(r);

  if (!r.quiet) showgoodbye();
  showsummary(total, compared);
  endlog(r);
  closefiles(files);
  const bool failed = (options.failonfindings && listed > 0) || (options.failonnew && listednew > 0);
  return failed ? 1 : 0;
}

int run(Run& r, const Options& options, const ProgramDir& dir) {
  ProgramFiles& files = r.files;
  makeprogramdir(dir);
  // A directory that cannot be opened fails the log's open, as before.
  openprogramdir(files);
  if (!openlog(files.log, files.dir)) {
    // A directory the user did not name: say how to name another.
    if (dir.source == DirSource::executable || dir.source == DirSource::home) showerror(programdirhint);
    return 8;
  }
  RunPlan plan = planrun(r, options, dir);
  const std::optional<SegmentRun>& segment = plan.segment;

  const std::size_t threads = options.jobs ? static_cast<std::size_t>(*options.jobs) : defaultjobs();
  // With more than one thread LastRun.dat is read while the final steps
  // run; with one, where the comparison starts.
  std::future<ChangeData> changedata;
  // The work after the lines on the jobs' threads too, no more of them
  // than the engine took; a list that took none starts none and sets up
  // nothing of the library (its allocator alone is loaded and set up by a
  // limit, about 0.3 ms of a run on a small list).
  std::optional<tbb::global_control> limit;
  const auto afterlines = [&](const EngineResult& lines) {
    r.date = lines.date;
    r.large = lines.large;
    r.threaded = lines.threaded;
    if (lines.threaded && threads > 1) limit.emplace(tbb::global_control::max_allowed_parallelism, threads);
    if (lines.metincorrect) showrulehint(r);
    // A range that holds no entry lists nothing: said also when quiet, so
    // that a mistyped range is not taken for a clean part of the list.
    if (r.settings.resultzone != -1 && !lines.rangeheld) showemptyrange(files.log, r.settings);
    stopifinterrupted();
    // Read beside the final steps, its cache is given back there rather
    // than by the rename at the run's end.
    if (r.settings.checkchanges)
      changedata = std::async(lines.threaded ? std::launch::async : std::launch::deferred, readchangedata,
                              std::cref(r.date), std::cref(files.lastrunpath), lines.threaded);
  };
  const EngineInput input{r.settings,
                          files.nodelist,
                          files.nodelistinarchive,
                          files.nodelistpath,
                          files.nodelistreportname,
                          files.holddownpath,
                          todaydaycount(),
                          r.quiet};
  EngineOutputs engineoutputs{files.findings, files.records, files.log, r.settings.checkchanges ? &r.digest : nullptr,
                              nullptr};
  if (r.nets)
    engineoutputs.noteline = [&](std::string_view line, std::int64_t number) {
      notenetline(*r.nets, r.settings, line, number);
    };
  // The new lasting files wait here until the run's last step; whatever
  // ends the run before it removes them.
  PendingLasting pending;
  EngineResult result;
  try {
    result = checknodelist(input, engineoutputs, {threads, options.jobs.has_value()}, afterlines);
  } catch (FatalError& failure) {
    if (segment) namesegmentline(failure, segment->scope);
    throw;
  }
  r.entries = result.entries;
  HistoryUpdate& history = result.history;
  pending.holddown = std::move(history.prepared);
  // The report is still written; the run then ends as failed.
  showhistoryfailure(files.log, history);
  stopifinterrupted();
  return finishrun(r, options, plan, history, pending, changedata);
}

}  // namespace

int mainrun(int argc, char** argv) {
  catchsignals();
  mapbuffersapart();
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
  // The listing is its output too; it reads the configuration and no list.
  const bool listing = options.error.empty() && options.listchecks && !check;
  // The JSON Lines alone go to the standard output; every console line
  // goes to stderr from here on.
  File jsonout;
  if (options.error.empty() && !check && !listing && options.json == "-") jsonout = takestandardoutput();
  // --format gnu: a console an editor reads, the findings' lines in place
  // of the banner and of what --quiet hides.
  const bool gnu = options.format == "gnu";
  if (!options.quiet && !check && !listing && !gnu) showbanner();
  Run r;
  r.quiet = options.quiet || gnu;
  r.jsonout = std::move(jsonout);
  try {
    findprogramdir(r.files, argc > 0 ? argv[0] : nullptr);
    const ProgramDir dir = chooseprogramdir(options.dir, r.files.programdir);
    r.files.programdir = dir.path;
    if (check) return checkconfiguration(dir, options.quiet);
    if (listing) return listchecks(dir);
    return run(r, options, dir);
  } catch (const FatalError& failure) {
    return fail(r, failure);
  } catch (const std::bad_alloc&) {
    return fail(r, FatalError{"Error allocating memory.", "", ConsoleForm::message, "", "", false});
  }
}
