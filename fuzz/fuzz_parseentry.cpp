// parseentry with any settings: the first two bytes choose the switches,
// the rest is one nodelist line.
#include <cstdint>
#include <cstdio>
#include <string>

#include "nodelist/parser.h"
#include "output/fatal.h"
#include "testsupport/workfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TestFiles files;
  if (size < 2) return 0;
  Settings s = defaultsettings();
  const std::uint8_t a = data[0], b = data[1];
  s.checkcasesensitive = a & 1;
  s.cutinternetflags = (a >> 1) & 1;
  s.splitmailperiodflags = (a >> 2) & 1;
  s.stripuserflags = (a >> 3) & 1;
  s.reportnoflags = (a >> 4) & 1;
  s.checkncflag = (a >> 5) & 1;
  s.numberfields = b % 12;  // also 0 and small values
  // With flag lists and their table: every flag looked up.
  if (((a >> 6) & 1) != 0) {
    for (const char* item : {"cm", "#??", "tflag", "u", "CM"}) s.otherflags.add(item);
    for (const char* item : {"ibn", "ibn:*", "ina:*", "i*", "ina:a-long-host-name.example"}) s.internetflags.add(item);
    s.otheruserflags.add("*");
    indexflaglists(s);
  }
  NodelistEntry entry;
  // Two passes with one entry: the position and host sysop carry over.
  const std::string line(reinterpret_cast<const char*>(data + 2), size - 2);
  for (int pass = 0; pass < 2; ++pass) {
    entry.line = line;
    try {
      parseentry(s, entry, files.findings);
    } catch (const FatalError&) {
      break;  // an illegal keyword or number ends the run
    }
  }
  files.findings = Findings{};
  return 0;
}
