#include "run/programdir.h"

#include "common/text.h"
#include "output/console.h"
#include "output/fatal.h"
#include "platform/environment.h"
#include "platform/filecopy.h"
#include "platform/fileinfo.h"
#include "platform/pathproblem.h"

#ifndef ZORVANE_TEMPLATE_DIR
// Applies when the build defines no other place. It is relative because templatepaths joins it to
// the executable's directory.
#define ZORVANE_TEMPLATE_DIR "../share/zorvane"
#endif

namespace {

// dir (ending in "/") and a relative path, its "../" and "./" parts taken
// off dir's end, so that messages show the plain path.
std::string joinrelative(std::string dir, std::string_view relative) {
  while (!relative.empty()) {
    const std::size_t slash = relative.find('/');
    const std::string_view part = relative.substr(0, slash);
    relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == ".." && dir.size() > 1) {
      // Starting at size() - 2 skips the trailing "/", so this finds the slash before the last
      // part. "./" has none, so ".." is appended and gives "./../".
      const std::size_t up = dir.rfind('/', dir.size() - 2);
      // A relative dir without a parent left keeps its "..".
      if (up != std::string::npos && dir.compare(up + 1, std::string::npos, "../") != 0) {
        dir.resize(up + 1);
        continue;
      }
    }
    dir.append(part);
    dir += '/';
  }
  return dir;
}

// The installed copy's home, when the user has a data home.
std::optional<std::string> datahome() {
  // Relative paths are no data home: they would depend on where the run
  // starts.
  std::optional<std::string> base = environmentvalue("XDG_DATA_HOME");
  if (!base || base->front() != '/') {
    base = environmentvalue("HOME");
    if (!base || base->front() != '/') return std::nullopt;
    if (base->back() != '/') *base += '/';
    *base += ".local/share";
  }
  if (base->back() != '/') *base += '/';
  return *base + "zorvane/";
}

}  // namespace

ProgramDir chooseprogramdir(const std::optional<std::string>& option, const std::string& executabledir) {
  ProgramDir dir;
  dir.executabledir = executabledir;
  std::optional<std::string> given = option;
  dir.source = DirSource::option;
  if (!given) {
    given = environmentvalue("ZORVANE_DIR");
    dir.source = DirSource::environment;
  }
  if (!given) {
    dir.path = executabledir;
    dir.source = DirSource::executable;
    // A copy with its Zorvane.cfg beside it, and the build directory, are
    // program directories of their own; an installed bin/ is not.
    if (pathexists(executabledir + "Zorvane.cfg") || !isregularfile(templatepaths(executabledir).front())) return dir;
    if (const std::optional<std::string> home = datahome()) {
      dir.path = *home;
      dir.source = DirSource::home;
    }
    return dir;
  }
  const std::string problem = directoryproblem(*given);
  if (!problem.empty())
    fatalwithdetail("Could not use program directory", *given, ConsoleForm::messagewithtext, problem);
  dir.path = *given;
  if (dir.path.back() != '/') dir.path += '/';
  return dir;
}

void makeprogramdir(const ProgramDir& dir) {
  if (dir.source != DirSource::home) return;
  const std::string problem = makeprivatedirectory(dir.path);
  if (!problem.empty())
    fatalwithdetail("Could not use program directory", dir.path, ConsoleForm::messagewithtext, problem);
}

// Both paths are returned whether or not they exist; provideconfiguration names both when neither
// can be used.
std::vector<std::string> templatepaths(const std::string& executabledir) {
  return {joinrelative(executabledir, ZORVANE_TEMPLATE_DIR) + "Zorvane.cfg", executabledir + "Zorvane.cfg"};
}

void provideconfiguration(const ProgramDir& dir, const Directory& held, Log& log, bool quiet) {
  const AtPath configfile(held, "Zorvane.cfg");
  const std::string& config = configfile.path;
  if (pathexists(configfile)) return;
  // The same failure as a configuration that cannot be opened, with a
  // line that says how to go elsewhere or what went wrong.
  const auto fail = [&](std::string detail) {
    fatalwithdetail("Could not open configuration file.", config, ConsoleForm::message, std::move(detail));
  };
  if (dir.source == DirSource::executable) fail(std::string(programdirhint));
  std::string found;
  const std::vector<std::string> candidates = templatepaths(dir.executabledir);
  for (const std::string& candidate : candidates) {
    if (isregularfile(candidate) && candidate != config) {
      found = candidate;
      break;
    }
  }
  if (found.empty()) fail("No template to copy: neither " + candidates[0] + " nor " + candidates[1] + " exists.");
  const std::string problem = copytonewfile(found, configfile);
  if (!problem.empty()) fail("Copying the template " + found + " failed: " + problem);
  writelog(log, markinfo, "Configuration file created from template", found);
  if (!quiet)
    showmessage(showabletext("Created " + config + " from the template " + found + "; edit it to suit your network.",
                             std::string::npos));
}
