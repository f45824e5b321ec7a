#include "engine/engine.h"

#include <tbb/global_control.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "checks/listintegrity.h"
#include "common/text.h"
#include "engine/entryblocks.h"
#include "engine/entrypieces.h"
#include "nodelist/entry.h"
#include "nodelist/parser.h"
#include "output/console.h"
#include "output/fatal.h"
#include "platform/environment.h"
#include "platform/signals.h"

namespace {

// Threads only where they pay: a list of fewer entries is checked faster
// by one thread than by the pipeline, which starts no thread at all then
// (measured with bench/threshold on 15 cores: --jobs 1 against --jobs 15,
// medians of 11 alternated runs, 1,000 entries 1.02, 2,000 entries 0.95,
// 5,000 entries 0.78 of the one thread's time). A file of threadedbytes
// holds about as many (entry lines are shorter than 100 bytes as a rule),
// so its blocks start at its first part line; of a list read from a pipe,
// or from an archive that does not record the member's size, the threads
// take over once that many entries have been read. A smaller file is
// checked by one thread, the final steps included.
constexpr std::int64_t threadedentries = 2000;
constexpr std::int64_t threadedbytes = threadedentries * 100;

// The pipeline's threads: with an archive's member inflated on a thread of
// its own, one fewer, so that the inflating keeps its core (TBB's idle
// workers spin; measured on the zipped list of 1,000,000 entries, see the
// benchmark table in doc/performance.md).
std::size_t pipelinejobs(EngineJobs jobs, bool inflating) {
  return inflating ? std::max<std::size_t>(jobs.threads - 1, 1) : jobs.threads;
}

// The room for one thread's findings and record stores reserved once from
// the list's size, as the pipeline's join reserves the findings'
// (engine/entrypieces.cpp): grown by doubling they were copied time and
// again, each copy taking fresh pages (1,000,000 entries, --jobs 1:
// 59,500 page faults a run, 49,100 with the room reserved). Room that is
// not filled costs no memory: it is mapped on its own and only the pages
// written count. An entry line takes about 100 bytes of the list and gives
// seldom more than one finding; the records of a store with texts (phones,
// sysops) take some 25 bytes, an AKA's a few.
void reserveforonethread(const Settings& settings, EntryWork& work, std::int64_t listbytes) {
  constexpr std::size_t bytesperentry = 100;
  constexpr std::size_t textperfinding = 50;
  const std::size_t entries = static_cast<std::size_t>(listbytes) / bytesperentry;
  work.findings.records.reserve(entries);
  work.findings.texts.reserve(entries * textperfinding);
  const auto reserve = [entries](bool on, RecordStore& store, std::size_t perentry) {
    if (on && store.parts.empty()) store.parts.emplace_back().reserve(entries * perentry);
  };
  reserve(settings.checkduplicateaka, work.records.aka, 8);
  reserve(settings.checkphoneversusnet, work.records.phone, 25);
  reserve(settings.checksysopversusnet, work.records.sysop, 25);
}

// The first line of the nodelist names it and its date, if it is an
// identification line.
void readidentification(const EngineInput& input, Log& log, std::string line, NodelistDate& date) {
  if (line.size() > idlinemax) line.resize(idlinemax);
  if (!isidline(line)) return;
  if (!input.quiet) showmessage(showabletext(line, idlinemax));
  writelog(log, markinfo, line, "");
  date.idline = line;
  readidline(date);
}

// How the reading ended when the pieces of a file were read by the
// threads rather than by the reader.
struct ReadEnd {
  bool inpieces = false;
  bool toolong = false;
  TextEnd end;
  bool streamed = false;  // the end of the text is the reader's to tell
};

// From the part line just read on, every line in blocks on the jobs'
// threads: found by the threads in the pieces, from the line's start on,
// each piece read by its thread from a regular file or copied from a
// stream (an archive's member, a pipe) in turn; a file that shrank has its
// lines read here, the line already read first.
BlocksChecked checkinthreads(const EngineInput& input, const EngineOutputs& outputs, std::size_t threads,
                             EntryWork& work, const NodelistEntry& entry, std::int64_t number, std::int64_t linestart,
                             ReadEnd& readend) {
  TextReader& nodelist = input.nodelist;
  const FileAt file = nodelist.fileat();
  const bool streamed = !file;
  if (streamed || (linestart >= 0 && static_cast<std::size_t>(linestart) < file.size())) {
    ListText text{&file, {}, nullptr, static_cast<std::size_t>(linestart), nodelist.linelimit()};
    if (streamed) {
      nodelist.unreadline();
      text = ListText{nullptr, {}, &nodelist, 0, nodelist.linelimit()};
    }
    const PiecesChecked pieces =
        checkinpieces(input.settings, work, outputs.digest, entry, number - 1, text, outputs.noteline, {threads});
    readend = {true, pieces.toolong, {pieces.ctrlz, pieces.afterctrlz}, streamed};
    return {pieces.rangeheld, pieces.lastnumber};
  }
  if (outputs.noteline) outputs.noteline(entry.line, number);
  bool first = true;
  std::int64_t at = number;
  const LineSource next = [&](SourceLine& read) {
    if (first) {
      first = false;
      read = {entry.line, nodelist.lastlineend()};
      return true;
    }
    std::string_view view;
    if (!nodelist.readline(view)) return false;
    ++at;
    if (outputs.noteline && !view.empty() && view[0] != ';') outputs.noteline(view, at);
    read = {view, nodelist.lastlineend()};
    return true;
  };
  return checkinblocks(input.settings, work, outputs.digest, entry, number - 1, next, BlockRun{threads});
}

// Every line through the checks of the list and every entry through the
// per-entry steps, on this thread or, from the first part line on, in
// blocks on the jobs' threads.
ReadEnd checklines(const EngineInput& input, const EngineOutputs& outputs, EngineJobs jobs, bool inflating,
                   EntryWork& work, EngineResult& result) {
  const Settings& settings = input.settings;
  TextReader& nodelist = input.nodelist;
  NodelistEntry entry;
  std::string& line = entry.line;
  std::int64_t number = 0;
  std::int64_t entries = 0;
  // With more than one thread the entries go to blocks from the first
  // line on that starts a part of the list, in a long list once enough
  // have been read.
  const std::optional<std::int64_t> size = nodelist.knownsize();
  const std::int64_t threadedfrom = jobs.asked || (size && *size >= threadedbytes) ? 0 : threadedentries;
  // A smaller file than that never takes them.
  const bool mayuse = jobs.threads > 1 && (jobs.asked || !size || *size >= threadedbytes);
  result.large = jobs.asked || (size && *size >= threadedbytes);
  std::string keyword;
  ReadEnd readend;
  for (std::int64_t linestart = nodelist.tell(); nodelist.readline(line); linestart = nodelist.tell()) {
    if (++number == 1) readidentification(input, outputs.log, line, result.date);
    stopifinterrupted();
    const bool isentry = !line.empty() && line[0] != ';';
    if (isentry) ++entries;
    // From here on every line goes to the blocks, which see to the checks
    // of the list as a whole and the noting too.
    if (mayuse && isentry && entries > threadedfrom && startspart(settings, line, keyword)) {
      result.threaded = true;
      const std::size_t threads = pipelinejobs(jobs, inflating);
      const BlocksChecked blocks = checkinthreads(input, outputs, threads, work, entry, number, linestart, readend);
      result.rangeheld = result.rangeheld || blocks.rangeheld;
      number = blocks.lastnumber;
      result.large = true;
      break;
    }
    if (outputs.noteline && isentry) outputs.noteline(line, number);
    checklistline(work.list, settings, line, nodelist.lastlineend());
    if (!isentry) continue;
    if (outputs.digest != nullptr) addentryline(*outputs.digest, line);
    // Every finding about this entry names its line, also one written later.
    entry.linenumber = outputs.findings.line = number;
    try {
      parseentry(settings, entry, outputs.findings);
    } catch (FatalError& failure) {
      if (failure.entryfault) nameentryline(failure, nodelist.lastline(), number);
      throw;
    }
    if (!result.rangeheld) result.rangeheld = positioninrange(entry.position, settings);
    runentrysteps(entry, settings, work);
  }
  result.entries = entries;
  result.large = result.large || (!size && entries > threadedentries);
  if (readend.inpieces ? readend.toolong : nodelist.linetoolong())
    fatal("Nodelist line " + std::to_string(number + 1) + " is longer than 16 MiB.", input.path);
  return readend;
}

}  // namespace

std::size_t defaultjobs() {
  constexpr std::size_t maxdefaultjobs = 16;
  const unsigned cores = usableprocessors();
  return std::clamp<std::size_t>(cores, 1, maxdefaultjobs);
}

EngineResult checknodelist(const EngineInput& input, const EngineOutputs& outputs, EngineJobs jobs,
                           const std::function<void(const EngineResult&)>& afterlines) {
  const Settings& settings = input.settings;
  TextReader& nodelist = input.nodelist;
  // A small file is checked without the library's threads: nothing of
  // it is set up.
  const std::optional<std::int64_t> size = nodelist.knownsize();
  const bool mayuse = jobs.threads > 1 && (jobs.asked || !size || *size >= threadedbytes);
  // Every parallel piece of the run, the blocks and the final steps' sorts,
  // on at most the jobs' threads.
  std::optional<tbb::global_control> limit;
  if (mayuse) limit.emplace(tbb::global_control::max_allowed_parallelism, jobs.threads);
  // An archive's member is inflated beside the checks, unless it is small;
  // a pipe could keep the thread waiting past the end of the run.
  const bool inflating = mayuse && input.inarchive;
  if (inflating) nodelist.readahead();
  EntryWork work = startentrywork(settings, outputs.findings, outputs.records, outputs.log);
  if (!mayuse && size && *size >= threadedbytes) reserveforonethread(settings, work, *size);
  EngineResult result;
  const ReadEnd readend = checklines(input, outputs, jobs, inflating, work, result);
  // A list cut short by damage is no list to report on.
  const std::string damage = input.inarchive ? nodelist.readtoend() : nodelist.failure();
  if (!damage.empty())
    fatalwithdetail("Could not read nodelist", input.path, ConsoleForm::messagewithtext, damage,
                    input.path + ": " + damage);
  finishentrysteps(settings, work);
  // From a pipe or standard input, what follows a Ctrl-Z is read to be
  // counted: only when asked for (a member has been read to its end above).
  const TextEnd end = readend.inpieces && !readend.streamed
                          ? TextEnd{readend.end.ctrlz, settings.checklineends ? readend.end.afterctrlz : 0}
                          : TextEnd{nodelist.endedatctrlz(), settings.checklineends ? nodelist.bytesafterctrlz() : 0};
  // The day number is checked against the name of the list itself: an
  // archive's member, not the archive.
  finishlistintegrity(work.list, settings, result.date, input.reportname, end, work.findings, work.log, input.today);
  result.metincorrect = metincorrectvalue(work.rules);
  // The final steps on threads when the lines were: a list too small for
  // them is small for the steps too.
  result.threaded = result.threaded || (jobs.threads > 1 && jobs.asked);
  afterlines(result);
  result.history = runfinalsteps(settings, result.date, input.holddownpath, work, result.threaded ? jobs.threads : 1);
  return result;
}
