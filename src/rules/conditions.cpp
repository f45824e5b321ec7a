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

int incorrectvalue(Log& log) {
  writelog(log, markinfo, "Incorrect rule found in configuration file.", "");
  return -1;
}

// The value is lower-cased at its first examination, so later messages
// show the form that was compared, and its word is looked up once: the
// value gives the same answer every time. An incorrect value is still
// logged at every examination.
void examineword(RuleKind kind, RuleValue& value) {
  lowercase(value.text);
  switch (kind) {
    case RuleKind::position: value.level = wordcode(value.text, positionwords); break;
    case RuleKind::keyword: value.keyword = wordcode(value.text, keywordwords); break;
    case RuleKind::connect: value.connect = wordcode(value.text, connectwords); break;
    default: break;
  }
  value.examined = true;
}

int testword(RuleKind kind, RuleValue& value, const NodelistEntry& e, Log& log) {
  if (!value.examined) examineword(kind, value);
  switch (kind) {
    case RuleKind::position:
      if (value.level == Level::none) return incorrectvalue(log);
      return e.position.level == value.level ? 1 : 0;
    case RuleKind::keyword:
      if (value.keyword == Keyword::none) return incorrectvalue(log);
      return e.position.keyword == value.keyword ? 1 : 0;
    default:
      if (value.connect == Connect::none) return incorrectvalue(log);
      return connectholds(value.connect, e) ? 1 : 0;
  }
}

// The next part of an area value: the text after the ":" at or after
// `from`, or false when there is none.
bool nextpart(std::string_view value, std::size_t& from, std::int32_t& number) {
  const std::size_t colon = value.find(':', from);
  if (colon == std::string_view::npos) return false;
  from = colon + 1;
  number = readinteger(value.substr(from));
  return true;
}

// The area tests, Z:R:H:H. In a condition a zero region or host stands for
// that part alone; in a list value a zero (or missing) part ends the
// comparison with a match.
bool areamatches(std::string_view value, const EntryPosition& p, bool inlist) {
  const std::int32_t zone = readinteger(value);
  if (zone == 0) return true;
  if (zone != p.zone) return false;
  const std::int32_t wanted[] = {p.region, p.host, p.hub};
  std::size_t from = 0;
  for (const std::int32_t have : wanted) {
    std::int32_t part = 0;
    if (!nextpart(value, from, part)) return true;
    if (part == 0) {
      if (inlist) return true;
      continue;
    }
    if (part != have) return false;
  }
  return true;
}

// A pattern taken apart once: where its first wildcard is, and whether a
// "*" follows (then only the text before the first wildcard counts).
struct Pattern {
  std::string_view text;
  std::size_t wild = std::string_view::npos;
  bool star = false;
};

Pattern compilepattern(std::string_view text) {
  Pattern p{text};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '*' && c != '?') continue;
    if (p.wild == std::string_view::npos) p.wild = i;
    if (c == '*') {
      p.star = true;
      break;
    }
  }
  return p;
}

bool matches(std::string_view text, const Pattern& p) {
  if (p.wild == std::string_view::npos) return sametext(text, p.text);
  if (!p.star && text.size() != p.text.size()) return false;
  return beginswith(text, p.text.substr(0, p.wild));
}

bool anyflagmatches(const NodelistEntry& e, std::string_view pattern) {
  const Pattern p = compilepattern(pattern);
  // Most rules name flags an entry does not have: its flag bits say so.
  if (p.wild == std::string_view::npos && (e.flagbits & flagbit(pattern)) == 0) return false;
  const auto match = [&p](std::string_view flag) { return matches(flag, p); };
  return std::any_of(e.normalflags.begin(), e.normalflags.end(), match) ||
         std::any_of(e.userflags.begin(), e.userflags.end(), match);
}

// One value of the given kind; `inlist` selects the list form of the area
// test.
int testvalue(RuleKind kind, RuleValue& value, bool inlist, const NodelistEntry& e, Log& log) {
  switch (kind) {
    case RuleKind::position:
    case RuleKind::keyword:
    case RuleKind::connect: return testword(kind, value, e, log);
    case RuleKind::area: return areamatches(value.text, e.position, inlist) ? 1 : 0;
    case RuleKind::node: return matchtext(e.nodefield, value.text);
    case RuleKind::location: return matchtext(e.locationfield, value.text);
    case RuleKind::sysop: return matchtext(e.sysopfield, value.text);
    case RuleKind::phone: return matchtext(e.phonefield, value.text);
    case RuleKind::baud: return matchtext(e.baudfield, value.text);
    case RuleKind::flag: return anyflagmatches(e, value.text) ? 1 : 0;
    case RuleKind::tflag: return matchtext(e.tflag, value.text);
    case RuleKind::none: break;
  }
  // The reader accepts no other kind; a hand-made rule is not trusted.
  return incorrectvalue(log);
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

}  // namespace

std::string wordproblem(RuleKind kind, std::string_view value) {
  switch (kind) {
    case RuleKind::position: return wordlistproblem(value, positionwords, "position");
    case RuleKind::keyword: return wordlistproblem(value, keywordwords, "keyword");
    case RuleKind::connect: return wordlistproblem(value, connectwords, "connect");
    default: return "";
  }
}

int matchtext(std::string_view text, std::string_view pattern) {
  return matches(text, compilepattern(pattern)) ? 1 : 0;
}

int testcondition(EngineRule& rule, const NodelistEntry& entry, Log& log) {
  return testvalue(rule.conditionkind, rule.condition, false, entry, log);
}

int testconsequence(EngineRule& rule, const NodelistEntry& entry, Log& log) {
  const bool anyof = rule.combination == Combination::anyof;
  for (RuleValue& value : rule.values) {
    const int holds = testvalue(rule.consequencekind, value, true, entry, log);
    if (holds < 0) return -1;
    if (anyof && holds == 1) return 1;
    if (!anyof && holds == 0) return 0;
  }
  return anyof ? 0 : 1;
}
