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
  pending.flagbits = hub.flagbits;
  return pending;
}

bool hasflag(const NodelistEntry& entry, std::string_view flag) {
  const auto isflag = [&](std::string_view f) { return f == flag; };
  return std::any_of(entry.normalflags.begin(), entry.normalflags.end(), isflag) ||
         std::any_of(entry.userflags.begin(), entry.userflags.end(), isflag);
}

// Every flag of the hub is one of the entry's flags, in any order.
bool hasallflags(const PendingHub& hub, const NodelistEntry& entry) {
  const auto isempty = [](const std::string& flag) { return flag.empty(); };
  // Nothing after the seventh comma: the parser lists no flags, but such an
  // entry has always counted as having one empty flag, so it repeats a hub
  // whose flags are all empty.
  if (entry.normalflags.empty() && entry.userflags.empty())
    return std::all_of(hub.flags.begin(), hub.flags.end(), isempty);
  if ((hub.flagbits & ~entry.flagbits) != 0) return false;
  return std::all_of(hub.flags.begin(), hub.flags.end(), [&](const std::string& flag) { return hasflag(entry, flag); });
}

bool repeatshub(const Settings& settings, const PendingHub& hub, const NodelistEntry& entry) {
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
    if (keyword == Keyword::hub) state.hub = pendinghub(entry);
    return;
  }
  // Once repeated, the hub is done with; the rest of its part is not compared.
  if (state.hub && repeatshub(settings, *state.hub, entry)) state.hub.reset();
}

void finishredundanthub(RedundantHubState& state, Findings& findings) {
  if (!state.hub) return;
  writeerror(findings, state.hub->position, "No entry in Hub redundant to Hub.", "");
  state.hub.reset();
}
