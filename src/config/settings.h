// Settings: every configuration value of a run, named by its key in
// Zorvane.cfg. Filled once by readconfiguration, read-only afterwards (the
// rules engine lower-cases some rule values in place).
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Hashes std::string and std::string_view alike, so that a lookup by view
// builds no string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;
using TextMap = std::unordered_map<std::string, std::uint8_t, TextHash, std::equal_to<>>;

// A "*" or "?" item taken apart: a "*" item knows every flag that begins
// with the text before its first "*"; otherwise the text before the first
// "?" must begin the flag and the lengths must be equal.
struct ListPattern {
  std::string prefix;
  bool star = false;
  std::size_t length = 0;  // of the whole item
};

// The items of one list section, in file order, without duplicates. Beside
// the items it keeps an index for fast lookups: exact items in a hash set,
// the "*" and "?" items in order, and whether the "tflag" item is present.
struct ConfigList {
  std::vector<std::string> items;
  TextSet seen;                       // every item
  TextSet exact;                      // items without "*" or "?", not "tflag"
  std::vector<ListPattern> patterns;  // items with "*" or "?", in order
  bool hastflag = false;

  int count() const { return static_cast<int>(items.size()); }
  // Appends item unless it is empty or already listed; true when added.
  bool add(std::string_view item);
};

// One consequence or condition kind of the rule language.
enum RuleKind : std::int32_t {
  rulekindnone = -1,
  rulekindposition = 1,
  rulekindarea = 2,
  rulekindkeyword = 3,
  rulekindnode = 4,
  rulekindlocation = 5,
  rulekindsysop = 6,
  rulekindphone = 7,
  rulekindbaud = 8,
  rulekindflag = 9,
  rulekindconnect = 10,
  rulekindtflag = 11,
};

constexpr std::int32_t senseplain = 1;          // if P
constexpr std::int32_t sensenegated = 2;        // if not P
constexpr std::int32_t consequenceplain = 3;    // then Q
constexpr std::int32_t consequencenegated = 4;  // then not Q
constexpr std::int32_t combinationallof = 5;    // "and" or no word
constexpr std::int32_t combinationanyof = 6;    // "or"

// One accepted rule of [rules].
struct Rule {
  std::int32_t conditionkind = 0;
  std::int32_t consequencekind = 0;
  std::string conditionvalue;
  std::int32_t valuecount = 0;
  std::vector<std::string> values;  // exactly valuecount, in written order
  std::int32_t conditionsense = 0;
  std::int32_t consequencesense = 0;
  std::int32_t combination = 0;
  // The rules engine's note of the word a "position", "keyword" or
  // "connect" value names, once it has been examined and lower-cased
  // (0: not yet, or no word).
  std::int32_t conditionword = 0;
  std::vector<std::int32_t> valuewords;
};

struct Settings {
  std::int32_t numberfieldmin = 0;
  std::int32_t numberfieldmax = 0;
  std::int32_t numberfields = 0;
  std::int32_t numberphonesubfields = 0;
  std::int32_t userflagmaxlength = 0;
  std::int32_t keepresult = 0;
  std::int32_t resultzone = 0;
  std::int32_t resultregion = 0;
  std::int32_t resulthost = 0;
  std::int32_t resulthub = 0;
  std::int32_t checkcasesensitive = 0;
  std::int32_t cutinternetflags = 0;
  std::int32_t splitmailperiodflags = 0;
  std::int32_t reportnoflags = 0;
  std::int32_t checkholddown = 0;
  std::int32_t maxweekhold = 0;
  std::int32_t maxweekdown = 0;
  std::int32_t normalflagmaxlength = 0;
  std::int32_t checkascii = 0;
  std::int32_t checknumberfield = 0;
  std::int32_t checkduplicateaka = 0;
  std::int32_t checknodefieldempty = 0;
  std::int32_t checklocationfieldempty = 0;
  std::int32_t checksysopfieldempty = 0;
  std::int32_t checksysopversusnet = 0;
  std::int32_t checkphonefieldempty = 0;
  std::int32_t checkphonesubfields = 0;
  std::int32_t checkphoneascii = 0;
  std::int32_t checkphoneversusnet = 0;
  std::int32_t checkbaudfieldempty = 0;
  std::int32_t checkbaudrates = 0;
  std::int32_t checknormalflags = 0;
  std::int32_t checkmodemflags = 0;
  std::int32_t checkisdnflags = 0;
  std::int32_t checkinternetflags = 0;
  std::int32_t checkotherflags = 0;
  std::int32_t checkuserflags = 0;
  std::int32_t checkmodemuserflags = 0;
  std::int32_t checkisdnuserflags = 0;
  std::int32_t checkinternetuserflags = 0;
  std::int32_t checkotheruserflags = 0;
  std::int32_t stripuserflags = 0;
  std::int32_t checkuseofuserflag = 0;
  std::int32_t checknormalflaglength = 0;
  std::int32_t checkemailaddressinflag = 0;
  std::int32_t checkncflag = 0;
  std::int32_t checkredundanthub = 0;
  std::int32_t hubcomparenode = 0;
  std::int32_t hubcomparelocation = 0;
  std::int32_t hubcomparesysop = 0;
  std::int32_t hubcomparephone = 0;
  std::int32_t hubcomparebaud = 0;
  std::int32_t hubcompareflag = 0;
  std::int32_t checkrules = 0;
  ConfigList baudrates;
  ConfigList modemflags;
  ConfigList modemuserflags;
  ConfigList isdnflags;
  ConfigList isdnuserflags;
  ConfigList internetflags;
  ConfigList internetuserflags;
  ConfigList otherflags;
  ConfigList otheruserflags;
  std::vector<Rule> rules;
  std::int32_t rulecount = 0;
  // Which of the eight flag lists hold a flag as an exact item (one bit
  // per list, flaglistbit), so that a flag is hashed once however many
  // lists are consulted. Built by indexflaglists after the lists are read.
  TextMap exactflaglists;
  bool flaglistsindexed = false;
};

// The eight flag lists; a list's bit in Settings::exactflaglists is its
// place here.
inline constexpr ConfigList Settings::*flaglists[] = {
    &Settings::otherflags,     &Settings::modemflags,     &Settings::isdnflags,     &Settings::internetflags,
    &Settings::otheruserflags, &Settings::modemuserflags, &Settings::isdnuserflags, &Settings::internetuserflags,
};

constexpr std::uint8_t flaglistbit(ConfigList Settings::*list) {
  for (std::size_t i = 0; i < std::size(flaglists); ++i) {
    if (flaglists[i] == list) return static_cast<std::uint8_t>(1u << i);
  }
  return 0;
}
void indexflaglists(Settings& settings);

// The defaults that hold before the configuration file is read.
void setdefaults(Settings& settings);
