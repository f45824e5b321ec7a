/*
 * Packs findings into fixed-size records that refer to one shared arena of texts and a short list
 * of check names. writeerror appends the text and then the record pointing at it; recordtext and
 * positionof read both back. Since a record holds offsets and indexes instead of pointers, it
 * means something only beside the Findings it belongs to. Joining two Findings therefore shifts
 * each text offset and translates each name index before the records move, and leaves the source
 * empty.
 */
#include "output/findings.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>

#include "common/littleendian.h"

namespace {

// Names are few (a check each): a search of the list costs less than a
// map, and the same name is asked again for every finding of a check.
std::uint16_t checkindex(Findings& findings, std::string_view check) {
  // Compares pointer and length, not characters, so a repeated name costs no search. An equal name
  // at another address misses here and is found by content below.
  if (check.data() == findings.lastcheck.data() && check.size() == findings.lastcheck.size())
    return findings.lastcheckindex;
  const auto found = std::find(findings.checks.begin(), findings.checks.end(), check);
  // An index has 16 bits: 65536 names fit, numbered 0 to 65535, and one more new name throws.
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

// Subtracts instead of adding so that the sum cannot overflow; the min keeps the difference from
// wrapping below zero. With size 4294967290, 5 more bytes pass and 6 throw.
void checktextsroom(std::size_t size, std::size_t more) {
  if (more > textsmax - std::min(size, textsmax)) throw std::bad_alloc();
}

// Six positions and four 32-bit fields take 40 bytes, the 16-bit check and two single bytes the
// last 4, with no padding.
static_assert(sizeof(Finding) == 44);

// A keyword's code and a line that Finding keeps in its own bytes; the
// others stand before the text, the code in 4 bytes and the line in 8.
constexpr std::int64_t linesinline = std::int64_t{1} << 40;
constexpr std::size_t widesize = 12;

// Code 254 is the last that fits, as 255 is the wide mark; a line below 2^40 leaves at most 8 bits
// for linehigh.
bool fitsinline(std::int32_t code, std::int64_t line) {
  return code >= 0 && code < Finding::wide && line >= 0 && line < linesinline;
}

const unsigned char* bytesat(const Findings& findings, std::size_t at) {
  return reinterpret_cast<const unsigned char*>(findings.texts.data() + at);
}

}  // namespace

void writeerror(Findings& findings, const EntryPosition& position, std::string_view message, std::string_view detail) {
  writeerror(findings, position, findings.line, message, detail);
}

void writeerror(Findings& findings, const EntryPosition& position, std::int64_t line, std::string_view message,
                std::string_view detail) {
  const std::int32_t code = codeof(position.keyword);
  const bool wide = !fitsinline(code, line);
  std::string& texts = findings.texts;
  // Checked before the arena grows, counting the wide prefix and the blank between message and
  // detail.
  checktextsroom(texts.size(), (wide ? widesize : 0) + message.size() + 1 + detail.size());
  if (wide) {
    appendlittleendian(texts, static_cast<std::uint32_t>(code), 4);
    appendlittleendian(texts, static_cast<std::uint64_t>(line), 8);
  }
  Finding finding;
  finding.zone = position.zone;
  finding.region = position.region;
  finding.host = position.host;
  finding.hub = position.hub;
  finding.net = position.net;
  finding.node = position.node;
  finding.keyword = wide ? Finding::wide : static_cast<std::uint8_t>(code);
  finding.linelow = wide ? 0 : static_cast<std::uint32_t>(line);
  finding.linehigh = wide ? 0 : static_cast<std::uint8_t>(line >> 32);
  // Taken after the wide prefix is appended, so textat points at the message itself: the line lies
  // at textat - 8 and the code at textat - 12.
  finding.textat = static_cast<std::uint32_t>(texts.size());
  finding.textsize = static_cast<std::uint32_t>(message.size() + 1 + detail.size());
  finding.messagesize = static_cast<std::uint32_t>(message.size());
  finding.check = checkindex(findings, findings.check);
  texts.append(message);
  texts += ' ';
  texts.append(detail);
  findings.records.push_back(finding);
  ++findings.count;
}

void appendfindings(Findings& to, Findings&& from) {
  // With no records and just the empty name, nothing in to needs translating, so from's vectors
  // are taken over whole with their offsets and indexes unchanged.
  if (to.records.empty() && to.checks.size() == 1) {
    to.records = std::move(from.records);
    to.texts = std::move(from.texts);
    to.checks = std::move(from.checks);
    to.count += from.count;
    // lastcheckindex is still 0 here, which stays right for the cleared name because entry 0 is
    // the empty name in both lists.
    to.lastcheck = {};
    from = Findings{};
    return;
  }
  checktextsroom(to.texts.size(), from.texts.size());
  const auto base = static_cast<std::uint32_t>(to.texts.size());
  to.texts.append(from.texts);
  std::vector<std::uint16_t> index(from.checks.size());
  // Maps from's name numbers to to's, adding names to lacks: if "rules" is 1 in from and 4 in to,
  // index[1] is 4.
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
    // The arena moves as one block, wide prefixes included, so one shift keeps each prefix
    // directly before its text.
    finding.textat += base;
    finding.check = index[finding.check];
  }
  // Just the records take the place at; their texts stay at the arena's end. A larger at is cut to
  // the record count.
  to.records.insert(to.records.begin() + static_cast<std::ptrdiff_t>(std::min(at, to.records.size())),
                    from.records.begin(), from.records.end());
  to.count += from.count;
  from = Findings{};
}

// The text is a view into the arena, so it must not be used after findings.texts changes.
RecordText recordtext(const Findings& findings, const Finding& finding) {
  const std::int64_t line = finding.keyword != Finding::wide
                                ? static_cast<std::int64_t>((std::uint64_t{finding.linehigh} << 32) | finding.linelow)
                                : getint64(bytesat(findings, finding.textat - 8));
  return RecordText{std::string_view(findings.texts).substr(finding.textat, finding.textsize), finding.messagesize,
                    line, findings.checks[finding.check]};
}

EntryPosition positionof(const Findings& findings, const Finding& finding) {
  const std::int32_t code =
      finding.keyword != Finding::wide ? finding.keyword : getint32(bytesat(findings, finding.textat - widesize));
  return EntryPosition{
      Level::none, static_cast<Keyword>(code), finding.zone, finding.region, finding.host, finding.hub, finding.net,
      finding.node};
}
