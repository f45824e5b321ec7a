#include "run/selection.h"

#include <cstdint>

#include "nodelist/nodelistdate.h"
#include "output/fatal.h"
#include "platform/dirsearch.h"
#include "platform/fileinfo.h"
#include "platform/filekind.h"
#include "platform/pathproblem.h"
#include "platform/textfile.h"

namespace {

// Why a candidate is no nodelist text: its kind, if its first bytes show
// one; "" for a text.
std::string refusal(const std::string& path) {
  const FileKind kind = readfilekind(path);
  if (kind == FileKind::text) return {};
  return "Is " + std::string(kindname(kind)) + ", not a nodelist text.";
}

// The day count of a candidate's identification line; 0 without one and
// -1 when the candidate cannot be opened or is no text.
std::int64_t candidatedaycount(const std::string& path) {
  if (!refusal(path).empty()) return -1;
  TextReader reader;
  if (!reader.open(path)) return -1;
  std::string line;
  if (!reader.readline(line)) return 0;
  if (line.size() > idlinemax) line.resize(idlinemax);
  if (!isidline(line)) return 0;
  NodelistDate date;
  date.idline = line;
  readidline(date);
  return daycount(date.day, date.month, date.year);
}

// The candidates of the arguments: several arguments are the candidates
// themselves (the shell expanded an unquoted pattern), one argument is the
// pattern.
std::vector<std::string> candidatesof(const std::vector<std::string>& arguments) {
  std::vector<std::string> candidates;
  if (arguments.size() > 1) {
    for (const std::string& argument : arguments)
      if (isregularfile(argument)) candidates.push_back(argument);
  } else if (!arguments.empty()) {
    const std::string& pattern = arguments.front();
    candidates = findmatchingfiles(pattern);
    // A plain name with "[" or "?" in it need not match itself as a pattern.
    if (candidates.empty() && isregularfile(pattern)) candidates.push_back(pattern);
  }
  return candidates;
}

// Why one path cannot be checked; "" when it can.
std::string problemof(const std::string& path) {
  std::string problem = readproblem(path);
  if (problem.empty()) problem = refusal(path);
  return problem;
}

}  // namespace

std::string selectnodelist(const std::vector<std::string>& arguments) {
  std::string chosen;
  std::int64_t reference = 0;
  for (const std::string& candidate : candidatesof(arguments)) {
    const std::int64_t count = candidatedaycount(candidate);
    if (count < 0) continue;  // unopenable or no text: never chosen
    // The newest wins; of equal dates the earlier candidate stays.
    if (chosen.empty() || count > reference) {
      chosen = candidate;
      reference = count;
    }
  }
  return chosen;
}

std::string whynonodelist(const std::vector<std::string>& arguments) {
  std::vector<std::string> paths = candidatesof(arguments);
  if (paths.empty()) {
    // One argument that matches nothing as a pattern: a name with a
    // wildcard that is not there matches no file; anything else is told
    // by what stands at that name.
    if (arguments.size() == 1) {
      const std::string& argument = arguments.front();
      const std::string_view name = std::string_view(argument).substr(argument.rfind('/') + 1);
      if (name.find_first_of("*?[") != std::string_view::npos && !pathexists(argument)) return "No file matches.";
    }
    paths = arguments;
  }
  // The reason of every candidate, if they agree.
  std::string reason;
  for (const std::string& path : paths) {
    std::string problem = problemof(path);
    if (problem.empty()) problem = "Could not be read.";
    if (!reason.empty() && problem != reason) return "None of them is a readable nodelist text.";
    reason = std::move(problem);
  }
  return reason.empty() ? std::string("No file matches.") : reason;
}

void failnodelist(const std::vector<std::string>& arguments, const std::string& chosen) {
  std::string reason = chosen.empty() ? whynonodelist(arguments) : problemof(chosen);
  if (reason.empty()) reason = "Could not be read.";
  std::string named;
  for (const std::string& argument : arguments) named += (named.empty() ? "" : " ") + argument;
  fatalwithdetail("Could not open nodelist", named, ConsoleForm::messagewithtextandusage, reason,
                  named + ": " + reason);
}
