#include "nodelist/flagedits.h"

// Each edit reads the text once and writes what it keeps as it goes: a
// flag text can be a line of megabytes, so an insert or erase per flag,
// each moving the rest of the text, would make a line quadratic.

void cutinternetflags(std::string& text, std::size_t from) {
  std::size_t out = from;
  bool cutting = false;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ',')
      cutting = false;
    else if (c == ':')
      cutting = true;
    if (!cutting) text[out++] = c;
  }
  text.resize(out);
}

namespace {

// A comma after the two characters that follow each mark, unless one is
// there or the text ends first; the characters after a mark that got its
// comma are not looked at again. The edited text is built only once a
// comma is due. True when one was.
bool splitat(std::string& text, std::size_t from, char mark) {
  std::string out;
  std::size_t copied = 0;  // text[0, copied) is in out
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] != mark || i + 3 >= text.size() || text[i + 3] == ',') continue;
    // Every comma takes at least three characters of the rest.
    if (copied == 0) out.reserve(text.size() + (text.size() - i) / 3 + 1);
    out.append(text, copied, i + 3 - copied);
    out += ',';
    copied = i + 3;
    i += 2;  // on from the character after the new comma
  }
  if (copied == 0) return false;
  out.append(text, copied);
  text.swap(out);
  return true;
}

bool isu(char c) { return c == 'U' || c == 'u'; }

}  // namespace

bool splitmailperiodflags(std::string& text, std::size_t from) {
  const bool bang = splitat(text, from, '!');
  const bool hash = splitat(text, from, '#');
  return bang || hash;
}

bool stripuserflags(std::string& text, std::size_t from) {
  bool inserted = false;
  if (from + 1 < text.size() && text[from + 1] != ',') {
    text.insert(from + 1, 1, ',');
    inserted = true;
  }
  // Repeated U prefixes go; a lone U goes with its comma. The comma right
  // after the leading U is not looked at, so "U,UENC" keeps its second U.
  // What is kept moves down in place.
  if (from + 2 < text.size()) {
    std::size_t out = from + 2;
    std::size_t i = from + 2;
    while (i < text.size()) {
      const char c = text[i++];
      text[out++] = c;
      if (c != ',') continue;
      while (i < text.size() && isu(text[i])) {
        ++i;
        if (i < text.size() && text[i] == ',') ++i;
      }
    }
    text.resize(out);
  }
  if (text.size() > from && text.back() == ',') text.pop_back();
  return inserted;
}

std::size_t finduserflags(std::string_view flags, bool casesensitive) {
  const char u = casesensitive ? 'U' : 'u';
  if (!flags.empty() && flags[0] == u) return 0;
  for (std::size_t i = 1; i < flags.size(); ++i) {
    if (flags[i] == u && flags[i - 1] == ',') return i;
  }
  return std::string_view::npos;
}
