#include "checks/redundanthub.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text.h"
#include "nodelist/flagedits.h"
#include "report/errorrecord.h"

namespace {

// The main loop skips these too; they are no entries.
bool isskipped(std::string_view line) { return line.empty() || line[0] == ';'; }

// A Hub, Host, Region or Zone line ends the hub's part of the nodelist.
bool endsthehub(std::string_view line) {
  return startswithnocase(line, "hub") || startswithnocase(line, "host") || startswithnocase(line, "region") ||
         startswithnocase(line, "zone");
}

// Whether item is one of the comma-separated items of text.
bool haswholeitem(std::string_view text, std::string_view item) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    if (text.substr(start, end - start) == item) return true;
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
}

bool hasallflags(std::string_view text, const NodelistEntry& hub) {
  for (const std::string_view flag : hub.normalflags) {
    if (!haswholeitem(text, flag)) return false;
  }
  for (const std::string_view flag : hub.userflags) {
    if (!haswholeitem(text, flag)) return false;
  }
  return true;
}

// candidate is lower-cased like the hub's line was.
bool repeatshub(const Settings& settings, const NodelistEntry& hub, std::string_view candidate) {
  // Fields 1 to 7 (keyword to baud); the flag text follows the seventh comma.
  std::array<std::string_view, 7> fields;
  std::size_t start = 0;
  for (std::string_view& field : fields) {
    const std::size_t comma = candidate.find(',', start);
    if (comma == std::string_view::npos) return false;
    field = candidate.substr(start, comma - start);
    start = comma + 1;
  }
  const struct {
    std::int32_t Settings::*onswitch;
    std::string_view hubfield;
    std::string_view field;
  } compared[] = {
      {&Settings::hubcomparenode, hub.nodefield, fields[2]},
      {&Settings::hubcomparelocation, hub.locationfield, fields[3]},
      {&Settings::hubcomparesysop, hub.sysopfield, fields[4]},
      {&Settings::hubcomparephone, hub.phonefield, fields[5]},
      {&Settings::hubcomparebaud, hub.baudfield, fields[6]},
  };
  for (const auto& c : compared) {
    if (settings.*c.onswitch && c.field != c.hubfield) return false;
  }
  if (!settings.hubcompareflag) return true;
  // The hub's flags carry the parser's edits; the candidate's get the same.
  std::string flags(candidate.substr(start));
  editflags(settings, flags);
  return hasallflags(flags, hub);
}

}  // namespace

int checkredundanthub(const Settings& settings, const NodelistEntry& hub, ProgramFiles& files) {
  TextReader& nodelist = files.nodelistfile;
  std::string line;
  // Every line is read whole, the last one also without its line end.
  while (nodelist.readline(line)) {
    if (isskipped(line)) continue;
    if (!settings.checkcasesensitive) lowercase(line);
    if (endsthehub(line)) break;
    if (repeatshub(settings, hub, line)) return 0;
  }
  writeerror(files, hub, "No entry in Hub redundant to Hub.", "");
  return 1;
}
