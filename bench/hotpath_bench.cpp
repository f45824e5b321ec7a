// The per-entry path on its own: the entry parser and the main run's own
// per-entry steps, on typical nodelist lines, with a Settings that switches
// them all on and knows the registered flags, and the rules of
// bench/rules.txt read by the program's rule reader.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "config/rulereader.h"
#include "config/settings.h"
#include "engine/steps.h"
#include "flagregistry.h"
#include "nodelist/entry.h"
#include "nodelist/parser.h"
#include "output/findings.h"
#include "output/log.h"
#include "run/programfiles.h"

#ifndef ZORVANE_SOURCE_DIR
// Fallback when the build passes no source directory: the rules path is then "./bench/rules.txt",
// so the program has to be started in the source root for the file to be found. The value must be
// a string literal, as it is joined to the rest of the path at compile time.
#define ZORVANE_SOURCE_DIR "."
#endif

namespace {

// Lines as a current nodelist has them: an internet-only node, an analog
// node with internet flags as well, an ISDN node with a T flag and
// old-form user flags.
const char* const typicallines[] = {
    ",12,Kanomi_BBS,Bergburg,Anna_Bekomirusen,-Unpublished-,300,CM,XA,INA:kanomi.example.net,IBN,ITN:60177,PING,U,ENC",
    ",117,The_Dorafe_Board,Holmstadt,Karl_Mizadovi,49-30-1234567,33600,CM,XA,V34,V42b,IBN:24555,INA:dorafe.example.org",
    ",205,Wupe_Online,Tisaton,Lena_Gohumasen,49-221-7654321,9600,TuB,XW,X75,V110L,V120H,V34,UNEC,UENC",
};

// Takes each name as a string of its own, since lowercase works in place and a string_view cannot
// be written through: V32b goes into the list as v32b.
template <typename Array>
void addall(ConfigList& list, const Array& items) {
  for (const auto item : items) {
    std::string text(item);
    lowercase(text);
    list.add(text);
  }
}

// Works in a fixed order: defaults first, so that they cannot undo the switches and lists set
// after them, then the rules, which parserule reads with the filled settings at hand, and last the
// index.
Settings benchsettings(Log& log) {
  Settings s;
  setdefaults(s);
  // Pointers to members let one loop set every switch named here. A check missing from this list
  // keeps what setdefaults gave it, so a new check has to be added here to be measured.
  for (bool Settings::*on : {&Settings::checkascii,
                             &Settings::checknumberfield,
                             &Settings::checkduplicateaka,
                             &Settings::checknodefieldempty,
                             &Settings::checklocationfieldempty,
                             &Settings::checksysopfieldempty,
                             &Settings::checksysopversusnet,
                             &Settings::checkphonefieldempty,
                             &Settings::checkphonesubfields,
                             &Settings::checkphoneascii,
                             &Settings::checkphoneversusnet,
                             &Settings::checkbaudfieldempty,
                             &Settings::checkbaudrates,
                             &Settings::checknormalflags,
                             &Settings::checkmodemflags,
                             &Settings::checkisdnflags,
                             &Settings::checkinternetflags,
                             &Settings::checkotherflags,
                             &Settings::checkuserflags,
                             &Settings::checkmodemuserflags,
                             &Settings::checkisdnuserflags,
                             &Settings::checkinternetuserflags,
                             &Settings::checkotheruserflags,
                             &Settings::stripuserflags,
                             &Settings::checkuseofuserflag,
                             &Settings::checknormalflaglength,
                             &Settings::checkemailaddressinflag,
                             &Settings::checkncflag,
                             &Settings::checkrules,
                             &Settings::checkholddown,
                             &Settings::cutinternetflags,
                             &Settings::splitmailperiodflags,
                             &Settings::reportnoflags}) {
    s.*on = true;
  }
  addall(s.baudrates, registry::baudrates);
  addall(s.modemflags, registry::modemflags);
  addall(s.isdnflags, registry::isdnflags);
  // Three registry arrays end up in the one list of internet flags, and the other flags below are
  // gathered from several in the same way.
  addall(s.internetflags, registry::internetprotocolflags);
  addall(s.internetflags, registry::emailflags);
  addall(s.internetflags, registry::internetotherflags);
  addall(s.otherflags, registry::operatingflags);
  addall(s.otherflags, registry::filerequestflags);
  addall(s.otherflags, registry::otherflags);
  addall(s.otherflags, std::array<std::string_view, 3>{"#??", "!??", "tflag"});
  addall(s.otheruserflags, registry::userflags);

  std::ifstream rules(ZORVANE_SOURCE_DIR "/bench/rules.txt");
  std::string line;
  while (std::getline(rules, line)) {
    const std::string_view text = skipwhite(line);
    // The test looks past leading white space, so an indented comment is skipped too, while
    // parserule still gets the whole line.
    if (text.empty() || text[0] == ';') continue;
    Rule rule;
    // A line that parserule turns down adds no rule; the "rules" counter of BM_EntryPath shows how
    // many were taken.
    if (parserule(line, rule, s, log)) s.rules.push_back(std::move(rule));
  }
  // Has to come after the last addall, so that it sees the complete lists.
  indexflaglists(s);
  return s;
}

// The log, findings and records as the main run has them, in a directory of their own.
struct BenchFiles {
  // Ends in a slash, so that file names can be appended directly.
  std::string dir;
  ProgramFiles files;

  BenchFiles() {
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X's.
    char tmpl[] = "/tmp/zorvane-bench-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) std::perror("mkdtemp");
    dir = std::string(tmpl) + "/";
    openlog(files.log, dir);
  }
  // The log is closed before its file is removed, and the directory goes last, because rmdir only
  // removes an empty one.
  ~BenchFiles() {
    files.log.file.reset();
    std::remove(files.log.path.c_str());
    closefiles(files);
    ::rmdir(dir.c_str());
  }
  // A copy would remove the same directory and log a second time.
  BenchFiles(const BenchFiles&) = delete;
  BenchFiles& operator=(const BenchFiles&) = delete;

  // The findings and records would grow without end over millions of
  // iterations.
  void empty() {
    // The count is set back along with the contents it belongs to; BM_EntryPath only uses
    // differences of it within one iteration, so a reset between iterations does no harm.
    files.findings.records.clear();
    files.findings.texts.clear();
    files.findings.count = 0;
    CrossEntryRecords& r = files.records;
    for (RecordStore* records : {&r.aka, &r.sysop, &r.phone, &r.holddown}) {
      records->parts.clear();
      records->count = 0;
    }
  }
};

// The order of the members matters, as they are initialised in the order declared: the settings
// need the log in work, and steps needs both the settings and the files in work.
struct Fixture {
  BenchFiles work;
  Settings settings;
  NodelistEntry entry;
  EntryWork steps;

  Fixture()
      : settings(benchsettings(work.files.log)),
        steps(startentrywork(settings, work.files.findings, work.files.records, work.files.log)) {
    // A position as in the middle of a real list.
    for (const char* line : {"Zone,2,Europe,Kanoholm,Zone_2_Coordinator,-Unpublished-,300,CM,IBN",
                             "Region,24,Germany,Bergburg,Otto_Nosatemann,-Unpublished-,300,CM,IBN",
                             "Host,240,Net_240,Bergburg,Eva_Pidovusen,49-30-1111111,33600,CM,XA,IBN,U,NEC"}) {
      // The same entry takes the three lines from zone down to host and later the timed lines, so
      // that what parseentry keeps in it from line to line is in place. The order must stay as in
      // a nodelist.
      entry.line = line;
      parseentry(settings, entry, work.files.findings);
    }
  }
};

// Iterations between two calls of BenchFiles::empty. Pausing the timer has a cost of its own, so
// it is done rarely.
constexpr int refillevery = 4096;

// Times the parser alone. The line is assigned anew in each iteration, as in BM_EntryPath, so both
// times include that copy and their difference is the cost of the steps.
void BM_ParseEntry(benchmark::State& bench) {
  Fixture fx;
  const std::string line = typicallines[bench.range(0)];
  for (auto _ : bench) {
    fx.entry.line = line;
    parseentry(fx.settings, fx.entry, fx.work.files.findings);
    benchmark::DoNotOptimize(fx.entry.length);
  }
  bench.SetItemsProcessed(bench.iterations());
}

void BM_EntryPath(benchmark::State& bench) {
  Fixture fx;
  const std::string line = typicallines[bench.range(0)];
  int sincerefill = 0;
  std::int64_t found = 0;
  for (auto _ : bench) {
    // Taken before the parser runs, as parseentry is handed the findings too and may add to them.
    const std::int64_t before = fx.work.files.findings.count;
    fx.entry.line = line;
    parseentry(fx.settings, fx.entry, fx.work.files.findings);
    runentrysteps(fx.entry, fx.settings, fx.steps);
    // Overwritten each time, so the counter at the end gives the findings of the last iteration,
    // not a sum.
    found = fx.work.files.findings.count - before;
    benchmark::DoNotOptimize(found);
    // True at iterations 4096, 8192 and so on; found has been taken by then, and the emptying
    // stays out of the measured time.
    if (++sincerefill == refillevery) {
      bench.PauseTiming();
      fx.work.empty();
      sincerefill = 0;
      bench.ResumeTiming();
    }
  }
  bench.SetItemsProcessed(bench.iterations());
  bench.counters["rules"] = static_cast<double>(fx.settings.rules.size());
  bench.counters["findings"] = static_cast<double>(found);
}

}  // namespace

// DenseRange includes both ends, so 0, 1 and 2 each pick one of the three typicallines. A line
// added there needs a higher end here, and an end past the last line would read outside the array.
BENCHMARK(BM_ParseEntry)->DenseRange(0, 2);
BENCHMARK(BM_EntryPath)->DenseRange(0, 2);

BENCHMARK_MAIN();
