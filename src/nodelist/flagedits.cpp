#include "nodelist/flagedits.h"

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

void splitat(std::string& text, std::size_t from, char mark) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] != mark) continue;
    if (i + 3 < text.size() && text[i + 3] != ',') {
      text.insert(i + 3, 1, ',');
      i += 3;  // go on from the inserted comma
    }
  }
}

bool isu(char c) { return c == 'U' || c == 'u'; }

}  // namespace

void splitmailperiodflags(std::string& text, std::size_t from) {
  splitat(text, from, '!');
  splitat(text, from, '#');
}

bool stripuserflags(std::string& text, std::size_t from) {
  bool inserted = false;
  if (from + 1 < text.size() && text[from + 1] != ',') {
    text.insert(from + 1, 1, ',');
    inserted = true;
  }
  // Repeated U prefixes go; a lone U goes with its comma.
  for (std::size_t i = from + 2; i < text.size(); ++i) {
    if (text[i] != ',') continue;
    while (i + 1 < text.size() && isu(text[i + 1])) {
      text.erase(i + 1, 1);
      if (i + 1 < text.size() && text[i + 1] == ',') text.erase(i + 1, 1);
    }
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
