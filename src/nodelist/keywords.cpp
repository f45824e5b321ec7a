/*
 * Translates keyword fields into codes, and codes into lower-case names or list levels. Reading a
 * field is a scan of one small table, while the way back goes through switches, so a new keyword
 * needs an entry in the table and a case in keywordname.
 */
#include "nodelist/keywords.h"

#include "common/text.h"

namespace {

struct KeywordName {
  std::string_view text;
  Keyword keyword;
};
constexpr KeywordName keywordnames[] = {
    {"Zone", Keyword::zone}, {"Region", Keyword::region}, {"Host", Keyword::host}, {"Hub", Keyword::hub},
    {"Hold", Keyword::hold}, {"Down", Keyword::down},     {"Pvt", Keyword::pvt},   {"Point", Keyword::point},
};

}  // namespace

// An empty field equals no table entry and gives nullopt just as an illegal keyword does, so a
// caller has to tell the two apart beforehand.
std::optional<Keyword> keywordnamed(std::string_view field, bool casesensitive) {
  for (const KeywordName& k : keywordnames) {
    if (casesensitive ? field == k.text : equalsnocase(field, k.text)) return k.keyword;
  }
  return std::nullopt;
}

std::string_view keywordname(Keyword keyword) {
  switch (keyword) {
    case Keyword::zone: return "zone";
    case Keyword::region: return "region";
    case Keyword::host: return "host";
    case Keyword::hub: return "hub";
    case Keyword::hold: return "hold";
    case Keyword::down: return "down";
    case Keyword::pvt: return "pvt";
    case Keyword::point: return "point";
    case Keyword::none:
    case Keyword::node: break;
  }
  return "node";
}

Level levelof(Keyword keyword) {
  switch (keyword) {
    case Keyword::zone: return Level::zone;
    case Keyword::region: return Level::region;
    case Keyword::host: return Level::host;
    case Keyword::hub: return Level::hub;
    default: return Level::none;
  }
}
