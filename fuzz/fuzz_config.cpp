// The whole configuration reader, [rules] included, on any file, with
// and without the configuration check's notes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "config/configreader.h"
#include "testsupport/workfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TestFiles files;
  const std::string path = files.writefile("Zorvane.cfg", std::string(reinterpret_cast<const char*>(data), size));
  TextReader config;
  config.open(path);
  Settings settings;
  readconfiguration(config, settings, files.log);
  // And as the configuration check reads it, with every note.
  config.rewind();
  Settings checked;
  ConfigCheck check;
  readconfiguration(config, checked, files.log, &check);
  // Keep the log from growing without end.
  files.log.file = openfile(files.log.path, "w");
  return 0;
}
