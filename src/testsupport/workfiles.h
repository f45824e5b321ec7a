// Work files for unit tests: a temporary program directory with the log,
// Result and the record files open as the main run leaves them, and
// helpers to parse a test line and read back what was written.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "nodelist/entry.h"
#include "output/findings.h"
#include "output/log.h"
#include "output/recordfile.h"

class TestFiles {
 public:
  TestFiles();
  ~TestFiles();
  TestFiles(const TestFiles&) = delete;
  TestFiles& operator=(const TestFiles&) = delete;

  Log log;
  Findings findings;  // Result
  RecordFile aka;
  RecordFile sysop;
  RecordFile phone;
  RecordFile holddown;
  const std::string& dir() const { return dir_; }  // ends in "/"

  // Result's lines so far (flushed first), each without the line number,
  // check name and message size at its end: position, message and detail.
  std::vector<std::string> resultlines();
  // Result's lines so far as written.
  std::vector<std::string> rawresultlines();
  // The log's lines so far.
  std::vector<std::string> loglines();
  // Writes a text file into the directory and returns its path.
  std::string writefile(const std::string& name, const std::string& content) const;

 private:
  std::string dir_;
};

// Settings with the defaults, as the configuration reader starts from.
Settings defaultsettings();
// Parses one nodelist line into entry (position carried over from earlier
// calls with the same entry); an illegal entry throws FatalError.
void parseline(const std::string& line, const Settings& settings, NodelistEntry& entry, Findings& findings);
