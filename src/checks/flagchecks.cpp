#include "checks/flagchecks.h"

#include <cstdint>
#include <string>
#include <vector>

#include "common/text.h"

namespace {

// A T flag: T and two characters, neither of them Y or Z.
bool istflag(std::string_view flag, const Settings& settings) {
  if (flag.size() != 3 || flag[0] != (settings.checkcasesensitive ? 'T' : 't')) return false;
  auto allowed = [](char c) { return c != 'Y' && c != 'y' && c != 'Z' && c != 'z'; };
  return allowed(flag[1]) && allowed(flag[2]);
}

bool matchespattern(std::string_view flag, const ListPattern& item) {
  return (item.star || flag.size() == item.length) && beginswith(flag, item.prefix);
}

// A length over the limit, both taken as unsigned: a negative limit never
// reports.
bool toolong(std::string_view flag, std::int32_t limit) {
  return static_cast<std::uint32_t>(flag.size()) > static_cast<std::uint32_t>(limit);
}

struct ListStep {
  bool Settings::*onswitch;
  ConfigList Settings::*list;
  bool NodelistEntry::*connectclass;  // null: sets no class
  std::uint8_t bit;                   // the list's bit in the combined index
};

// The first list that knows a flag decides, so the order matters.
constexpr ListStep normallists[] = {
    {&Settings::checkotherflags, &Settings::otherflags, nullptr, flaglistbit(&Settings::otherflags)},
    {&Settings::checkmodemflags, &Settings::modemflags, &NodelistEntry::connectanalog,
     flaglistbit(&Settings::modemflags)},
    {&Settings::checkisdnflags, &Settings::isdnflags, &NodelistEntry::connectisdn, flaglistbit(&Settings::isdnflags)},
    {&Settings::checkinternetflags, &Settings::internetflags, &NodelistEntry::connectinternet,
     flaglistbit(&Settings::internetflags)},
};
constexpr ListStep userlists[] = {
    {&Settings::checkotheruserflags, &Settings::otheruserflags, nullptr, flaglistbit(&Settings::otheruserflags)},
    {&Settings::checkmodemuserflags, &Settings::modemuserflags, &NodelistEntry::connectanalog,
     flaglistbit(&Settings::modemuserflags)},
    {&Settings::checkisdnuserflags, &Settings::isdnuserflags, &NodelistEntry::connectisdn,
     flaglistbit(&Settings::isdnuserflags)},
    {&Settings::checkinternetuserflags, &Settings::internetuserflags, &NodelistEntry::connectinternet,
     flaglistbit(&Settings::internetuserflags)},
};

bool listedbypattern(std::string_view flag, const ConfigList& list, const Settings& settings);

template <std::size_t N>
constexpr bool bitsrise(const ListStep (&lists)[N]) {
  for (std::size_t i = 1; i < N; ++i) {
    if (lists[i].bit <= lists[i - 1].bit) return false;
  }
  return true;
}
static_assert(bitsrise(normallists) && bitsrise(userlists));

// Looks every flag up in the lists whose switch is on; sets the class of the
// list that knows it, reports it under message when none does.

// The lists that know each flag, one bit per list: as the parser found
// them in the settings' table, or looked up here when it did not. The
// lists' bits rise in list order, so the first list that knows a flag is
// its lowest bit.
template <std::size_t N>
void checkflagsindexed(NodelistEntry& entry, const std::vector<std::string_view>& flags, std::size_t first,
                       const ListStep (&lists)[N], const Settings& settings, Findings& findings,
                       std::string_view message) {
  const bool parsed = entry.flagtable == &settings.flagtable &&
                      entry.flaglists.size() == entry.normalflags.size() + entry.userflags.size();
  std::uint8_t on = 0;  // the lists whose switch is on
  for (const ListStep& step : lists) {
    if (settings.*step.onswitch) on |= step.bit;
  }
  std::uint8_t deciding = 0;  // the lists that were the first to know a flag
  for (std::size_t k = 0; k < flags.size(); ++k) {
    const std::uint8_t known = (parsed ? entry.flaglists[first + k] : flaglistsof(settings.flagtable, flags[k])) & on;
    if (known == 0) writeerror(findings, entry.position, message, flags[k]);
    deciding |= known & static_cast<std::uint8_t>(-known);
  }
  for (const ListStep& step : lists) {
    if ((deciding & step.bit) != 0 && step.connectclass != nullptr) entry.*step.connectclass = true;
  }
}

template <std::size_t N>
void checkflags(NodelistEntry& entry, const std::vector<std::string_view>& flags, std::size_t first,
                const ListStep (&lists)[N], const Settings& settings, Findings& findings, std::string_view message) {
  if (settings.flaglistsindexed) return checkflagsindexed(entry, flags, first, lists, settings, findings, message);
  for (const std::string_view flag : flags) {
    bool known = false;
    for (const ListStep& step : lists) {
      if (!(settings.*step.onswitch) || !islisted(flag, settings.*step.list, settings)) continue;
      if (step.connectclass != nullptr) entry.*step.connectclass = true;
      known = true;
      break;
    }
    if (!known) writeerror(findings, entry.position, message, flag);
  }
}

void baduseofuserflag(const NodelistEntry& entry, Findings& findings, std::string_view detail) {
  writeerror(findings, entry.position, "Incorrect use of U-flag", detail);
}

bool beginswithu(std::string_view flag) { return !flag.empty() && (flag[0] == 'U' || flag[0] == 'u'); }

}  // namespace

// A yes/no question, so the items need not be tried in list order: the
// exact items by hash, then the pattern items.
bool islisted(std::string_view flag, const ConfigList& list, const Settings& settings) {
  return (!list.exact.empty() && list.exact.contains(flag)) || listedbypattern(flag, list, settings);
}

namespace {
bool listedbypattern(std::string_view flag, const ConfigList& list, const Settings& settings) {
  if (list.hastflag && istflag(flag, settings)) return true;
  for (const ListPattern& item : list.patterns) {
    if (matchespattern(flag, item)) return true;
  }
  return false;
}
}  // namespace

void checknormalflags(NodelistEntry& entry, const Settings& settings, Findings& findings) {
  checkflags(entry, entry.normalflags, 0, normallists, settings, findings, "Unknown normal flag");
}

void checkuserflags(NodelistEntry& entry, const Settings& settings, Findings& findings) {
  checkflags(entry, entry.userflags, entry.normalflags.size(), userlists, settings, findings, "Unknown user flag");
}

void checknormalflaglength(NodelistEntry& entry, const Settings& settings, Findings& findings) {
  for (const std::string_view flag : entry.normalflags) {
    if (toolong(flag, settings.normalflagmaxlength)) writeerror(findings, entry.position, "Flag too long", flag);
  }
}

void checkemailaddressinflag(NodelistEntry& entry, const Settings&, Findings& findings) {
  if (entry.hasat) writeerror(findings, entry.position, "Has Email address in flag", "");
}

void checkuseofuserflag(NodelistEntry& entry, const Settings& settings, Findings& findings) {
  const std::vector<std::string_view>& flags = entry.userflags;
  if (flags.empty()) return;
  if (entry.userflagsstripped) {
    // The parser has put the missing comma in; it told us so.
    if (entry.ucommainserted) return baduseofuserflag(entry, findings, "(no comma).");
  } else {
    if (flags[0].size() > 1) return baduseofuserflag(entry, findings, "(no comma).");
    for (std::size_t i = 1; i < flags.size(); ++i) {
      if (beginswithu(flags[i])) return baduseofuserflag(entry, findings, "(too long).");
    }
  }
  for (const std::string_view flag : flags) {
    if (toolong(flag, settings.userflagmaxlength)) return baduseofuserflag(entry, findings, "(too long).");
  }
}

void checkncflag(NodelistEntry& entry, const Settings&, Findings& findings) {
  // An empty sysop is no name, so it cannot be the host's.
  if (entry.position.keyword == Keyword::host || !entry.hasnc || entry.sysopfield.empty() ||
      entry.sysopfield != entry.hostsysop)
    return;
  writeerror(findings, entry.position, "Sysop with NC flag is Host", ".");
}
