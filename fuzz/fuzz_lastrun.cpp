// The LastRun.dat reader and the comparison on any file as the stored
// comparison data, against a run of a few findings of the same series;
// then the same bytes with the checksum a version 2 file would have at
// its end, so that what the checksum guards is reached as well.
#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/xxh3.h"
#include "report/changes.h"
#include "testsupport/workfiles.h"

namespace {

void checkwith(TestFiles& files, const std::string& bytes) {
  const std::string path = files.writefile("LastRun.dat", bytes);
  files.findings = Findings{};
  files.log.file = openfile(files.log.path, "w");

  const Settings settings = defaultsettings();
  NodelistDate date;
  date.idline = ";A FuzzNet Nodelist for Friday, December 18, 2026 -- Day number 352 : 12345";
  readidline(date);
  ListDigest digest;
  for (const char* line : {"Zone,2,Z,L,S,1-1-1,300,CM", "Host,240,H,L,S,1-1-1,300,CM", ",1,N,L,S,,300,CM"})
    addentryline(digest, line);
  ChangeCheck check = startchangecheck(settings, date, digest, path, files.findings, files.log);
  std::vector<ReportItem> items = readreportitems(files.findings);
  for (int node = 1; node <= 3; ++node) {
    ReportItem item;
    item.position = EntryPosition{Level::none, Keyword::node, 2, 0, 240, 0, 240, node};
    item.text = ItemText::viewing("Empty phone field. ");
    items.push_back(std::move(item));
  }
  comparechanges(check, items);
  // The same steps without the fsyncs of file and directory, which would
  // bound the speed.
  LastRunWriter writer;
  writer.sync = [](std::FILE* file) { return std::fflush(file) == 0; };
  writer.replace = [](const AtPath& from, const AtPath& to) {
    return ::renameat(from.dir, from.name.c_str(), to.dir, to.name.c_str()) == 0;
  };
  savechanges(check, items, files.log, writer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TestFiles files;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  checkwith(files, bytes);
  if (bytes.size() >= 8) {
    const std::uint64_t sum = xxh3(std::string_view(bytes).substr(0, bytes.size() - 8));
    for (std::size_t i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = static_cast<char>((sum >> (8 * i)) & 0xff);
    checkwith(files, bytes);
  }
  return 0;
}
