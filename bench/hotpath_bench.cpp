// The per-entry path on its own: the entry parser and every per-entry check
// in the main run's order, on typical nodelist lines, with a Settings that
// switches them all on and knows the registered flags, and the rules of
// bench/rules.txt read by the program's rule reader.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "checks/duplicateaka.h"
#include "checks/fieldchecks.h"
#include "checks/flagchecks.h"
#include "checks/holddown.h"
#include "checks/sharedlisting.h"
#include "common/text.h"
#include "config/rulereader.h"
#include "config/settings.h"
#include "flagregistry.h"
#include "nodelist/entry.h"
#include "nodelist/parser.h"
#include "rules/evaluation.h"
#include "run/runstate.h"
#include "testsupport/workfiles.h"

#ifndef ZORVANE_SOURCE_DIR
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

template <typename Array>
void addall(ConfigList& list, const Array& items) {
  for (const auto item : items) {
    std::string text(item);
    lowercase(text);
    list.add(text);
  }
}

Settings benchsettings(ProgramFiles& files) {
  Settings s = defaultsettings();
  for (std::int32_t Settings::*on : {&Settings::checkascii,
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
    s.*on = 1;
  }
  addall(s.baudrates, registry::baudrates);
  addall(s.modemflags, registry::modemflags);
  addall(s.isdnflags, registry::isdnflags);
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
    if (text.empty() || text[0] == ';') continue;
    Rule rule;
    if (parserule(line, rule, s, files) == 1) s.rules.push_back(std::move(rule));
  }
  s.rulecount = static_cast<std::int32_t>(s.rules.size());
  return s;
}

// The per-entry steps of the main run, in its order (the redundant-hub
// check runs for Hub lines only and reads ahead, so it is not part of a
// node's path).
int checkentry(Settings& s, NodelistEntry& e, RunState& state, ProgramFiles& f) {
  int found = 0;
  found += checkascii(e, f);
  found += checknumberfield(e, s, f);
  recordaka(e, state, f);
  found += checknodefieldempty(e, f);
  found += checklocationfieldempty(e, f);
  found += checksysopfieldempty(e, f);
  recordsysop(e, state, f);
  found += checkphonefieldempty(e, f);
  found += checkphonesubfields(e, s, f);
  found += checkphoneascii(e, s, f);
  recordphone(e, s, state, f);
  found += checkbaudfieldempty(e, f);
  found += checkbaudrates(e, s, f);
  found += checknormalflags(e, s, f);
  found += checkuserflags(e, s, f);
  found += checknormalflaglength(e, s, f);
  found += checkemailaddressinflag(e, f);
  found += checkuseofuserflag(e, s, f);
  found += checkncflag(e, f);
  found += evaluaterules(s, e, f);
  recordholddown(e, state, f);
  return found;
}

// The work files would grow without end over millions of iterations.
void emptyworkfiles(ProgramFiles& f, RunState& state) {
  for (std::FILE* file :
       {f.resultfile.get(), f.akafile.get(), f.sysopfile.get(), f.phonefile.get(), f.holddowntmpfile.get()}) {
    std::fflush(file);
    if (ftruncate(fileno(file), 0) != 0) std::perror("ftruncate");
    std::rewind(file);
  }
  state = RunState{};
}

struct Fixture {
  TestFiles work;
  Settings settings;
  NodelistEntry entry;
  RunState state;

  Fixture() : settings(benchsettings(work.files)) {
    // A position as in the middle of a real list.
    for (const char* line : {"Zone,2,Europe,Kanoholm,Zone_2_Coordinator,-Unpublished-,300,CM,IBN",
                             "Region,24,Germany,Bergburg,Otto_Nosatemann,-Unpublished-,300,CM,IBN",
                             "Host,240,Net_240,Bergburg,Eva_Pidovusen,49-30-1111111,33600,CM,XA,IBN,U,NEC"}) {
      parseline(line, settings, entry, state, work.files);
    }
  }
};

constexpr int refillevery = 4096;

void BM_ParseEntry(benchmark::State& bench) {
  Fixture fx;
  const std::string line = typicallines[bench.range(0)];
  for (auto _ : bench) {
    fx.entry.line = line;
    benchmark::DoNotOptimize(parseentry(fx.settings, fx.entry, fx.state, fx.work.files));
  }
  bench.SetItemsProcessed(bench.iterations());
}

void BM_EntryPath(benchmark::State& bench) {
  Fixture fx;
  const std::string line = typicallines[bench.range(0)];
  int sincerefill = 0;
  int found = 0;
  for (auto _ : bench) {
    fx.entry.line = line;
    parseentry(fx.settings, fx.entry, fx.state, fx.work.files);
    found = checkentry(fx.settings, fx.entry, fx.state, fx.work.files);
    benchmark::DoNotOptimize(found);
    if (++sincerefill == refillevery) {
      bench.PauseTiming();
      emptyworkfiles(fx.work.files, fx.state);
      sincerefill = 0;
      bench.ResumeTiming();
    }
  }
  bench.SetItemsProcessed(bench.iterations());
  bench.counters["rules"] = static_cast<double>(fx.settings.rulecount);
  bench.counters["findings"] = found;
}

}  // namespace

BENCHMARK(BM_ParseEntry)->DenseRange(0, 2);
BENCHMARK(BM_EntryPath)->DenseRange(0, 2);

BENCHMARK_MAIN();
