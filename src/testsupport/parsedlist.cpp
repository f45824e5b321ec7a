#include "testsupport/parsedlist.h"

#include <sstream>
#include <stdexcept>

#include "common/text.h"
#include "run/runstate.h"
#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

ParsedList::ParsedList(const std::string& relative, const Settings& settings, ProgramFiles& files) {
  std::istringstream in(sourcefile(relative));
  std::string line;
  RunState state;
  while (std::getline(in, line)) {
    entries_.push_back(entries_.empty() ? NodelistEntry{} : entries_.back());
    if (parseline(line, settings, entries_.back(), state, files) != 0) throw std::runtime_error(line);
  }
}

NodelistEntry& ParsedList::operator[](std::string_view name) {
  for (NodelistEntry& e : entries_) {
    if (equalsnocase(e.nodefield, name)) return e;
  }
  throw std::runtime_error(std::string(name));
}
