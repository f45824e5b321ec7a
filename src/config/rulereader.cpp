/*
 * Turns lines such as "if not keyword(hub) then flag or (CM,MO)" into Rule records in one
 * left-to-right pass. parse fills the record and answers with a reason, empty on success;
 * parserule resets the record beforehand, logs a refusal and hands the reason on. readrules feeds
 * it line after line and appends what is accepted to settings.rules. Values are folded to lower
 * case while a line is parsed, so settings.checkcasesensitive must hold its final value before any
 * rule is read.
 */
#include "config/rulereader.h"

#include <array>

#include "common/text.h"

namespace {

// The order is tied to RuleKind: rulekindof turns index i into the value i + 1, so "area" at index
// 1 becomes 2. Inserting or moving a word shifts the kinds after it.
constexpr std::array<std::string_view, 11> kindwords{
    "position", "area", "keyword", "node", "location", "sysop", "phone", "baud", "flag", "connect", "tflag",
};

// A cursor over the rule line; words of the language are prefixes compared
// without regard to case, so nothing has to follow them.
struct Cursor {
  std::string_view text;
  std::size_t pos = 0;

  void skipwhite() {
    while (pos < text.size() && iswhite(text[pos])) ++pos;
  }
  // Moves past the word only on a match, so a failed take leaves the cursor in place for the next
  // alternative. On "notflag", take("not") leaves "flag".
  bool take(std::string_view word) {
    if (!startswithnocase(text.substr(pos), word)) return false;
    pos += word.size();
    return true;
  }
  bool at(char c) const { return pos < text.size() && text[pos] == c; }
  // The result is an index into the whole text, not an offset from pos, so it can be used on line
  // directly.
  std::size_t find(char c) const { return text.find(c, pos); }
};

// T-flag values keep their case; all others follow checkcasesensitive.
void applycaserule(std::string& value, RuleKind kind, const Settings& settings) {
  if (!settings.checkcasesensitive && kind != RuleKind::tflag) lowercase(value);
}

// Empty when the line reads; otherwise why it does not, as the
// configuration check says it.
std::string parse(std::string_view line, Rule& rule, const Settings& settings) {
  Cursor c{line};

  c.skipwhite();
  if (!c.take("if")) return "no \"if\" at the start";
  c.skipwhite();
  // No kind word starts with "not" ("node" differs at the third letter), so this prefix test
  // cannot swallow part of a kind.
  rule.conditionsense = c.take("not") ? Sense::negated : Sense::plain;

  c.skipwhite();
  const std::size_t open = c.find('(');
  if (open == std::string_view::npos) return "no \"(\" after the condition kind";
  const std::string_view conditionword = striptrailingwhite(line.substr(c.pos, open - c.pos));
  rule.conditionkind = rulekindof(conditionword);
  if (rule.conditionkind == RuleKind::none) return "unknown condition kind \"" + std::string(conditionword) + "\"";
  // The first ")" ends the value; there is no nesting or escaping. Blanks inside the parentheses
  // stay part of the value.
  const std::size_t close = line.find(')', open + 1);
  if (close == std::string_view::npos) return "no \")\" after the condition value";
  if (close == open + 1) return "no condition value";
  rule.conditionvalue = line.substr(open + 1, close - open - 1);
  // Needs conditionkind to be set already, since the T-flag exception depends on it.
  applycaserule(rule.conditionvalue, rule.conditionkind, settings);
  c.pos = close + 1;

  c.skipwhite();
  if (!c.take("then")) return "no \"then\" after the condition";
  c.skipwhite();
  rule.consequencesense = c.take("not") ? Sense::negated : Sense::plain;

  c.skipwhite();
  const std::size_t wordstart = c.pos;
  while (c.pos < line.size() && !iswhite(line[c.pos])) ++c.pos;
  const std::string_view consequenceword = line.substr(wordstart, c.pos - wordstart);
  // Without "(" in the word, find gives npos and kindword is the whole word. For "flag(CM)" it is
  // "flag", and the difference in length triggers the refusal below.
  const std::string_view kindword = consequenceword.substr(0, consequenceword.find('('));
  // Empty when the line ends after "then" or "not", and also when the word starts with "(", as in
  // "then not (CM)".
  if (kindword.empty()) return "no consequence kind after \"then\"";
  // The consequence word must be followed by white space.
  if (kindword.size() < consequenceword.size())
    return "no blank after the consequence kind \"" + std::string(kindword) + "\"";
  if (c.pos == line.size()) return "no values after the consequence kind";
  rule.consequencekind = rulekindof(consequenceword);
  if (rule.consequencekind == RuleKind::none)
    return "unknown consequence kind \"" + std::string(consequenceword) + "\"";

  c.skipwhite();
  // "(" is tested before "or", and "or" before "and".
  if (c.at('(')) {  // NOLINT(bugprone-branch-clone)
    // The cursor stays on "(", so the search for the list below finds this same one.
    rule.combination = Combination::allof;
  } else if (c.take("or")) {
    rule.combination = Combination::anyof;
  } else if (c.take("and")) {
    rule.combination = Combination::allof;
  } else {
    return "no \"or\", \"and\" or \"(\" after the consequence kind";
  }

  // Whatever stands between the connective and "(" and after ")" is ignored.
  const std::size_t listopen = c.find('(');
  if (listopen == std::string_view::npos) return "no \"(\" before the values";
  const std::size_t listclose = line.find(')', listopen + 1);
  if (listclose == std::string_view::npos) return "no \")\" after the values";
  if (listclose == listopen + 1) return "no values";
  const std::string_view list = line.substr(listopen + 1, listclose - listopen - 1);

  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? list.size() : comma;
    // Skips empty entries. In "CM,,MO" the commas are at 2 and 3: start 0 yields "CM", start 3
    // equals end 3 and yields nothing, start 4 yields "MO".
    if (end > start) {
      std::string value(list.substr(start, end - start));
      applycaserule(value, rule.consequencekind, settings);
      rule.values.push_back(std::move(value));
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return rule.values.empty() ? "no values" : "";
}

}  // namespace

RuleKind rulekindof(std::string_view word) {
  for (std::size_t i = 0; i < kindwords.size(); ++i) {
    if (equalsnocase(word, kindwords[i])) return static_cast<RuleKind>(i + 1);
  }
  return RuleKind::none;
}

bool parserule(std::string_view line, Rule& rule, const Settings& settings, Log& log, std::string* reason) {
  // parse appends to values and may stop halfway, so leftovers of an earlier line must go first.
  // After a refusal the record can be partly filled.
  rule = Rule{};
  std::string why = parse(line, rule, settings);
  // Must be worked out before why is moved from below.
  const bool accepted = why.empty();
  if (!accepted) writelog(log, markinfo, "Incorrect rule found in configuration file.", "");
  if (reason != nullptr) *reason = std::move(why);
  return accepted;
}

int readrules(TextReader& configfile, Settings& settings, Log& log, ConfigCheck* check) {
  settings.rules.clear();
  int incorrect = 0;
  Rule rule;
  std::string line;
  std::string reason;
  while (configfile.readline(line)) {
    const std::string_view rest = skipwhite(line);
    if (rest.empty() || rest.front() == ';') continue;
    // The section line has already been taken from configfile when the loop stops here.
    if (rest.front() == '[') break;
    if (parserule(line, rule, settings, log, &reason)) {
      // The moved-from record can be reused because parserule assigns a fresh Rule before parsing.
      settings.rules.push_back(std::move(rule));
      noterule(check, configfile.linenumber(), striptrailingwhite(rest));
    } else {
      ++incorrect;
      noteproblem(check, configfile.linenumber(),
                  "incorrect rule (" + reason + "): " + std::string(striptrailingwhite(rest)));
    }
  }
  return incorrect;
}
