// Redundant hub: a Hub entry must be repeated by an entry of its own part
// of the list, the entries after it up to the next Hub, Host, Region or
// Zone. The check follows the nodelist loop entry by entry: it keeps the
// hub whose part is being read and compares every entry of the part with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "nodelist/entry.h"
#include "output/findings.h"
#include "output/position.h"

// What an entry of the hub's part is compared with: copies, as the hub's
// views die with its line when the next entry is parsed.
struct PendingHub {
  EntryPosition position;
  std::int64_t line = 0;  // the hub's nodelist line, which its finding names
  std::string node;
  std::string location;
  std::string sysop;
  std::string phone;
  std::string baud;
  // The hub's flags, normal and user (the U marker included) as the parser
  // edited them, each once and sorted: a candidate is compared in the time
  // of its own flags, however many the hub has.
  std::vector<std::string> flags;
  std::uint64_t flagbits = 0;  // the hub entry's flagbits
  // found[i] == comparison: flags[i] has been met in the candidate being
  // compared, so a flag the candidate repeats counts once.
  std::vector<std::uint64_t> found;
  std::uint64_t comparison = 0;
};

struct RedundantHubState {
  // The hub whose part is being read, while no entry has repeated it.
  std::optional<PendingHub> hub;
};

// For every parsed entry, after the flag checks: a Hub, Host, Region or
// Zone entry ends the pending hub's part (with its finding when nothing
// repeated it) and a Hub entry becomes the pending hub; any other entry
// is compared with the pending hub.
void checkredundanthub(const NodelistEntry& entry, const Settings& settings, RedundantHubState& state,
                       Findings& findings);
// After the last entry: the end of the pending hub's part.
void finishredundanthub(RedundantHubState& state, Findings& findings);
