#include "run/selection.h"

#include <cstdint>

#include "nodelist/nodelistdate.h"
#include "platform/dirsearch.h"
#include "platform/fileinfo.h"
#include "platform/textfile.h"

namespace {

// The day count of a candidate's identification line; 0 without one and
// -1 when the candidate cannot be opened.
std::int64_t candidatedaycount(const std::string& path) {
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

}  // namespace

std::string selectnodelist(const std::vector<std::string>& arguments) {
  // The shell expands an unquoted pattern: several arguments are the
  // candidates themselves, one argument is the pattern.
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
  std::string chosen;
  std::int64_t reference = 0;
  for (const std::string& candidate : candidates) {
    const std::int64_t count = candidatedaycount(candidate);
    if (count < 0) continue;  // unopenable: never chosen
    // The newest wins; of equal dates the earlier candidate stays.
    if (chosen.empty() || count > reference) {
      chosen = candidate;
      reference = count;
    }
  }
  return chosen;
}
