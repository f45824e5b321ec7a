#include "checks/redundanthub.h"

#include <algorithm>
#include <string_view>

#include "nodelist/keywords.h"

namespace {

// Fields 3 to 7 (node to baud), each compared when its switch is on.
struct ComparedField {
  bool Settings::*onswitch;
  std::string PendingHub::*hubfield;
  std::string_view NodelistEntry::*field;
};
constexpr ComparedField comparedfields[] = {
    {&Settings::hubcomparenode, &PendingHub::node, &NodelistEntry::nodefield},
    {&Settings::hubcomparelocation, &PendingHub::location, &NodelistEntry::locationfield},
    {&Settings::hubcomparesysop, &PendingHub::sysop, &NodelistEntry::sysopfield},
    {&Settings::hubcomparephone, &PendingHub::phone, &NodelistEntry::phonefield},
    {&Settings::hubcomparebaud, &PendingHub::baud, &NodelistEntry::baudfield},
};

PendingHub pendinghub(const NodelistEntry& hub) {
  PendingHub pending;
  pending.position = hub.position;
  for (const ComparedField& c : comparedfields) pending.*c.hubfield = hub.*c.field;
  pending.flags.assign(hub.normalflags.begin(), hub.normalflags.end());
  pending.flags.insert(pending.flags.end(), hub.userflags.begin(), hub.userflags.end());
  std::sort(pending.flags.begin(), pending.flags.end());
  pending.flags.erase(std::unique(pending.flags.begin(), pending.flags.end()), pending.flags.end());
  pending.flagbits = hub.flagbits;
  pending.found.assign(pending.flags.size(), 0);
  return pending;
}

// Every flag of the hub is one of the entry's flags, in any order.
bool hasallflags(PendingHub& hub, const NodelistEntry& entry) {
  const std::size_t wanted = hub.flags.size();
  // Nothing after the seventh comma: the parser lists no flags, but such an
  // entry has always counted as having one empty flag, so it repeats a hub
  // whose flags are all empty.
  if (entry.normalflags.empty() && entry.userflags.empty())
    return wanted == 0 || (wanted == 1 && hub.flags.front().empty());
  if ((hub.flagbits & ~entry.flagbits) != 0) return false;
  // Fewer flags than the hub's distinct ones cannot hold them all.
  if (entry.normalflags.size() + entry.userflags.size() < wanted) return false;
  const std::uint64_t comparison = ++hub.comparison;
  std::size_t met = 0;
  const auto meet = [&](const std::vector<std::string_view>& flags) {
    for (const std::string_view flag : flags) {
      const auto at = std::lower_bound(hub.flags.begin(), hub.flags.end(), flag,
                                       [](const std::string& a, std::string_view b) { return a < b; });
      if (at == hub.flags.end() || *at != flag) continue;
      std::uint64_t& mark = hub.found[static_cast<std::size_t>(at - hub.flags.begin())];
      if (mark != comparison) {
        mark = comparison;
        ++met;
      }
    }
  };
  meet(entry.normalflags);
  if (met < wanted) meet(entry.userflags);
  return met == wanted;
}

bool repeatshub(const Settings& settings, PendingHub& hub, const NodelistEntry& entry) {
  // A line without the seven commas of its fields (which the parser
  // completes) never repeats the hub, whatever is compared.
  if (!entry.hasallfields) return false;
  for (const ComparedField& c : comparedfields) {
    if (settings.*c.onswitch && entry.*c.field != hub.*c.hubfield) return false;
  }
  return !settings.hubcompareflag || hasallflags(hub, entry);
}

}  // namespace

void checkredundanthub(const NodelistEntry& entry, const Settings& settings, RedundantHubState& state,
                       Findings& findings) {
  const Keyword keyword = entry.position.keyword;
  if (levelof(keyword) != Level::none) {
    finishredundanthub(state, findings);
    if (keyword == Keyword::hub) {
      state.hub = pendinghub(entry);
      state.hub->line = findings.line;
    }
    return;
  }
  // Once repeated, the hub is done with; the rest of its part is not compared.
  if (state.hub && repeatshub(settings, *state.hub, entry)) state.hub.reset();
}

void finishredundanthub(RedundantHubState& state, Findings& findings) {
  if (!state.hub) return;
  // Written when the hub's part ends: the line is the hub's, not the
  // current entry's.
  writeerror(findings, state.hub->position, state.hub->line, "No entry in Hub redundant to Hub.", "");
  state.hub.reset();
}
