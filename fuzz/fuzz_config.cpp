// The whole configuration reader, [rules] included, on any file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "config/configreader.h"
#include "testsupport/workfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TestFiles files;
  const std::string path = files.writefile("Zorvane.cfg", std::string(reinterpret_cast<const char*>(data), size));
  files.files.configfile.open(path);
  Settings settings;
  readconfiguration(files.files, settings);
  files.files.configfile.close();
  // Keep the log from growing without end.
  files.files.logfile = openfile(files.files.logpath, "w");
  return 0;
}
