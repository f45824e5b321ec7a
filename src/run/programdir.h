// The program directory of a run, where Zorvane.cfg, the log, the work
// files, HoldDown.dat and results/ are: chosen by --dir, ZORVANE_DIR, the
// user's data home for an installed copy, or the executable's place, and
// given its Zorvane.cfg from the template when it is new.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/log.h"
#include "platform/directory.h"

// home: $XDG_DATA_HOME/zorvane or ~/.local/share/zorvane, for an installed
// copy, which has no directory of its own.
enum class DirSource { option, environment, home, executable };

struct ProgramDir {
  std::string path;  // ends in "/"
  DirSource source = DirSource::executable;
  std::string executabledir;  // ends in "/"
};

// The option wins over ZORVANE_DIR; without either it is executabledir,
// unless that has no Zorvane.cfg and the installed template is beside it
// (an installed copy): then the user's data home, when HOME or
// XDG_DATA_HOME names one. A given directory that is none is fatal, naming
// it and the reason. Nothing is made here.
ProgramDir chooseprogramdir(const std::optional<std::string>& option, const std::string& executabledir);

// A run's first use of the data home makes it, for its user alone (mode
// 0700). Fatal, naming it and the reason, when it cannot be made or is no
// directory. Other directories are used as they are.
void makeprogramdir(const ProgramDir& dir);

// Where the template Zorvane.cfg may be, in the order looked at: the
// installed share/zorvane/ beside the executable's bin/, then the
// executable's own directory (the build directory).
std::vector<std::string> templatepaths(const std::string& executabledir);

// Sees that the program directory has its Zorvane.cfg. A given directory
// or the data home without one gets a copy of the template (shown unless
// quiet, logged); in the executable's directory a missing file stays
// fatal, with a hint at --dir. Fatal when the template is missing or
// cannot be copied. held is dir, open: the copy goes into it.
void provideconfiguration(const ProgramDir& dir, const Directory& held, Log& log, bool quiet);

// The line after a failure in the executable's directory.
constexpr std::string_view programdirhint = "Give --dir DIR or set ZORVANE_DIR to use another program directory.";
