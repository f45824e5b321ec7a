#include "rules/conditions.h"

#include <algorithm>
#include <string>

#include "common/text.h"
#include "run/log.h"

namespace {

struct Word {
  std::string_view text;
  std::int32_t code;
};

constexpr Word positionwords[] = {{"zia", 1}, {"ria", 2}, {"host", 3}, {"hub", 4}};

constexpr Word keywordwords[] = {
    {"zone", keywordzone}, {"region", keywordregion}, {"host", keywordhost},
    {"hub", keywordhub},   {"node", keywordnode},     {"hold", keywordhold},
    {"down", keyworddown}, {"pvt", keywordpvt},       {"point", keywordpoint},
};

enum ConnectWord : std::int32_t {
  connectanalogword = 1,
  connectisdnword,
  connectinternetword,
  connectanalogonlyword,
  connectisdnonlyword,
  connectinternetonlyword,
};

constexpr Word connectwords[] = {
    {"analog", connectanalogword},         {"isdn", connectisdnword},         {"internet", connectinternetword},
    {"analogonly", connectanalogonlyword}, {"isdnonly", connectisdnonlyword}, {"internetonly", connectinternetonlyword},
};

template <std::size_t N>
std::int32_t wordcode(std::string_view value, const Word (&words)[N]) {
  for (const Word& w : words) {
    if (sametext(w.text, value)) return w.code;
  }
  return 0;
}

bool connectholds(std::int32_t word, const NodelistEntry& e) {
  const bool a = e.connectanalog != 0;
  const bool i = e.connectisdn != 0;
  const bool n = e.connectinternet != 0;
  switch (word) {
    case connectanalogword: return a;
    case connectisdnword: return i;
    case connectinternetword: return n;
    case connectanalogonlyword: return a && !i && !n;
    case connectisdnonlyword: return i && !a && !n;
    case connectinternetonlyword: return n && !a && !i;
    default: return false;
  }
}

int incorrectvalue(ProgramFiles& files) {
  writelog(files.logfile.get(), "*", "Incorrect rule found in configuration file.", "");
  return -1;
}

// The value is lower-cased in the rule itself, so later messages show the
// form that was compared.
// Once a value has been lower-cased and found to be a word, `word` keeps
// the word's code: the value would give the same answer every time.
int testword(std::int32_t kind, std::string& value, std::int32_t& word, const NodelistEntry& e, ProgramFiles& files) {
  if (word == 0) {
    lowercase(value);
    switch (kind) {
      case rulekindposition: word = wordcode(value, positionwords); break;
      case rulekindkeyword: word = wordcode(value, keywordwords); break;
      case rulekindconnect: word = wordcode(value, connectwords); break;
      default: break;
    }
    if (word == 0) return incorrectvalue(files);
  }
  switch (kind) {
    case rulekindposition: return e.level == word ? 1 : 0;
    case rulekindkeyword: return e.keyword == word ? 1 : 0;
    default: return connectholds(word, e) ? 1 : 0;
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
bool areamatches(std::string_view value, const NodelistEntry& e, bool inlist) {
  const std::int32_t zone = readinteger(value);
  if (zone == 0) return true;
  if (zone != e.zone) return false;
  const std::int32_t wanted[] = {e.region, e.host, e.hub};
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
int testvalue(std::int32_t kind, std::string& value, std::int32_t& word, bool inlist, const NodelistEntry& e,
              ProgramFiles& files) {
  switch (kind) {
    case rulekindposition:
    case rulekindkeyword:
    case rulekindconnect: return testword(kind, value, word, e, files);
    case rulekindarea: return areamatches(value, e, inlist) ? 1 : 0;
    case rulekindnode: return matchtext(e.nodefield, value);
    case rulekindlocation: return matchtext(e.locationfield, value);
    case rulekindsysop: return matchtext(e.sysopfield, value);
    case rulekindphone: return matchtext(e.phonefield, value);
    case rulekindbaud: return matchtext(e.baudfield, value);
    case rulekindflag: return anyflagmatches(e, value) ? 1 : 0;
    case rulekindtflag: return matchtext(e.tflag, value);
    default:
      // The reader accepts no other kind; a hand-made record is not trusted.
      return incorrectvalue(files);
  }
}

}  // namespace

int matchtext(std::string_view text, std::string_view pattern) {
  return matches(text, compilepattern(pattern)) ? 1 : 0;
}

int testcondition(Rule& rule, const NodelistEntry& entry, const Settings&, ProgramFiles& files) {
  return testvalue(rule.conditionkind, rule.conditionvalue, rule.conditionword, false, entry, files);
}

int testconsequence(Rule& rule, const NodelistEntry& entry, const Settings&, ProgramFiles& files) {
  const bool anyof = rule.combination == combinationanyof;
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(rule.valuecount, 0)), rule.values.size());
  if (rule.valuewords.size() < count) rule.valuewords.resize(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const int holds = testvalue(rule.consequencekind, rule.values[i], rule.valuewords[i], true, entry, files);
    if (holds < 0) return -1;
    if (anyof && holds == 1) return 1;
    if (!anyof && holds == 0) return 0;
  }
  return anyof ? 0 : 1;
}
