#include "rules/conditions.h"

#include <algorithm>
#include <string>

#include "common/text.h"

namespace {

template <typename Code>
struct Word {
  std::string_view text;
  Code code;
};

constexpr Word<Level> positionwords[] = {
    {"zia", Level::zone},
    {"ria", Level::region},
    {"host", Level::host},
    {"hub", Level::hub},
};

constexpr Word<Keyword> keywordwords[] = {
    {"zone", Keyword::zone}, {"region", Keyword::region}, {"host", Keyword::host},
    {"hub", Keyword::hub},   {"node", Keyword::node},     {"hold", Keyword::hold},
    {"down", Keyword::down}, {"pvt", Keyword::pvt},       {"point", Keyword::point},
};

constexpr Word<Connect> connectwords[] = {
    {"analog", Connect::analog},         {"isdn", Connect::isdn},         {"internet", Connect::internet},
    {"analogonly", Connect::analogonly}, {"isdnonly", Connect::isdnonly}, {"internetonly", Connect::internetonly},
};

template <typename Code, std::size_t N>
Code wordcode(std::string_view value, const Word<Code> (&words)[N]) {
  for (const Word<Code>& w : words) {
    if (sametext(w.text, value)) return w.code;
  }
  return Code::none;
}

bool connectholds(Connect word, const NodelistEntry& e) {
  const bool a = e.connectanalog;
  const bool i = e.connectisdn;
  const bool n = e.connectinternet;
  switch (word) {
    case Connect::analog: return a;
    case Connect::isdn: return i;
    case Connect::internet: return n;
    case Connect::analogonly: return a && !i && !n;
    case Connect::isdnonly: return i && !a && !n;
    case Connect::internetonly: return n && !a && !i;
    case Connect::none: break;
  }
  return false;
}

// The rare and the longer ways are kept out of line, so that the usual
// test of a value stays a few instructions.
// The word was looked up when the rule was started: the value gives the
// same answer every time, and an incorrect one is logged at every test.
[[gnu::noinline]] int incorrectvalue(Log& log, bool& met) {
  writelog(log, markinfo, "Incorrect rule found in configuration file.", "");
  met = true;
  return -1;
}

// The area tests, Z:R:H:H. In a condition a zero region or host stands for
// that part alone; in a list value a zero (or missing) part ends the
// comparison with a match.
bool areamatches(const RuleValue& value, const EntryPosition& p, bool inlist) {
  if (value.zone == 0) return true;
  if (value.zone != p.zone) return false;
  const std::int32_t wanted[] = {p.region, p.host, p.hub};
  for (std::size_t i = 0; i < value.partcount; ++i) {
    const std::int32_t part = value.parts[i];
    if (part == 0) {
      if (inlist) return true;
      continue;
    }
    if (part != wanted[i]) return false;
  }
  return true;
}

// Every part after a ":", up to the hub's: each read from just after its
// colon, so "2:x" has a region of 0.
void takeareaapart(RuleValue& value) {
  const std::string_view text = value.text;
  value.zone = readinteger(text);
  std::size_t from = 0;
  value.partcount = 0;
  while (value.partcount < value.parts.size()) {
    const std::size_t colon = text.find(':', from);
    if (colon == std::string_view::npos) break;
    from = colon + 1;
    value.parts[value.partcount++] = readinteger(text.substr(from));
  }
}

// Where the first wildcard is, and whether a "*" follows (then only the
// text before the first wildcard counts).
void takepatternapart(std::string_view text, PatternForm& form, std::size_t& prefix) {
  form = PatternForm::whole;
  prefix = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '*' && c != '?') continue;
    if (form == PatternForm::whole) {
      form = PatternForm::sized;
      prefix = i;
    }
    if (c == '*') {
      form = PatternForm::prefix;
      break;
    }
  }
}

bool matches(std::string_view text, std::string_view pattern, PatternForm form, std::size_t prefix) {
  switch (form) {
    case PatternForm::whole: return sametext(text, pattern);
    case PatternForm::sized: return text.size() == pattern.size() && beginswith(text, pattern.substr(0, prefix));
    case PatternForm::prefix: break;
  }
  return beginswith(text, pattern.substr(0, prefix));
}

int matchvalue(std::string_view text, const RuleValue& value) {
  return matches(text, value.text, value.form, value.prefix) ? 1 : 0;
}

template <typename Match>
bool anyflag(const NodelistEntry& e, Match match) {
  return std::any_of(e.normalflags.begin(), e.normalflags.end(), match) ||
         std::any_of(e.userflags.begin(), e.userflags.end(), match);
}

[[gnu::noinline]] bool flagmatches(const NodelistEntry& e, const RuleValue& value) {
  const std::string_view pattern = value.text;
  // Most flag values are whole flags: compared without the choice of form.
  if (value.form == PatternForm::whole)
    return anyflag(e, [pattern](std::string_view f) { return sametext(f, pattern); });
  return anyflag(e, [&value, pattern](std::string_view f) { return matches(f, pattern, value.form, value.prefix); });
}

bool anyflagmatches(const NodelistEntry& e, const RuleValue& value) {
  if (value.form == PatternForm::whole) {
    // The table that numbered the value numbered the entry's flags.
    if (value.flagtable != nullptr && value.flagtable == e.flagtable && value.flagnumber < NodelistEntry::numberedflags)
      return hasflagnumber(e, value.flagnumber);
    // Most rules name flags an entry does not have: its flag bits say so.
    if ((e.flagbits & value.flagbit) == 0) return false;
  }
  return flagmatches(e, value);
}

// One value of the given kind; `inlist` selects the list form of the area
// test.
[[gnu::always_inline]] inline int testvalue(RuleKind kind, const RuleValue& value, bool inlist, const NodelistEntry& e,
                                            Log& log, bool& met) {
  switch (kind) {
    case RuleKind::position:
      if (value.level == Level::none) return incorrectvalue(log, met);
      return e.position.level == value.level ? 1 : 0;
    case RuleKind::keyword:
      if (value.keyword == Keyword::none) return incorrectvalue(log, met);
      return e.position.keyword == value.keyword ? 1 : 0;
    case RuleKind::connect:
      if (value.connect == Connect::none) return incorrectvalue(log, met);
      return connectholds(value.connect, e) ? 1 : 0;
    case RuleKind::area: return areamatches(value, e.position, inlist) ? 1 : 0;
    case RuleKind::node: return matchvalue(e.nodefield, value);
    case RuleKind::location: return matchvalue(e.locationfield, value);
    case RuleKind::sysop: return matchvalue(e.sysopfield, value);
    case RuleKind::phone: return matchvalue(e.phonefield, value);
    case RuleKind::baud: return matchvalue(e.baudfield, value);
    case RuleKind::flag: return anyflagmatches(e, value) ? 1 : 0;
    case RuleKind::tflag: return matchvalue(e.tflag, value);
    case RuleKind::none: break;
  }
  // The reader accepts no other kind; a hand-made rule is not trusted.
  return incorrectvalue(log, met);
}

template <typename Code, std::size_t N>
std::string wordlistproblem(std::string_view value, const Word<Code> (&words)[N], std::string_view what) {
  std::string lower(value);
  lowercase(lower);
  if (wordcode(lower, words) != Code::none) return "";
  std::string text = std::string(value) + " is none of the " + std::string(what) + " words";
  for (std::size_t i = 0; i < N; ++i) text += (i > 0 ? ", " : " ") + std::string(words[i].text);
  return text;
}

void prepareword(RuleKind kind, RuleValue& value) {
  std::string lower = value.text;
  lowercase(lower);
  switch (kind) {
    case RuleKind::position: value.level = wordcode(lower, positionwords); break;
    case RuleKind::keyword: value.keyword = wordcode(lower, keywordwords); break;
    default: value.connect = wordcode(lower, connectwords); break;
  }
  // Shown as compared, whatever checkcasesensitive kept.
  value.text = std::move(lower);
}

}  // namespace

std::string wordproblem(RuleKind kind, std::string_view value) {
  switch (kind) {
    case RuleKind::position: return wordlistproblem(value, positionwords, "position");
    case RuleKind::keyword: return wordlistproblem(value, keywordwords, "keyword");
    case RuleKind::connect: return wordlistproblem(value, connectwords, "connect");
    default: return "";
  }
}

void preparevalue(RuleKind kind, RuleValue& value) {
  switch (kind) {
    case RuleKind::position:
    case RuleKind::keyword:
    case RuleKind::connect: prepareword(kind, value); break;
    case RuleKind::area: takeareaapart(value); break;
    case RuleKind::node:
    case RuleKind::location:
    case RuleKind::sysop:
    case RuleKind::phone:
    case RuleKind::baud:
    case RuleKind::flag:
    case RuleKind::tflag:
      takepatternapart(value.text, value.form, value.prefix);
      if (kind == RuleKind::flag && value.form == PatternForm::whole) value.flagbit = flagbit(value.text);
      break;
    case RuleKind::none: break;
  }
}

int matchtext(std::string_view text, std::string_view pattern) {
  PatternForm form = PatternForm::whole;
  std::size_t prefix = 0;
  takepatternapart(pattern, form, prefix);
  return matches(text, pattern, form, prefix) ? 1 : 0;
}

namespace {

[[gnu::always_inline]] inline int condition(const EngineRule& rule, const NodelistEntry& entry, Log& log, bool& met) {
  return testvalue(rule.conditionkind, rule.condition, false, entry, log, met);
}

[[gnu::always_inline]] inline int consequence(const EngineRule& rule, const NodelistEntry& entry, Log& log, bool& met) {
  const bool anyof = rule.combination == Combination::anyof;
  for (const RuleValue& value : rule.values) {
    const int holds = testvalue(rule.consequencekind, value, true, entry, log, met);
    if (holds < 0) return -1;
    if (anyof && holds == 1) return 1;
    if (!anyof && holds == 0) return 0;
  }
  return anyof ? 0 : 1;
}

bool factof(const EntryFacts& facts, std::uint32_t bit) { return ((facts[bit / 64] >> (bit % 64)) & 1) != 0; }

// The consequence from the facts, every value having its bit; without a
// branch on the entry's bits, which would often be mispredicted.
static_assert(std::tuple_size_v<EntryFacts> == std::tuple_size_v<decltype(RuleBits::valuemasks)>);

[[gnu::always_inline]] inline int consequencebits(const RuleBits& bits, const EntryFacts& facts) {
  std::uint64_t any = 0;
  std::uint64_t missing = 0;
  for (std::size_t w = bits.firstmask; w <= bits.lastmask; ++w) {
    any |= facts[w] & bits.valuemasks[w];
    missing |= ~facts[w] & bits.valuemasks[w];
  }
  return (bits.anyof ? any != 0 : missing == 0) ? 1 : 0;
}

}  // namespace

int testcondition(const EngineRule& rule, const NodelistEntry& entry, Log& log, bool& met) {
  return condition(rule, entry, log, met);
}

int testconsequence(const EngineRule& rule, const NodelistEntry& entry, Log& log, bool& met) {
  return consequence(rule, entry, log, met);
}

EntryFacts entryfacts(const NodelistEntry& entry, bool withflags) {
  EntryFacts facts{};
  if (withflags) std::copy(entry.flagnumbers.begin(), entry.flagnumbers.end(), facts.begin());
  std::uint64_t word = 0;
  const auto level = static_cast<std::uint32_t>(entry.position.level);
  const auto keyword = static_cast<std::uint32_t>(entry.position.keyword);
  if (level < 8) word |= std::uint64_t{1} << level;
  if (keyword < 24) word |= std::uint64_t{1} << (factkeyword - factlevel + keyword);
  word |= std::uint64_t{1} << (factalways - factlevel);
  for (const Connect c : {Connect::analog, Connect::isdn, Connect::internet, Connect::analogonly, Connect::isdnonly,
                          Connect::internetonly}) {
    if (connectholds(c, entry)) word |= std::uint64_t{1} << (factconnect - factlevel + static_cast<std::uint32_t>(c));
  }
  facts.back() = word;
  return facts;
}

void preparefact(RuleKind kind, RuleValue& value) {
  value.factbit = nofact;
  switch (kind) {
    case RuleKind::position:
      if (value.level != Level::none) value.factbit = factlevel + static_cast<std::uint32_t>(value.level);
      break;
    case RuleKind::keyword:
      if (value.keyword != Keyword::none) value.factbit = factkeyword + static_cast<std::uint32_t>(value.keyword);
      break;
    case RuleKind::connect:
      if (value.connect != Connect::none) value.factbit = factconnect + static_cast<std::uint32_t>(value.connect);
      break;
    case RuleKind::flag:
      if (value.flagtable != nullptr && value.flagnumber < NodelistEntry::numberedflags)
        value.factbit = value.flagnumber;
      break;
    // Every text begins with an empty prefix, and an area without a zone
    // is every area. (Not a flag's: an entry without flags has none.)
    case RuleKind::node:
    case RuleKind::location:
    case RuleKind::sysop:
    case RuleKind::phone:
    case RuleKind::baud:
    case RuleKind::tflag:
      if (value.form == PatternForm::prefix && value.prefix == 0) value.factbit = factalways;
      break;
    case RuleKind::area:
      if (value.zone == 0) value.factbit = factalways;
      break;
    default: break;
  }
}

std::uint64_t metrules(const RuleState& state, std::size_t first, const NodelistEntry& entry, const EntryFacts& facts,
                       bool withflags, Log& log, bool& met, std::uint64_t& broken) {
  const std::size_t end = std::min(state.rules.size(), first + 64);
  std::uint64_t mask = 0;
  std::uint64_t found = 0;
  std::uint64_t factsonly = 0;
  for (std::size_t i = first; i < end; ++i) {
    // Most conditions are one bit of the facts (a flag's only when they
    // hold the flags), taken without a branch on it.
    const RuleBits& test = state.bits[i];
    if (test.factbit != nofact && (test.factbit >= factlevel || withflags)) {
      mask |= static_cast<std::uint64_t>(factof(facts, test.factbit) != test.negated) << (i - first);
      // And so are most consequences.
      factsonly |= static_cast<std::uint64_t>(test.valuecount != 0 && (withflags || !test.flagvaluebits))
                   << (i - first);
      continue;
    }
    const int holds = condition(state.rules[i], entry, log, met);
    if (holds >= 0 && (test.negated ? holds == 0 : holds == 1)) mask |= std::uint64_t{1} << (i - first);
  }
  // Those met are broken or not at once, here; only the rest's
  // consequences are left to brokenrule.
  for (std::uint64_t left = mask & factsonly; left != 0; left &= left - 1) {
    const std::size_t i = static_cast<std::size_t>(__builtin_ctzll(left));
    const RuleBits& test = state.bits[first + i];
    found |= static_cast<std::uint64_t>((consequencebits(test, facts) != 0) == test.consequencenegated) << i;
  }
  broken = found;
  return mask & ~factsonly;
}

bool brokenrule(const RuleState& state, std::size_t rule, const NodelistEntry& entry, const EntryFacts& facts,
                bool withflags, Log& log, bool& met) {
  const RuleBits& bits = state.bits[rule];
  const int follows = bits.valuecount != 0 && (withflags || !bits.flagvaluebits)
                          ? consequencebits(bits, facts)
                          : consequence(state.rules[rule], entry, log, met);
  if (follows < 0) return false;
  return bits.consequencenegated ? follows == 1 : follows == 0;
}
