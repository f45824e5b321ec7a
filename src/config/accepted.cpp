/*
 * Reads lines made of an address pattern and a text pattern, and tells whether a finding is
 * covered by one of them. parseacceptedline checks the form of the address, and acceptedby writes
 * a position as zone:net/node and runs both patterns through wildcardmatch. A pattern must cover
 * its whole text, so a match on a part needs "*" around it.
 */
#include "config/accepted.h"

#include "common/text.h"

namespace {

bool isdigit(char c) { return c >= '0' && c <= '9'; }

// An address pattern can match some "zone:net/node": digits, ":" and "/"
// in that order (a "?" standing for a digit), and "*" where parts may be
// left out.
std::string addressproblem(std::string_view pattern) {
  for (const char c : pattern) {
    if (!isdigit(c) && c != ':' && c != '/' && c != '*' && c != '?')
      return "[accepted]: address " + std::string(pattern) + " is no zone:net/node pattern (digits, :, /, * and ?)";
  }
  const std::size_t colon = pattern.find(':');
  const std::size_t slash = pattern.find('/');
  const bool star = pattern.find('*') != std::string_view::npos;
  // Each second search starts one past the first hit, so "2:240:1/5" is refused for its second
  // colon.
  const bool once = pattern.find(':', colon + (colon == std::string_view::npos ? 0 : 1)) == std::string_view::npos &&
                    pattern.find('/', slash + (slash == std::string_view::npos ? 0 : 1)) == std::string_view::npos;
  const bool ordered = colon == std::string_view::npos || slash == std::string_view::npos || colon < slash;
  // Without a star both separators are needed: "2:240" is refused, "2:*" passes.
  const bool complete = star || (colon != std::string_view::npos && slash != std::string_view::npos);
  if (!once || !ordered || !complete)
    return "[accepted]: address " + std::string(pattern) + " is no zone:net/node pattern";
  return "";
}

bool samechar(char a, char b, bool casesensitive) { return casesensitive ? a == b : lowerchar(a) == lowerchar(b); }

}  // namespace

bool parseacceptedline(std::string_view line, AcceptedFinding& accepted, std::string& problem) {
  const std::string_view rest = striptrailingwhite(skipwhite(line));
  std::size_t end = 0;
  while (end < rest.size() && !iswhite(rest[end])) ++end;
  const std::string_view address = rest.substr(0, end);
  const std::string_view text = skipwhite(rest.substr(end));
  if (text.empty()) {
    problem = "[accepted]: " + std::string(rest) + ": an address pattern and a text are needed";
    return false;
  }
  // The problem text is empty on success, and accepted is written only after both checks, so a
  // refused line leaves it as it was.
  problem = addressproblem(address);
  if (!problem.empty()) return false;
  accepted.address = address;
  accepted.text = text;
  return true;
}

bool wildcardmatch(std::string_view text, std::string_view pattern, bool casesensitive) {
  // The last "*" met and the text position it stands for so far: on a
  // mismatch it takes one character more.
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || samechar(pattern[p], text[t], casesensitive))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Going back to the last star is enough. With "*ab" on "aab", the star first stands for
      // nothing and 'b' fails against the second 'a'; it then takes one 'a' and the rest fits.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left over stand for nothing; other characters left over mean the text was too short.
  return p == pattern.size();
}

bool acceptedby(const AcceptedList& list, const EntryPosition& position, std::string_view text) {
  if (list.lines.empty()) return false;
  const std::string address =
      std::to_string(position.zone) + ":" + std::to_string(position.net) + "/" + std::to_string(position.node);
  // A finding without detail ends in the blank before it.
  text = striptrailingwhite(text);
  for (const AcceptedFinding& line : list.lines) {
    // The address holds only digits and separators, so the list's case setting matters for the
    // text alone.
    if (wildcardmatch(address, line.address, true) && wildcardmatch(text, line.text, list.casesensitive)) return true;
  }
  return false;
}
