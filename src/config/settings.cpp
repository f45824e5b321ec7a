/*
 * Sorts list items into exact texts, patterns and the T-flag mark as they are added, answers
 * lookups from them, and supplies the numeric defaults and the range test. indexflaglists joins
 * the rules' flag values and the flag lists into one FlagTable, in which each list owns one bit.
 * It takes what the lists and rules hold at that moment, so it has to run after they are filled,
 * and again after a change to them.
 */
#include "config/settings.h"

#include <algorithm>
#include <iterator>

#include "common/text.h"

bool ConfigList::add(std::string_view item) {
  if (item.empty()) return false;
  std::string text(item);
  if (!seen.insert(text).second) return false;
  if (equalsnocase(text, "tflag")) {
    hastflag = true;
  } else if (text.find_first_of("*?") != std::string::npos) {
    // "v3?" gives the prefix "v3" and the length 3; "ibn:*" gives "ibn:" with star set, and holds
    // then ignores the length.
    const std::size_t star = text.find('*');
    const std::size_t cut = star != std::string::npos ? star : text.find('?');
    patterns.push_back(ListPattern{text.substr(0, cut), star != std::string::npos, text.size()});
  } else {
    exact.insert(text);
    exactitems.push_back(text);
  }
  items.push_back(std::move(text));
  return true;
}

bool ConfigList::holds(std::string_view text) const {
  // A phone is looked up for every entry, among one or two placeholders.
  constexpr std::size_t fewitems = 4;
  if (exactitems.size() <= fewitems) {
    for (const std::string& item : exactitems) {
      if (sametext(item, text)) return true;
    }
  } else if (exact.contains(text)) {
    return true;
  }
  for (const ListPattern& item : patterns) {
    if ((item.star || text.size() == item.length) && beginswith(text, item.prefix)) return true;
  }
  return false;
}

bool isphoneplaceholder(std::string_view phone, const Settings& settings) {
  if (settings.phoneplaceholders.count() > 0) return settings.phoneplaceholders.holds(phone);
  // The format's own placeholder; the parser has lower-cased the line
  // unless the case counts.
  return phone == (settings.checkcasesensitive ? "-Unpublished-" : "-unpublished-");
}

// Without this call resultzone stays 0, which positioninrange takes for a limit to zone 0; -1 is
// what means no limit. Switches and lists are left as they are.
void setdefaults(Settings& settings) {
  settings.resultzone = -1;
  settings.resultregion = -1;
  settings.resulthost = -1;
  settings.resulthub = -1;
  settings.numberfields = 8;
  settings.numberfieldmin = 1;
  settings.numberfieldmax = 32767;
  settings.numberphonesubfields = 3;
  settings.normalflagmaxlength = 32;
  settings.userflagmaxlength = 32;
  settings.maxweekhold = 2;
  settings.maxweekdown = 2;
  settings.maxshrinkpercent = 10;
  settings.maxdategap = 28;
}

namespace {

bool isflagkind(RuleKind kind) { return kind == RuleKind::flag; }
bool iswholeflag(std::string_view value) { return value.find_first_of("*?") == std::string_view::npos; }

// The rules' whole flag values first: they take the lowest numbers, which
// an entry keeps as bits (NodelistEntry::flagnumbers).
void addruleflags(FlagTable& table, const std::vector<Rule>& rules) {
  // With the condition "cm" and the flag values "v34", "x*" and "xa", the texts go in as cm, v34,
  // xa: a pattern takes no number.
  for (const Rule& rule : rules) {
    if (isflagkind(rule.conditionkind) && iswholeflag(rule.conditionvalue)) addflagtext(table, rule.conditionvalue);
    if (!isflagkind(rule.consequencekind)) continue;
    for (const std::string& value : rule.values) {
      if (iswholeflag(value)) addflagtext(table, value);
    }
  }
}

void addlistitems(FlagTable& table, const ConfigList& list, std::uint8_t bit) {
  for (const std::string& item : list.items) {
    if (list.exact.contains(item)) addflagtext(table, item).lists |= bit;
  }
  for (const ListPattern& item : list.patterns) {
    if (item.star) {
      addstarprefix(table, item.prefix, bit);
      continue;
    }
    auto same = [&item](const SizedFlagItem& s) { return s.prefix == item.prefix && s.length == item.length; };
    auto known = std::find_if(table.sized.begin(), table.sized.end(), same);
    // One entry serves all lists that have an item of the same prefix and length, each adding its
    // bit. known is reassigned because the insertion may invalidate the old iterator.
    if (known == table.sized.end()) known = table.sized.insert(known, SizedFlagItem{item.prefix, item.length, 0});
    known->lists |= bit;
  }
  if (list.hastflag) table.tflaglists |= bit;
}

}  // namespace

void indexflaglists(Settings& settings) {
  FlagTable table;
  table.casesensitive = settings.checkcasesensitive;
  addruleflags(table, settings.rules);
  for (std::size_t i = 0; i < std::size(flaglists); ++i)
    addlistitems(table, settings.*flaglists[i], static_cast<std::uint8_t>(1u << i));
  // unique drops only equal neighbours, so the sort has to come first.
  std::sort(table.starlengths.begin(), table.starlengths.end());
  table.starlengths.erase(std::unique(table.starlengths.begin(), table.starlengths.end()), table.starlengths.end());
  // Every text of the table answers whole: the patterns that know it too.
  addpatternlists(table);
  // The table is built aside and moved in whole, so a repeated call leaves nothing of the previous
  // index behind.
  settings.flagtable = std::move(table);
  settings.flaglistsindexed = true;
}

bool positioninrange(const EntryPosition& p, const Settings& s) {
  if (s.resultzone == -1) return true;
  // A level at -1 accepts any value: zone 2 and region 24 with host and hub at -1 take in the
  // whole of that region.
  return p.zone == s.resultzone && (s.resultregion == -1 || p.region == s.resultregion) &&
         (s.resulthost == -1 || p.host == s.resulthost) && (s.resulthub == -1 || p.hub == s.resulthub);
}
