#include "checks/flagchecks.h"

#include <cstdint>
#include <string>
#include <vector>

#include "report/errorrecord.h"

namespace {

// A T flag: T and two characters, neither of them Y or Z.
bool istflag(std::string_view flag, const Settings& settings) {
  if (flag.size() != 3 || flag[0] != (settings.checkcasesensitive ? 'T' : 't')) return false;
  auto allowed = [](char c) { return c != 'Y' && c != 'y' && c != 'Z' && c != 'z'; };
  return allowed(flag[1]) && allowed(flag[2]);
}

// A "*" item matches by the text before its first "*"; otherwise its first
// "?" ends the prefix and the item's length must match.
bool matchespattern(std::string_view flag, std::string_view item) {
  if (const std::size_t star = item.find('*'); star != std::string_view::npos)
    return flag.substr(0, star) == item.substr(0, star);
  const std::size_t mark = item.find('?');
  return flag.size() == item.size() && flag.substr(0, mark) == item.substr(0, mark);
}

// A length over the limit, both taken as unsigned: a negative limit never
// reports.
bool toolong(std::string_view flag, std::int32_t limit) {
  return static_cast<std::uint32_t>(flag.size()) > static_cast<std::uint32_t>(limit);
}

struct ListStep {
  std::int32_t Settings::*onswitch;
  ConfigList Settings::*list;
  std::int32_t NodelistEntry::*connectclass;  // null: sets no class
};

// The first list that knows a flag decides, so the order matters.
constexpr ListStep normallists[] = {
    {&Settings::checkotherflags, &Settings::otherflags, nullptr},
    {&Settings::checkmodemflags, &Settings::modemflags, &NodelistEntry::connectanalog},
    {&Settings::checkisdnflags, &Settings::isdnflags, &NodelistEntry::connectisdn},
    {&Settings::checkinternetflags, &Settings::internetflags, &NodelistEntry::connectinternet},
};
constexpr ListStep userlists[] = {
    {&Settings::checkotheruserflags, &Settings::otheruserflags, nullptr},
    {&Settings::checkmodemuserflags, &Settings::modemuserflags, &NodelistEntry::connectanalog},
    {&Settings::checkisdnuserflags, &Settings::isdnuserflags, &NodelistEntry::connectisdn},
    {&Settings::checkinternetuserflags, &Settings::internetuserflags, &NodelistEntry::connectinternet},
};

// Looks every flag up in the lists whose switch is on; sets the class of the
// list that knows it, reports it under message when none does.
template <std::size_t N>
int checkflags(NodelistEntry& entry, const std::vector<std::string_view>& flags, const ListStep (&lists)[N],
               const Settings& settings, ProgramFiles& files, std::string_view message) {
  int written = 0;
  for (const std::string_view flag : flags) {
    bool known = false;
    for (const ListStep& step : lists) {
      if (!(settings.*step.onswitch) || !islisted(flag, settings.*step.list, settings)) continue;
      if (step.connectclass != nullptr) entry.*step.connectclass = 1;
      known = true;
      break;
    }
    if (!known) {
      writeerror(files, entry, message, flag);
      ++written;
    }
  }
  return written;
}

int baduseofuserflag(const NodelistEntry& entry, ProgramFiles& files, std::string_view detail) {
  writeerror(files, entry, "Incorrect use of U-flag", detail);
  return 1;
}

bool beginswithu(std::string_view flag) { return !flag.empty() && (flag[0] == 'U' || flag[0] == 'u'); }

}  // namespace

// A yes/no question, so the items need not be tried in list order: the
// index answers exact items by hash and walks only the pattern items.
bool islisted(std::string_view flag, const ConfigList& list, const Settings& settings) {
  if (list.hastflag && istflag(flag, settings)) return true;
  if (!list.exact.empty() && list.exact.contains(flag)) return true;
  for (const std::string& item : list.patterns) {
    if (matchespattern(flag, item)) return true;
  }
  return false;
}

int checknormalflags(NodelistEntry& entry, const Settings& settings, ProgramFiles& files) {
  return checkflags(entry, entry.normalflags, normallists, settings, files, "Unknown normal flag");
}

int checkuserflags(NodelistEntry& entry, const Settings& settings, ProgramFiles& files) {
  return checkflags(entry, entry.userflags, userlists, settings, files, "Unknown user flag");
}

int checknormalflaglength(const NodelistEntry& entry, const Settings& settings, ProgramFiles& files) {
  int written = 0;
  for (const std::string_view flag : entry.normalflags) {
    if (!toolong(flag, settings.normalflagmaxlength)) continue;
    writeerror(files, entry, "Flag too long", flag);
    ++written;
  }
  return written;
}

int checkemailaddressinflag(const NodelistEntry& entry, ProgramFiles& files) {
  if (!entry.hasat) return 0;
  writeerror(files, entry, "Has Email address in flag", "");
  return 1;
}

int checkuseofuserflag(const NodelistEntry& entry, const Settings& settings, ProgramFiles& files) {
  const std::vector<std::string_view>& flags = entry.userflags;
  if (flags.empty()) return 0;
  if (entry.userflagsstripped) {
    // The parser has put the missing comma in; it told us so.
    if (entry.ucommainserted) return baduseofuserflag(entry, files, "(no comma).");
  } else {
    if (flags[0].size() > 1) return baduseofuserflag(entry, files, "(no comma).");
    for (std::size_t i = 1; i < flags.size(); ++i) {
      if (beginswithu(flags[i])) return baduseofuserflag(entry, files, "(too long).");
    }
  }
  for (const std::string_view flag : flags) {
    if (toolong(flag, settings.userflagmaxlength)) return baduseofuserflag(entry, files, "(too long).");
  }
  return 0;
}

int checkncflag(const NodelistEntry& entry, ProgramFiles& files) {
  // An empty sysop is no name, so it cannot be the host's.
  if (entry.keyword == keywordhost || !entry.hasnc || entry.sysopfield.empty() ||
      entry.sysopfield != entry.hostsysop)
    return 0;
  writeerror(files, entry, "Sysop with NC flag is Host", ".");
  return 1;
}
