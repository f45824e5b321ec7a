// A throw-away program directory for tests that run the real executable:
// a copy of zorvane, files written beside it, and the run's exit code and
// console output.
#pragma once

#include <string>
#include <vector>

struct RunOutput {
  int exitcode = -1;
  std::string console;  // stdout and stderr as they came (2>&1); stdout alone when run apart
  std::string errors;   // stderr, when run apart
};

enum class Streams { merged, apart };

// Runs a shell command line with ZORVANE_DIR unset (the command may set
// it), its stdout and stderr merged as with 2>&1 or caught apart.
RunOutput runcommand(const std::string& command, Streams streams = Streams::merged);
// text in single quotes for the shell.
std::string shellquoted(const std::string& text);

class TempProgramDir {
 public:
  TempProgramDir();
  ~TempProgramDir();
  TempProgramDir(const TempProgramDir&) = delete;
  TempProgramDir& operator=(const TempProgramDir&) = delete;

  const std::string& path() const { return dir_; }  // ends in "/"
  void write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  std::vector<std::string> list(const std::string& subdir = "") const;
  // Runs the copied executable with the arguments; shellsetup runs in the
  // same shell first (ulimit, trap).
  RunOutput run(const std::vector<std::string>& args, const std::string& shellsetup = "",
                Streams streams = Streams::merged) const;
  // The log file's text.
  std::string log() const { return read("ZORVN.log"); }

 private:
  std::string dir_;
};

// The text of a file of the source tree (fixtures, examples, config).
std::string sourcefile(const std::string& relative);
// Dates and times in log lines and report headers vary: masks them.
std::string maskstamps(std::string text);
// The lines of a text, without their line ends.
std::vector<std::string> splitlines(const std::string& text);
