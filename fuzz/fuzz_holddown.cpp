// The HoldDown.dat reader: any file as the stored history, against a run
// with a few Hold and Down entries of the same series.
#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "checks/holddown.h"
#include "testsupport/workfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TestFiles files;
  const std::string history = files.writefile("HoldDown.dat", std::string(reinterpret_cast<const char*>(data), size));
  files.holddown = RecordStore{};
  files.findings = Findings{};
  files.log.file = openfile(files.log.path, "w");

  const Settings settings = defaultsettings();
  NodelistDate date;
  date.idtext = ";A FuzzNet Nodelist for";
  date.year = 2026;
  date.month = 12;
  date.day = 18;
  NodelistEntry entry;
  const char* lines[] = {"Zone,2,Z,L,S,1-1-1,300,CM", "Host,240,H,L,S,1-1-1,300,CM", "Hold,1,N,L,S,1-1-1,300,CM",
                         "Down,2,N,L,S,1-1-1,300,CM", "Hold,3,N,L,S,1-1-1,300,CM"};
  for (const char* line : lines) {
    parseline(line, settings, entry, files.findings);
    recordholddown(entry, settings, files.holddown);
  }
  // The same steps without the fsyncs of file and directory, which would
  // bound the speed.
  HistoryWriter writer;
  writer.sync = [](std::FILE* file) { return std::fflush(file) == 0; };
  writer.replace = [](const AtPath& from, const AtPath& to) {
    return ::renameat(from.dir, from.name.c_str(), to.dir, to.name.c_str()) == 0;
  };
  const HistoryUpdate update =
      updateholddown(settings, date, files.holddown, history, files.findings, files.log, writer);
  // Whatever its bytes, a regular file that can be read is read: it is
  // carried forward or re-created, never left as unreadable.
  if (update.state == HistoryState::unreadable) std::abort();
  return 0;
}
