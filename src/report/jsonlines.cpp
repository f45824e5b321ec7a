#include "report/jsonlines.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/text.h"
#include "nodelist/keywords.h"
#include "output/fatal.h"
#include "report/lastrun.h"

namespace {

using Json = nlohmann::ordered_json;

// How many items are written between two looks at whether the run was
// interrupted.
constexpr std::size_t interruptinterval = 4096;

// The library escapes the controls below 32; DEL and the controls from
// 128 to 159 (as UTF-8, C2 80 to C2 9F, which no other character's bytes
// contain) are escaped here the same way.
void escaperest(std::string& line) {
  if (line.find('\x7F') == std::string::npos && line.find('\xC2') == std::string::npos) return;
  std::string escaped;
  std::size_t done = 0;
  char hex[8];
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    unsigned code = 0;
    std::size_t length = 0;
    if (c == 0x7F) {
      code = c;
      length = 1;
    } else if (c == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) < 0xA0) {
      code = static_cast<unsigned char>(line[i + 1]);
      length = 2;
    } else {
      continue;
    }
    std::snprintf(hex, sizeof hex, "\\u%04x", code);
    escaped.append(line, done, i - done).append(hex);
    done = i + length;
    i += length - 1;
  }
  if (done == 0) return;
  line = escaped.append(line, done);
}

std::string dumped(const Json& object) {
  std::string line = object.dump();
  escaperest(line);
  return line;
}

std::string isodate(const NodelistDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date.year), static_cast<int>(date.month),
                static_cast<int>(date.day));
  return text;
}

bool put(std::FILE* file, const std::string& line) {
  return std::fwrite(line.data(), 1, line.size(), file) == line.size() && std::fputc('\n', file) != EOF;
}

// The objects of the findings, kept from finding to finding so that their
// keys and strings are not made anew for each: one with the line, one
// without, and one for the findings about the list as a whole.
class FindingObjects {
 public:
  // compared: the comparison is on, and each object says whether it is new
  // and since when it has been there.
  std::string line(const ReportItem& item, bool compared);

 private:
  static Json shaped(bool withline) {
    Json object;
    for (const char* key : {"zone", "region", "host", "hub", "net", "node"}) object[key] = 0;
    object["keyword"] = "";
    if (withline) object["line"] = 0;
    for (const char* key : {"check", "message", "detail"}) object[key] = "";
    return object;
  }
  // The list as a whole is no entry: no position, keyword "list".
  static Json listshaped() {
    Json object;
    object["keyword"] = "list";
    for (const char* key : {"check", "message", "detail"}) object[key] = "";
    return object;
  }
  Json withline_ = shaped(true);
  Json withoutline_ = shaped(false);
  Json list_ = listshaped();
};

std::string FindingObjects::line(const ReportItem& item, bool compared) {
  const RecordText record = recordtextof(item);
  const EntryPosition& p = item.position;
  const bool aboutlist = p.keyword == Keyword::none;
  Json& object = aboutlist ? list_ : record.line > 0 ? withline_ : withoutline_;
  // The values in the order of the keys, each assigned in place.
  auto value = object.begin();
  if (aboutlist) {
    ++value;
  } else {
    for (const std::int32_t number : {p.zone, p.region, p.host, p.hub, p.net, p.node}) *value++ = number;
    value++->get_ref<std::string&>() = keywordname(p.keyword);
    if (record.line > 0) *value++ = record.line;
  }
  const std::string_view detail = record.text.substr(std::min(record.text.size(), record.messagesize + 1));
  for (const std::string_view text : {record.check, record.text.substr(0, record.messagesize), detail})
    latin1toutf8(text, value++->get_ref<std::string&>());
  // The carriage return the report never shows ends the detail, or the
  // message when there is none.
  if (item.carriagereturn) {
    const bool inmessage = record.messagesize >= record.text.size();
    (object[inmessage ? "message" : "detail"].get_ref<std::string&>()) += '\r';
  }
  // Last, added on the first finding and kept: every run has it or not.
  if (compared) {
    object["new"] = item.isnew;
    // A list without a readable date gives none.
    const std::int32_t month = item.since / 100 % 100, day = item.since % 100;
    const bool dated = item.since >= 10000 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
    object["since"] = dated ? Json(isodateof(item.since)) : Json();
  }
  // The entry as read, where the run gave it: put in for this finding
  // alone, so that the next does not carry it.
  if (!item.entry.empty()) {
    Json& entry = object["entry"];
    entry = std::string();
    latin1toutf8(item.entry.view(), entry.get_ref<std::string&>());
    std::string line = dumped(object);
    object.erase("entry");
    return line;
  }
  return dumped(object);
}

}  // namespace

std::string jsonfinding(const ReportItem& item, bool compared) { return FindingObjects().line(item, compared); }

std::string jsonsummary(const JsonSummary& summary, std::int64_t listed) {
  const NodelistDate& date = summary.date;
  Json object;
  object["summary"] = true;
  object["nodelist"] = latin1toutf8(summary.nodelistpath);
  object["idline"] = date.idline.empty() ? Json() : Json(latin1toutf8(date.idline));
  const bool dated = date.year > 0 && date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31;
  object["date"] = dated ? Json(isodate(date)) : Json();
  object["daynumber"] = date.daynumber > 0 ? Json(date.daynumber) : Json();
  if (!summary.range.empty()) object["range"] = summary.range;
  object["total"] = summary.total;
  object["listed"] = listed;
  if (summary.comparison) {
    object["compared"] = summary.compared;
    object["new"] = summary.added;
    object["fixed"] = summary.fixed;
  }
  return dumped(object);
}

bool writejsonlines(std::FILE* file, std::span<const ReportItem> items, const JsonSummary& summary) {
  bool written = true;
  FindingObjects objects;
  for (std::size_t i = 0; i < items.size() && written; ++i) {
    if (i % interruptinterval == 0) stopifinterrupted();
    written = put(file, objects.line(items[i], summary.comparison));
  }
  stopifinterrupted();
  return written && put(file, jsonsummary(summary, static_cast<std::int64_t>(items.size())));
}

void writejsonfile(const AtPath& at, JsonPlace place, std::span<const ReportItem> items, const JsonSummary& summary) {
  writeoutputfile(at, place, "JSON", [&](std::FILE* file) { return writejsonlines(file, items, summary); });
}
