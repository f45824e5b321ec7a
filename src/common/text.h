// Text helpers shared by every part of the program: white space, case,
// trimming and the one way a text is read as a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// White space is codes 9 to 13 and the blank; bytes above 127 never are.
inline bool iswhite(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Only the letters A to Z change.
inline char lowerchar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
void lowercase(std::string& text);

// Equality and prefix tests written out: the texts compared per entry are
// a few characters long, where a call of memcmp costs more than the loop.
inline bool sametext(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}
inline bool beginswith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && sametext(text.substr(0, prefix.size()), prefix);
}
void lowercase(char* begin, char* end);

std::string_view skipwhite(std::string_view text);
std::string_view striptrailingwhite(std::string_view text);
void stripcomma(std::string& text);  // one trailing comma

// Case-insensitive order in which the longer text is the greater.
int comparenocase(std::string_view a, std::string_view b);
bool equalsnocase(std::string_view a, std::string_view b);
// True when the first n characters of text equal prefix, ignoring case.
bool startswithnocase(std::string_view text, std::string_view prefix);

// UTF-8 of the text read as Latin-1: each byte above 127 becomes the
// character of the same number, the others stay as they are.
std::string latin1toutf8(std::string_view text);
// The same into utf8, which keeps its room for the next text.
void latin1toutf8(std::string_view text, std::string& utf8);
// The fewest insertions, deletions, replacements and swaps of two
// neighbouring characters that turn a into b: how near a typo is to a key.
std::size_t editdistance(std::string_view a, std::string_view b);

// A text taken from input (a list, a file or member name, the command
// line) as the console shows it: control characters (the tab too, which
// would shift what follows), and the bytes 127 to 159, as "?", so that it
// cannot steer a terminal; past most
// characters cut, " ..." marking the cut. Showing a shown text again
// changes nothing.
constexpr std::size_t shownmax = 200;
std::string showabletext(std::string_view text, std::size_t most = shownmax);

// Leading white space, one sign, decimal digits up to the first other
// character; no digits read as 0. Values beyond 32 bits are clamped.
std::int32_t readinteger(std::string_view text);
// As readinteger; also tells how many characters were used.
std::int32_t readinteger(std::string_view text, std::size_t& used);
// As readinteger, but nothing when the value is beyond 32 bits: a number
// that must be taken as written, never clamped.
std::optional<std::int32_t> readexactinteger(std::string_view text);
