#include "checks/fieldchecks.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "report/errorrecord.h"

namespace {

// "(c)" or "(n)": the detail of the checks that name one character or number.
std::string parenthesised(char c) { return std::string("(") + c + ")"; }
std::string parenthesised(std::int32_t n) { return "(" + std::to_string(n) + ")"; }

int finding(const NodelistEntry& entry, ProgramFiles& files, std::string_view message, std::string_view detail) {
  writeerror(files, entry, message, detail);
  return 1;
}

int emptyfield(std::string_view field, const NodelistEntry& entry, ProgramFiles& files, std::string_view message) {
  return field.empty() ? finding(entry, files, message, "") : 0;
}

}  // namespace

int checkascii(const NodelistEntry& entry, ProgramFiles& files) {
  const auto length = std::min(static_cast<std::size_t>(std::max(entry.length, 0)), entry.line.size());
  // Skip the words of eight good bytes (NULs, 33 to 126) quickly; the
  // first word with another byte is looked at byte by byte.
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    const std::uint64_t x = loadword(entry.line.data() + i);
    if ((x & bytehighs) != 0) break;
    const std::uint64_t y = x | (zerobytes(x) >> 1);  // NULs read as '@'
    const std::uint64_t below33 = (y - byteones * 33) & ~y & bytehighs;
    const std::uint64_t above126 = (y + byteones * (127 - 126)) & bytehighs;
    if ((below33 | above126) != 0) break;
  }
  for (; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(entry.line[i]);
    // The parser's field and flag separators are not part of the text.
    if (byte == 0) continue;
    if (byte < 33 || byte > 126) return finding(entry, files, "Illegal ASCII", parenthesised(entry.line[i]));
  }
  return 0;
}

int checknumberfield(const NodelistEntry& entry, const Settings& settings, ProgramFiles& files) {
  if (entry.number >= settings.numberfieldmin && entry.number <= settings.numberfieldmax) return 0;
  return finding(entry, files, "Illegal Number", parenthesised(entry.number));
}

int checknodefieldempty(const NodelistEntry& entry, ProgramFiles& files) {
  return emptyfield(entry.nodefield, entry, files, "Empty node field.");
}

int checklocationfieldempty(const NodelistEntry& entry, ProgramFiles& files) {
  return emptyfield(entry.locationfield, entry, files, "Empty location field.");
}

int checksysopfieldempty(const NodelistEntry& entry, ProgramFiles& files) {
  return emptyfield(entry.sysopfield, entry, files, "Empty sysop field.");
}

int checkphonefieldempty(const NodelistEntry& entry, ProgramFiles& files) {
  return emptyfield(entry.phonefield, entry, files, "Empty phone field.");
}

int checkphonesubfields(const NodelistEntry& entry, const Settings& settings, ProgramFiles& files) {
  const std::string_view phone = entry.phonefield;
  if (phone.empty()) return 0;
  const auto hyphens = static_cast<std::int32_t>(std::count(phone.begin(), phone.end(), '-'));
  if (hyphens >= settings.numberphonesubfields - 1) return 0;
  return finding(entry, files, "Too less phone subfields.", parenthesised(hyphens + 1));
}

int checkphoneascii(const NodelistEntry& entry, const Settings& settings, ProgramFiles& files) {
  const std::string_view phone = entry.phonefield;
  if (phone.empty()) return 0;
  // Without case sensitivity the parser has lower-cased the line already.
  const std::string_view unpublished = settings.checkcasesensitive ? "-Unpublished-" : "-unpublished-";
  if (phone == unpublished) return 0;
  for (const char c : phone) {
    if ((c < '0' || c > '9') && c != '-') return finding(entry, files, "Illegal char in phone field", parenthesised(c));
  }
  return 0;
}

int checkbaudfieldempty(const NodelistEntry& entry, ProgramFiles& files) {
  return emptyfield(entry.baudfield, entry, files, "Empty baud field.");
}

int checkbaudrates(const NodelistEntry& entry, const Settings& settings, ProgramFiles& files) {
  const std::vector<std::string>& rates = settings.baudrates.items;
  const std::string_view baud = entry.baudfield;
  // An empty field is checkbaudfieldempty's finding; no list, no check.
  if (rates.empty() || baud.empty()) return 0;
  if (std::find(rates.begin(), rates.end(), baud) != rates.end()) return 0;
  return finding(entry, files, "Illegal baud rate", baud);
}
