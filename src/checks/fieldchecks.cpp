#include "checks/fieldchecks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/text.h"
#include "nodelist/parser.h"

namespace {

// "(c)" or "(n)": the detail of the checks that name one character or number.
std::string parenthesised(char c) { return std::string("(") + c + ")"; }
std::string parenthesised(std::int32_t n) { return "(" + std::to_string(n) + ")"; }

void emptyfield(std::string_view field, const NodelistEntry& entry, Findings& findings, std::string_view message) {
  if (field.empty()) writeerror(findings, entry.position, message, "");
}

}  // namespace

void checkascii(NodelistEntry& entry, const Settings&, Findings& findings) {
  // The parser looked at every byte as it found the commas.
  if (entry.printable) return;
  const std::size_t length = std::min(entry.length, entry.line.size());
  // Skip the blocks of good bytes (NULs, 33 to 126) quickly, sixteen at a
  // time where SSE2 is there, else eight; the first block with another
  // byte is looked at byte by byte.
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(33 - 1);
  const __m128i above = _mm_set1_epi8(126 + 1);
  const auto goodblock = [&](std::size_t at) {
    // Signed: the bytes above 127 are below 33.
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry.line.data() + at));
    const __m128i good = _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(x, below), _mm_cmplt_epi8(x, above)),
                                      _mm_cmpeq_epi8(x, _mm_setzero_si128()));
    return _mm_movemask_epi8(good) == 0xffff;
  };
  for (; i + 16 <= length; i += 16) {
    if (!goodblock(i)) break;
  }
  // The rest in the block that ends with the line: the bytes before it were good.
  if (i < length && length >= 16 && i + 16 > length && goodblock(length - 16)) i = length;
#endif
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
    if (byte < 33 || byte > 126) {
      writeerror(findings, entry.position, "Illegal ASCII", parenthesised(entry.line[i]));
      return;
    }
  }
}

void checknumberfield(NodelistEntry& entry, const Settings& settings, Findings& findings) {
  if (entry.number >= settings.numberfieldmin && entry.number <= settings.numberfieldmax) return;
  writeerror(findings, entry.position, "Illegal Number", parenthesised(entry.number));
}

void checknodefieldempty(NodelistEntry& entry, const Settings&, Findings& findings) {
  emptyfield(entry.nodefield, entry, findings, "Empty node field.");
}

void checklocationfieldempty(NodelistEntry& entry, const Settings&, Findings& findings) {
  emptyfield(entry.locationfield, entry, findings, "Empty location field.");
}

void checksysopfieldempty(NodelistEntry& entry, const Settings&, Findings& findings) {
  emptyfield(entry.sysopfield, entry, findings, "Empty sysop field.");
}

void checkphonefieldempty(NodelistEntry& entry, const Settings&, Findings& findings) {
  emptyfield(entry.phonefield, entry, findings, "Empty phone field.");
}

void checkphonesubfields(NodelistEntry& entry, const Settings& settings, Findings& findings) {
  const std::string_view phone = entry.phonefield;
  if (phone.empty()) return;
  // A placeholder of [phone placeholders] is no number; "-Unpublished-"
  // without the section is counted as it always was.
  if (settings.phoneplaceholders.count() > 0 && phoneisplaceholder(entry, settings)) return;
  const auto hyphens = static_cast<std::int32_t>(std::count(phone.begin(), phone.end(), '-'));
  if (hyphens >= settings.numberphonesubfields - 1) return;
  writeerror(findings, entry.position, "Too less phone subfields.", parenthesised(hyphens + 1));
}

void checkphoneascii(NodelistEntry& entry, const Settings& settings, Findings& findings) {
  const std::string_view phone = entry.phonefield;
  if (phone.empty() || phoneisplaceholder(entry, settings)) return;
  for (const char c : phone) {
    if ((c < '0' || c > '9') && c != '-') {
      writeerror(findings, entry.position, "Illegal char in phone field", parenthesised(c));
      return;
    }
  }
}

void checkbaudfieldempty(NodelistEntry& entry, const Settings&, Findings& findings) {
  emptyfield(entry.baudfield, entry, findings, "Empty baud field.");
}

void checkbaudrates(NodelistEntry& entry, const Settings& settings, Findings& findings) {
  const std::vector<std::string>& rates = settings.baudrates.items;
  const std::string_view baud = entry.baudfield;
  // An empty field is checkbaudfieldempty's finding; no list, no check.
  if (rates.empty() || baud.empty()) return;
  // A few short items: compared in place, no call of memcmp per item.
  if (std::any_of(rates.begin(), rates.end(), [baud](const std::string& rate) { return sametext(rate, baud); })) return;
  writeerror(findings, entry.position, "Illegal baud rate", baud);
}
