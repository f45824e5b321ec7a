#include "output/findings.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>

namespace {

// Names are few (a check each): a search of the list costs less than a
// map, and the same name is asked again for every finding of a check.
std::uint16_t checkindex(Findings& findings, std::string_view check) {
  if (check.data() == findings.lastcheck.data() && check.size() == findings.lastcheck.size())
    return findings.lastcheckindex;
  const auto found = std::find(findings.checks.begin(), findings.checks.end(), check);
  if (found == findings.checks.end() && findings.checks.size() > std::numeric_limits<std::uint16_t>::max())
    throw std::bad_alloc();
  const auto index = static_cast<std::uint16_t>(found - findings.checks.begin());
  if (found == findings.checks.end()) findings.checks.push_back(check);
  findings.lastcheck = check;
  findings.lastcheckindex = index;
  return index;
}

// Texts of Findings end below 4 GiB, so that Finding holds their places in
// 32 bits.
constexpr std::size_t textsmax = std::numeric_limits<std::uint32_t>::max();

void checktextsroom(std::size_t size, std::size_t more) {
  if (more > textsmax - std::min(size, textsmax)) throw std::bad_alloc();
}

}  // namespace

void writeerror(Findings& findings, const EntryPosition& position, std::string_view message, std::string_view detail) {
  writeerror(findings, position, findings.line, message, detail);
}

void writeerror(Findings& findings, const EntryPosition& position, std::int64_t line, std::string_view message,
                std::string_view detail) {
  checktextsroom(findings.texts.size(), message.size() + 1 + detail.size());
  Finding finding;
  finding.position = position;
  finding.position.level = Level::none;
  finding.line = line;
  finding.textat = static_cast<std::uint32_t>(findings.texts.size());
  finding.textsize = static_cast<std::uint32_t>(message.size() + 1 + detail.size());
  finding.messagesize = static_cast<std::uint32_t>(message.size());
  finding.check = checkindex(findings, findings.check);
  std::string& texts = findings.texts;
  texts.append(message);
  texts += ' ';
  texts.append(detail);
  findings.records.push_back(finding);
  ++findings.count;
}

void appendfindings(Findings& to, Findings&& from) {
  if (to.records.empty() && to.checks.size() == 1) {
    to.records = std::move(from.records);
    to.texts = std::move(from.texts);
    to.checks = std::move(from.checks);
    to.count += from.count;
    to.lastcheck = {};
    from = Findings{};
    return;
  }
  checktextsroom(to.texts.size(), from.texts.size());
  const auto base = static_cast<std::uint32_t>(to.texts.size());
  to.texts.append(from.texts);
  std::vector<std::uint16_t> index(from.checks.size());
  for (std::size_t i = 0; i < from.checks.size(); ++i) index[i] = checkindex(to, from.checks[i]);
  for (Finding finding : from.records) {
    finding.textat += base;
    finding.check = index[finding.check];
    to.records.push_back(finding);
  }
  to.count += from.count;
  from = Findings{};
}

void insertfindings(Findings& to, std::size_t at, Findings&& from) {
  if (from.records.empty()) return;
  checktextsroom(to.texts.size(), from.texts.size());
  const auto base = static_cast<std::uint32_t>(to.texts.size());
  to.texts.append(from.texts);
  std::vector<std::uint16_t> index(from.checks.size());
  for (std::size_t i = 0; i < from.checks.size(); ++i) index[i] = checkindex(to, from.checks[i]);
  for (Finding& finding : from.records) {
    finding.textat += base;
    finding.check = index[finding.check];
  }
  to.records.insert(to.records.begin() + static_cast<std::ptrdiff_t>(std::min(at, to.records.size())),
                    from.records.begin(), from.records.end());
  to.count += from.count;
  from = Findings{};
}

void releaserecords(Findings& findings) { std::vector<Finding>().swap(findings.records); }

RecordText recordtext(const Findings& findings, const Finding& finding) {
  return RecordText{std::string_view(findings.texts).substr(finding.textat, finding.textsize), finding.messagesize,
                    finding.line, findings.checks[finding.check]};
}
