// Work files for unit tests: a temporary program directory with the log
// open, the findings and the record stores as the main run keeps them,
// and helpers to parse a test line and read back what was written.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "nodelist/entry.h"
#include "output/findings.h"
#include "output/log.h"
#include "output/recordstore.h"

class TestFiles {
 public:
  TestFiles();
  ~TestFiles();
  TestFiles(const TestFiles&) = delete;
  TestFiles& operator=(const TestFiles&) = delete;

  Log log;
  Findings findings;
  RecordStore aka;
  RecordStore sysop;
  RecordStore phone;
  RecordStore holddown;
  const std::string& dir() const { return dir_; }  // ends in "/"

  // The findings so far, one line each: "zone:region:host:hub:net/node/
  // keyword message detail".
  std::vector<std::string> resultlines();
  // The same followed by a tab and the line, a tab and the check's name, a
  // tab and the message's size.
  std::vector<std::string> rawresultlines();
  // The log's lines so far.
  std::vector<std::string> loglines();
  // Writes a text file into the directory and returns its path.
  std::string writefile(const std::string& name, const std::string& content) const;

 private:
  std::string dir_;
};

// Adds a finding from a line "zone:region:host:hub:net/node/keyword text"
// (the form of resultlines; numbers read as far as they go, a missing part
// 0), its text the message with an empty detail.
void addfindingline(Findings& findings, std::string_view line);

// Settings with the defaults, as the configuration reader starts from.
Settings defaultsettings();
// Parses one nodelist line into entry (position carried over from earlier
// calls with the same entry); an illegal entry throws FatalError.
void parseline(const std::string& line, const Settings& settings, NodelistEntry& entry, Findings& findings);
