/*
 * Turns a fixture into entries, each begun as a copy of the one before so that parseline carries
 * the position on, and finds them by name in any case.
 */
#include "testsupport/parsedlist.h"

#include <sstream>
#include <stdexcept>

#include "common/text.h"
#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

ParsedList::ParsedList(const std::string& relative, const Settings& settings, Findings& findings) {
  std::istringstream in(sourcefile(relative));
  std::string line;
  while (std::getline(in, line)) {
    entries_.push_back(entries_.empty() ? NodelistEntry{} : entries_.back());
    parseline(line, settings, entries_.back(), findings);
  }
}

NodelistEntry& ParsedList::operator[](std::string_view name) {
  for (NodelistEntry& e : entries_) {
    if (equalsnocase(e.nodefield, name)) return e;
  }
  // An unknown name stops the test with that name as message.
  throw std::runtime_error(std::string(name));
}
