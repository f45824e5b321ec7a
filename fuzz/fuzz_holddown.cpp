// The HoldDown.dat reader: any file as the stored history, against a run
// with a few Hold and Down entries of the same series.
#include <cstdint>
#include <cstdio>
#include <string>

#include "checks/holddown.h"
#include "testsupport/workfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TestFiles files;
  ProgramFiles& f = files.files;
  files.writefile("HoldDown.dat", std::string(reinterpret_cast<const char*>(data), size));
  f.holddowntmpfile = openfile(f.holddowntmppath, "wb+");
  f.resultfile = openfile(f.resultpath, "w+");
  f.logfile = openfile(f.logpath, "w");

  const Settings settings = defaultsettings();
  RunState state;
  state.idtext = ";A FuzzNet Nodelist for";
  state.year = 2026;
  state.month = 12;
  state.day = 18;
  NodelistEntry entry;
  const char* lines[] = {"Zone,2,Z,L,S,1-1-1,300,CM", "Host,240,H,L,S,1-1-1,300,CM", "Hold,1,N,L,S,1-1-1,300,CM",
                         "Down,2,N,L,S,1-1-1,300,CM", "Hold,3,N,L,S,1-1-1,300,CM"};
  for (const char* line : lines) {
    parseline(line, settings, entry, state, f);
    recordholddown(entry, state, f);
  }
  // The same steps without the fsyncs of file and directory, which would
  // bound the speed.
  HistoryWriter writer;
  writer.sync = [](std::FILE* file) { return std::fflush(file) == 0; };
  writer.replace = [](const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
  };
  updateholddown(settings, state, f, writer);
  return 0;
}
