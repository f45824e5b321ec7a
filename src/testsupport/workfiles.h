// ProgramFiles for unit tests: a temporary program directory with the log,
// Result and the temporary files open as openfiles leaves them, and
// helpers to parse a test line and read back what was written.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "nodelist/entry.h"
#include "run/programfiles.h"
#include "run/runstate.h"

class TestFiles {
 public:
  TestFiles();
  ~TestFiles();
  TestFiles(const TestFiles&) = delete;
  TestFiles& operator=(const TestFiles&) = delete;

  ProgramFiles files;
  const std::string& dir() const { return files.programdir; }

  // Result's lines so far (flushed first).
  std::vector<std::string> resultlines();
  // The log's lines so far.
  std::vector<std::string> loglines();
  // Writes a text file into the directory and returns its path.
  std::string writefile(const std::string& name, const std::string& content) const;
};

// Settings with the defaults, as the configuration reader starts from.
Settings defaultsettings();
// Parses one nodelist line into entry (position carried over from earlier
// calls with the same entry); returns parseentry's result.
int parseline(const std::string& line, const Settings& settings, NodelistEntry& entry, RunState& state,
              ProgramFiles& files);
