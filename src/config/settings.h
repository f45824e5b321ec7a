// Settings: every configuration value of a run, named by its key in
// Zorvane.cfg. Filled once by readconfiguration, read-only afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/texthash.h"
#include "config/flagtable.h"
#include "output/position.h"

// Hashes std::string and std::string_view alike, so that a lookup by view
// builds no string. The texts are short and looked up per entry (phones
// among the placeholders): texthash takes a few instructions for them.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return texthash(text); }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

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
  TextSet seen;                         // every item
  TextSet exact;                        // items without "*" or "?", not "tflag"
  std::vector<std::string> exactitems;  // the same in file order: a few are compared faster than hashed
  std::vector<ListPattern> patterns;    // items with "*" or "?", in order
  bool hastflag = false;

  int count() const { return static_cast<int>(items.size()); }
  // Appends item unless it is empty or already listed; true when added.
  bool add(std::string_view item);
  // Whether an exact, "*" or "?" item matches text ("tflag" is a flag
  // matter and matches nothing here).
  bool holds(std::string_view text) const;
};

// One line of [accepted]: a finding the coordinator has looked at. The
// address pattern is matched against the finding's "zone:net/node", the
// text pattern against its message and detail; "*" stands for any run of
// characters, "?" for any one.
struct AcceptedFinding {
  std::string address;
  std::string text;
};
struct AcceptedList {
  std::vector<AcceptedFinding> lines;
  bool casesensitive = false;  // checkcasesensitive: the texts compared exactly
};

// One consequence or condition kind of the rule language.
enum class RuleKind : std::int32_t {
  none = 0,
  position = 1,
  area = 2,
  keyword = 3,
  node = 4,
  location = 5,
  sysop = 6,
  phone = 7,
  baud = 8,
  flag = 9,
  connect = 10,
  tflag = 11,
};

// How the condition and the consequence are taken, and how the values of
// the consequence combine.
enum class Sense { plain, negated };      // "if P" or "if not P"; "then Q" or "then not Q"
enum class Combination { allof, anyof };  // "and" (or no word), or "or"

// One accepted rule of [rules], its values as written (lower-cased unless
// checkcasesensitive, T-flag values always as written).
struct Rule {
  RuleKind conditionkind = RuleKind::none;
  Sense conditionsense = Sense::plain;
  std::string conditionvalue;
  RuleKind consequencekind = RuleKind::none;
  Sense consequencesense = Sense::plain;
  Combination combination = Combination::allof;
  std::vector<std::string> values;  // in written order, never empty
};

struct Settings {
  std::int32_t numberfieldmin = 0;
  std::int32_t numberfieldmax = 0;
  std::int32_t numberfields = 0;
  std::int32_t numberphonesubfields = 0;
  std::int32_t userflagmaxlength = 0;
  bool keepresult = false;
  // Keep the hold/down history a run replaces as HoldDown.bak and say on
  // the console when the history is re-created.
  bool keepholddownbackup = false;
  std::int32_t resultzone = 0;
  std::int32_t resultregion = 0;
  std::int32_t resulthost = 0;
  std::int32_t resulthub = 0;
  // jsonfile: where the findings go as JSON Lines, as written (relative to
  // the program directory, "-" for stdout); empty: nowhere.
  std::string jsonfile;
  bool splitnets = false;  // a report per net besides the full one
  // htmlfile: where the HTML page goes, as written (relative to the
  // program directory); empty: nowhere.
  std::string htmlfile;
  bool checkcasesensitive = false;
  bool cutinternetflags = false;
  bool splitmailperiodflags = false;
  bool reportnoflags = false;
  bool checkholddown = false;
  std::int32_t maxweekhold = 0;
  std::int32_t maxweekdown = 0;
  std::int32_t normalflagmaxlength = 0;
  bool checkascii = false;
  bool checknumberfield = false;
  bool checkduplicateaka = false;
  bool checknodefieldempty = false;
  bool checklocationfieldempty = false;
  bool checksysopfieldempty = false;
  bool checksysopversusnet = false;
  bool checkphonefieldempty = false;
  bool checkphonesubfields = false;
  bool checkphoneascii = false;
  bool checkphoneversusnet = false;
  bool checkbaudfieldempty = false;
  bool checkbaudrates = false;
  bool checknormalflags = false;
  bool checkmodemflags = false;
  bool checkisdnflags = false;
  bool checkinternetflags = false;
  bool checkotherflags = false;
  bool checkuserflags = false;
  bool checkmodemuserflags = false;
  bool checkisdnuserflags = false;
  bool checkinternetuserflags = false;
  bool checkotheruserflags = false;
  bool stripuserflags = false;
  bool checkuseofuserflag = false;
  bool checknormalflaglength = false;
  bool checkemailaddressinflag = false;
  bool checkncflag = false;
  bool checkredundanthub = false;
  bool hubcomparenode = false;
  bool hubcomparelocation = false;
  bool hubcomparesysop = false;
  bool hubcomparephone = false;
  bool hubcomparebaud = false;
  bool hubcompareflag = false;
  bool checkrules = false;
  bool checkcrc = false;
  bool checkdaynumber = false;
  bool checklineends = false;
  // Compare the findings with those of the previous list (LastRun.dat).
  bool checkchanges = false;
  // A list with more than this share of the previous list's entries fewer
  // is reported.
  std::int32_t maxshrinkpercent = 0;
  // A list dated more than this many days after the previous list of its
  // series is reported.
  std::int32_t maxdategap = 0;
  ConfigList baudrates;
  ConfigList modemflags;
  ConfigList modemuserflags;
  ConfigList isdnflags;
  ConfigList isdnuserflags;
  ConfigList internetflags;
  ConfigList internetuserflags;
  ConfigList otherflags;
  ConfigList otheruserflags;
  // [phone placeholders]: the texts that stand for "no phone"; while it
  // lists none, "-Unpublished-" alone does.
  ConfigList phoneplaceholders;
  AcceptedList accepted;
  std::vector<Rule> rules;
  // Which of the eight flag lists know a flag (one bit per list,
  // flaglistbit), so that a flag is looked up once however many lists are
  // consulted, and the numbers of the rules' flag values. Built by
  // indexflaglists once the lists and the rules are read.
  FlagTable flagtable;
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

// Whether a phone field (lower-cased unless checkcasesensitive, as the
// parser leaves it) is a placeholder for no phone.
bool isphoneplaceholder(std::string_view phone, const Settings& settings);

// The defaults that hold before the configuration file is read.
void setdefaults(Settings& settings);
// Whether a position lies in the report range (resultrange, --range).
bool positioninrange(const EntryPosition& position, const Settings& settings);
