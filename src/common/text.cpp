/*
 * Works on single texts and keeps no state between calls. The trimming functions return views into
 * the caller's text, which must outlive them, while the others change a string in place or build a
 * new one. The case-insensitive tests all rest on comparenocase, and both other forms of number
 * reading rest on the readinteger that reports the characters used.
 */
#include "common/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

// Sixteen characters at a time where SSE2 is there, else eight: every
// nodelist line is lower-cased whole.
void lowercase(char* begin, char* end) {
#if defined(__SSE2__)
  // The byte comparisons are strict, so the bounds lie one outside A to Z.
  const __m128i beforea = _mm_set1_epi8('A' - 1);
  const __m128i afterz = _mm_set1_epi8('Z' + 1);
  const __m128i casebit = _mm_set1_epi8(0x20);
  const auto lowerblock = [&](char* at) {
    // Signed: the bytes above 127 are below 'A'.
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(x, beforea), _mm_cmplt_epi8(x, afterz));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_or_si128(x, _mm_and_si128(upper, casebit)));
  };
  // A shorter text goes to the loops below, as a block ending at end would start before begin.
  // With 20 characters the blocks are 0 to 15 and 4 to 19.
  if (end - begin >= 16) {
    for (; end - begin >= 16; begin += 16) lowerblock(begin);
    // The rest as the block that ends with the text: lower-casing twice
    // changes nothing.
    if (begin != end) lowerblock(end - 16);
    return;
  }
#endif
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highs = 0x8080808080808080u;
  while (end - begin >= 8) {
    std::uint64_t x;
    std::memcpy(&x, begin, 8);
    // Without the top bits no byte's sum passes 0xff, so nothing carries into its neighbour: 'Z'
    // gives 0x5a + 0x25 = 0x7f, '[' gives 0x80.
    const std::uint64_t low7 = x & ~highs;
    const std::uint64_t atleasta = low7 + (0x80 - 'A') * ones;  // high bit: >= 'A'
    const std::uint64_t abovez = low7 + (0x7f - 'Z') * ones;    // high bit: > 'Z'
    // The high bit stays where a byte is at least 'A' and not above 'Z'. ~x drops bytes above 127,
    // such as 0xC1, whose low seven bits look like 'A'.
    const std::uint64_t upper = (atleasta ^ abovez) & ~x & highs;
    x |= upper >> 2;  // 0x80 >> 2 is the case bit 0x20
    std::memcpy(begin, &x, 8);
    begin += 8;
  }
  for (; begin != end; ++begin) *begin = lowerchar(*begin);
}

void lowercase(std::string& text) { lowercase(text.data(), text.data() + text.size()); }

std::string_view skipwhite(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && iswhite(text[i])) ++i;
  return text.substr(i);
}

std::string_view striptrailingwhite(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && iswhite(text[n - 1])) --n;
  return text.substr(0, n);
}

void stripcomma(std::string& text) {
  if (!text.empty() && text.back() == ',') text.pop_back();
}

int comparenocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Unsigned, so that bytes above 127 come after the letters whether or not char is signed.
    const auto x = static_cast<unsigned char>(lowerchar(a[i]));
    const auto y = static_cast<unsigned char>(lowerchar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool equalsnocase(std::string_view a, std::string_view b) { return comparenocase(a, b) == 0; }

bool startswithnocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsnocase(text.substr(0, prefix.size()), prefix);
}

std::int32_t readinteger(std::string_view text, std::size_t& used) {
  std::size_t i = 0;
  while (i < text.size() && iswhite(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The negative side reaches one further, so -2147483648 is read without clamping.
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                      : std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Once the limit is reached value stops growing, so it cannot overflow 64 bits, but the
    // remaining digits still count as used.
    if (value < limit) value = value * 10 + (text[i] - '0');
    ++i;
  }
  // White space or a sign without digits counts as nothing used: "- 3" gives 0 and used 0.
  if (i == digits) {
    used = 0;
    return 0;
  }
  used = i;
  if (value > limit) value = limit;
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t readinteger(std::string_view text) {
  std::size_t used = 0;
  return readinteger(text, used);
}

std::optional<std::int32_t> readexactinteger(std::string_view text) {
  std::size_t used = 0;
  const std::int32_t value = readinteger(text, used);
  // Clamping yields only the two bounds, so any other value is exact.
  if (value != std::numeric_limits<std::int32_t>::max() && value != std::numeric_limits<std::int32_t>::min())
    return value;
  // At a bound the digits may have been clamped: read them again, wide.
  std::size_t i = 0;
  while (i < used && (iswhite(text[i]) || text[i] == '+' || text[i] == '-')) ++i;
  while (i < used && text[i] == '0') ++i;
  // Without leading zeros, digit texts of equal length compare as their numbers do:
  // "+0002147483647x" leaves "2147483647", which is not above the bound.
  const std::string_view digits = text.substr(i, used - i);
  const std::string_view bound = value > 0 ? "2147483647" : "2147483648";
  if (digits.size() > bound.size() || (digits.size() == bound.size() && digits > bound)) return std::nullopt;
  return value;
}

std::string showabletext(std::string_view text, std::size_t most) {
  std::string shown(text.substr(0, most));
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || (byte >= 127 && byte <= 159)) c = '?';
  }
  // The mark comes on top of most. Shown again with the same most, "abc ..." cut at 3 gives "abc
  // ..." once more.
  if (text.size() > most) shown += " ...";
  return shown;
}

std::string latin1toutf8(std::string_view text) {
  std::string utf8;
  latin1toutf8(text, utf8);
  return utf8;
}

void latin1toutf8(std::string_view text, std::string& utf8) {
  // Cleared before text is read, so text must not be a view into utf8.
  utf8.clear();
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      // The top two bits go into the first byte, the low six into the second: 0xFC becomes 0xC3
      // 0xBC.
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
}

std::size_t editdistance(std::string_view a, std::string_view b) {
  // Three rows of the usual table: the swap looks two rows back.
  const std::size_t width = b.size() + 1;
  std::vector<std::size_t> before(width), previous(width), current(width);
  // Row 0: an empty start of a needs j insertions to become the first j characters of b.
  for (std::size_t j = 0; j < width; ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j < width; ++j) {
      const std::size_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
      // A swap costs one more than the prefixes before both letters: for "chekcascii" and
      // "checkascii", "che" against "che" is 0, so the swap makes 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    // Rotates the rows without copying; current receives the oldest one, which the next round
    // overwrites.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  // The last row is in previous after the rotation; with an empty a it is still row 0, which gives
  // b.size().
  return previous[b.size()];
}
