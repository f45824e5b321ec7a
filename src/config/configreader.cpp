#include "config/configreader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string>

#include "common/text.h"
#include "config/accepted.h"
#include "config/checkkeys.h"
#include "config/rulereader.h"

namespace {

using NumberField = std::int32_t Settings::*;
using SwitchField = bool Settings::*;
using ListField = ConfigList Settings::*;

struct NamedField {
  std::string_view key;
  NumberField field;
};

struct NamedSwitch {
  std::string_view key;
  SwitchField field;
};

constexpr std::array<NamedField, 10> generalnumbers{{
    {"numberfields", &Settings::numberfields},
    {"numberfieldmin", &Settings::numberfieldmin},
    {"numberfieldmax", &Settings::numberfieldmax},
    {"numberphonesubfields", &Settings::numberphonesubfields},
    {"userflagmaxlength", &Settings::userflagmaxlength},
    {"maxweekhold", &Settings::maxweekhold},
    {"maxweekdown", &Settings::maxweekdown},
    {"normalflagmaxlength", &Settings::normalflagmaxlength},
    {"maxshrinkpercent", &Settings::maxshrinkpercent},
    {"maxdategap", &Settings::maxdategap},
}};

constexpr std::array<NamedSwitch, 6> hubcompares{{
    {"node", &Settings::hubcomparenode},
    {"location", &Settings::hubcomparelocation},
    {"sysop", &Settings::hubcomparesysop},
    {"phone", &Settings::hubcomparephone},
    {"baud", &Settings::hubcomparebaud},
    {"flag", &Settings::hubcompareflag},
}};

struct ListSection {
  std::string_view header;
  std::string_view missing;
  std::string_view empty;
  ListField list;
};

constexpr std::array<ListSection, 9> listsections{{
    {"[baud rates]", "[Baud Rates] not configured.", "No baud rates configured.", &Settings::baudrates},
    {"[modem flags]", "[modem flags] not configured.", "No modem flags configured.", &Settings::modemflags},
    {"[modem user flags]", "[modem user flags] not configured.", "No user modem flags configured.",
     &Settings::modemuserflags},
    {"[isdn flags]", "[ISDN flags] not configured.", "No ISDN flags configured.", &Settings::isdnflags},
    {"[isdn user flags]", "[ISDN user flags] not configured.", "No user ISDN flags configured.",
     &Settings::isdnuserflags},
    {"[internet flags]", "[Internet flags] not configured.", "No internet flags configured.", &Settings::internetflags},
    {"[internet user flags]", "[Internet user flags] not configured.", "No user internet flags configured.",
     &Settings::internetuserflags},
    {"[other flags]", "[other flags] not configured.", "No other flags configured.", &Settings::otherflags},
    {"[other user flags]", "[other user flags] not configured.", "No user other flags configured.",
     &Settings::otheruserflags},
}};

// The sections a run reads besides these: [phone placeholders] and
// [accepted] are silent when missing, as they are newer than the log's
// notices.
constexpr std::string_view phoneplaceholdersheader = "[phone placeholders]";
constexpr std::string_view acceptedheader = "[accepted]";
constexpr std::array<std::string_view, 5> othersections{
    "[general]", "[checks]", phoneplaceholdersheader, acceptedheader, "[rules]",
};

enum class BodyLine { use, skip, end };

// Comments and blank lines are passed over; a "[" line starts the next
// section.
BodyLine classify(std::string_view line) {
  const std::string_view rest = skipwhite(line);
  if (rest.empty() || rest.front() == ';') return BodyLine::skip;
  if (rest.front() == '[') return BodyLine::end;
  return BodyLine::use;
}

// apply(key, value, written) for each key line of the section the file
// stands in; written is the value as the line has it, its case kept.
// Returns the number of key lines.
template <typename Apply>
int readkeysection(TextReader& file, Apply apply) {
  int keys = 0;
  std::string line;
  std::string written;
  while (file.readline(line)) {
    written = line;
    // Keys and values of the key sections never depend on case.
    lowercase(line);
    const BodyLine kind = classify(line);
    if (kind == BodyLine::end) break;
    if (kind == BodyLine::skip) continue;
    ++keys;
    const KeyValue kv = splitkeyvalue(line);
    // Lower-casing keeps every character where it was.
    const std::optional<std::string_view> writtenvalue =
        kv.value ? std::optional<std::string_view>(
                       std::string_view(written).substr(static_cast<std::size_t>(kv.value->data() - line.data())))
                 : std::nullopt;
    apply(kv.key, kv.value, writtenvalue);
  }
  return keys;
}

// The parser pads every short line to numberfields fields, so it is the one
// setting that sizes an allocation per line: held to a bound no real
// nodelist comes near.
constexpr std::int32_t maxnumberfields = 256;

void applyresultrange(Settings& settings, std::string_view value) {
  if (value.empty()) return;
  settings.resultzone = readinteger(value);
  std::int32_t* const rest[] = {&settings.resultregion, &settings.resulthost, &settings.resulthub};
  std::string_view part = value;
  for (std::int32_t* field : rest) {
    const std::size_t colon = part.find(':');
    if (colon == std::string_view::npos) return;
    part = part.substr(colon + 1);
    const std::int32_t number = readinteger(part);
    *field = number == 0 ? -1 : number;
  }
}

void logconfig(Log& log, std::string_view message) { writelog(log, markinfo, message, ""); }

// What the configuration check says of the key lines of [general] and
// [checks]: the run reads them as it always has and says nothing.

bool isgeneralkey(std::string_view key) {
  for (const NamedField& n : generalnumbers) {
    if (key == n.key) return true;
  }
  return key == "keepresult" || key == "keepholddownbackup" || key == "resultrange" || key == "splitnets" ||
         key == "jsonfile" || key == "htmlfile";
}

bool ischeckskey(std::string_view key) {
  return std::any_of(checkkeys().begin(), checkkeys().end(), [&](const CheckKey& k) { return key == k.key; });
}

// The known key nearest to a typo, when it is near enough to be meant.
std::string nearestkey(std::string_view key, bool general) {
  std::string best;
  std::size_t bestdistance = 3;  // two typos at most
  const auto consider = [&](std::string_view known) {
    const std::size_t distance = editdistance(key, known);
    if (distance < bestdistance && distance * 3 <= key.size()) {
      bestdistance = distance;
      best = known;
    }
  };
  if (general) {
    for (const NamedField& n : generalnumbers) consider(n.key);
    consider("keepresult");
    consider("keepholddownbackup");
    consider("resultrange");
    consider("splitnets");
    consider("jsonfile");
    consider("htmlfile");
  } else {
    for (const CheckKey& k : checkkeys()) consider(k.key);
  }
  return best;
}

// The value without a ";" comment and the blanks before it.
std::string_view withoutcomment(std::string_view value) { return striptrailingwhite(value.substr(0, value.find(';'))); }

std::string unknownkey(std::string_view key, bool general) {
  std::string text = std::string(key) + ": unknown key";
  if (general && ischeckskey(key)) return text + " in [general] (a key of [checks])";
  if (!general && isgeneralkey(key)) return text + " in [checks] (a key of [general])";
  const std::string nearest = nearestkey(key, general);
  return nearest.empty() ? text : text + " (" + nearest + "?)";
}

// A key line that the run does not read as its writer meant; empty when it
// reads. Covers what both key sections share.
std::string keylineproblem(std::string_view key, std::optional<std::string_view> value, bool general) {
  if (key.empty()) {
    return std::string(value.value_or("")) + ": a key starts in the first column (read as no key)";
  }
  const std::size_t equals = key.find('=');
  const bool valueequals = value && !value->empty() && value->front() == '=';
  if (equals != std::string_view::npos || valueequals) {
    const std::string_view name = key.substr(0, equals);
    std::string written = std::string(key);
    if (value) written += " " + std::string(*value);
    std::string text = written + ": key joined to its value by \"=\" (a blank separates them)";
    if (!(general ? isgeneralkey(name) : ischeckskey(name))) text += "; " + unknownkey(name, general);
    return text;
  }
  if (!(general ? isgeneralkey(key) : ischeckskey(key))) return unknownkey(key, general);
  return "";
}

// A switch reads no value: a value after it changes nothing, which is not
// what "checkascii no" means to its writer.
std::string switchvalueproblem(std::string_view key, std::optional<std::string_view> value) {
  if (!value) return "";
  const std::string_view text = withoutcomment(*value);
  if (text.empty()) return "";
  return std::string(key) + ": takes no value, " + std::string(text) + " is ignored (" + std::string(key) +
         " is on; comment the key out to switch it off)";
}

std::string numberproblem(std::string_view key, std::optional<std::string_view> value, std::int32_t fallback) {
  if (!value || value->empty()) return std::string(key) + ": no value (" + std::to_string(fallback) + " stays)";
  std::size_t used = 0;
  const std::int32_t number = readinteger(*value, used);
  const std::string_view rest = skipwhite(value->substr(used));
  // "numberfields ; note" reads as 0: then the comment is what is shown.
  const std::string written(withoutcomment(*value).empty() ? *value : withoutcomment(*value));
  if (used == 0 || (!rest.empty() && rest.front() != ';'))
    return std::string(key) + ": " + written + " is not a number (read as " + std::to_string(number) + ")";
  std::string_view digits = skipwhite(value->substr(0, used));
  if (digits.front() == '+') digits.remove_prefix(1);
  long long exact = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), exact);
  if (error != std::errc() || exact != number)
    return std::string(key) + ": " + written + " is beyond the 32-bit range (read as " + std::to_string(number) + ")";
  return "";
}

// "Z", "Z:R", "Z:R:H" or "Z:R:H:H", a part after the zone empty or a
// number.
std::string rangeproblem(std::optional<std::string_view> value) {
  if (!value) return "";
  const std::string_view text = withoutcomment(*value);
  if (text.empty()) return "";
  std::size_t parts = 0;
  bool correct = true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    const std::string_view part = text.substr(start, colon == std::string_view::npos ? colon : colon - start);
    std::size_t used = 0;
    readinteger(part, used);
    if ((used == 0 && (parts == 0 || !part.empty())) || used != part.size()) correct = false;
    ++parts;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (correct && parts <= 4) return "";
  return "resultrange: " + std::string(text) + " is no zone[:region[:host[:hub]]]";
}

void checkgeneralkey(ConfigCheck& check, std::int64_t line, std::string_view key,
                     std::optional<std::string_view> value) {
  std::string problem = keylineproblem(key, value, true);
  if (problem.empty()) {
    Settings defaults;
    setdefaults(defaults);
    for (const NamedField& n : generalnumbers) {
      if (key == n.key) problem = numberproblem(key, value, defaults.*n.field);
    }
    if (key == "keepresult" || key == "keepholddownbackup" || key == "splitnets")
      problem = switchvalueproblem(key, value);
    if (key == "resultrange") problem = rangeproblem(value);
  }
  if (!problem.empty()) noteproblem(&check, line, std::move(problem));
}

void checkcheckskey(ConfigCheck& check, std::int64_t line, std::string_view key,
                    std::optional<std::string_view> value) {
  std::string problem = keylineproblem(key, value, false);
  if (problem.empty() && key != "checkredundanthub") problem = switchvalueproblem(key, value);
  if (!problem.empty()) noteproblem(&check, line, std::move(problem));
  if (key != "checkredundanthub" || !value) return;
  // The run looks for each field word anywhere in the value.
  const std::string_view words = withoutcomment(*value);
  std::size_t start = 0;
  while (start < words.size()) {
    const std::size_t end = words.find_first_of(", \t", start);
    const std::string_view word = words.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? words.size() : end + 1;
    if (word.empty()) continue;
    const auto named = [&](const NamedSwitch& n) { return word == n.key; };
    if (std::any_of(hubcompares.begin(), hubcompares.end(), named)) continue;
    std::string readas;
    for (const NamedSwitch& n : hubcompares) {
      if (word.find(n.key) != std::string_view::npos) readas += (readas.empty() ? "" : ",") + std::string(n.key);
    }
    noteproblem(&check, line,
                "checkredundanthub: " + std::string(word) + " is no field (node, location, sysop, phone, baud, flag)" +
                    (readas.empty() ? std::string(", ignored") : ", read as " + readas));
  }
}

// List items hold no blanks: a blank in one (as after "V32, ") makes an
// item that no flag, rate or phone can match.
void checklistitems(ConfigCheck* check, std::int64_t line, std::string_view header, std::string_view items) {
  if (check == nullptr) return;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = items.find(',', start);
    const std::string_view item = items.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (std::any_of(item.begin(), item.end(), iswhite))
      noteproblem(check, line,
                  std::string(header) + ": item \"" + std::string(item) + "\" holds a blank and matches nothing");
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

std::string_view headerof(std::string_view line) {
  line = striptrailingwhite(skipwhite(line));
  const std::size_t close = line.find(']');
  return close == std::string_view::npos ? line : line.substr(0, close + 1);
}

// What only the check looks for, since a run passes over it: sections it
// does not know, a known section written twice (a run reads the first),
// and text before the first section.
void checksections(TextReader& file, ConfigCheck& check) {
  file.rewind();
  std::vector<std::pair<std::string_view, std::int64_t>> seen;
  bool insection = false;
  std::string line;
  while (file.readline(line)) {
    lowercase(line);
    const BodyLine kind = classify(line);
    if (kind == BodyLine::skip) continue;
    if (kind == BodyLine::use) {
      if (!insection) noteproblem(&check, file.linenumber(), "text before the first section, not read");
      continue;
    }
    insection = true;
    const std::string_view rest = skipwhite(line);
    std::string_view known;
    for (const ListSection& section : listsections)
      if (rest.starts_with(section.header)) known = section.header;
    for (const std::string_view header : othersections)
      if (rest.starts_with(header)) known = header;
    if (known.empty()) {
      const std::string_view header = headerof(line);
      std::string nearest;
      std::size_t bestdistance = 3;
      const auto consider = [&](std::string_view name) {
        const std::size_t distance = editdistance(header, name);
        if (distance < bestdistance) {
          bestdistance = distance;
          nearest = name;
        }
      };
      for (const ListSection& section : listsections) consider(section.header);
      for (const std::string_view name : othersections) consider(name);
      noteproblem(&check, file.linenumber(),
                  std::string(header) + ": unknown section, not read" + (nearest.empty() ? "" : " (" + nearest + "?)"));
      continue;
    }
    const auto first = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == known; });
    if (first == seen.end()) {
      seen.emplace_back(known, file.linenumber());
    } else {
      noteproblem(&check, file.linenumber(),
                  std::string(known) + ": section written again, not read (the one read is at line " +
                      std::to_string(first->second) + ")");
    }
  }
}

void readaccepted(TextReader& file, Settings& settings, ConfigCheck* check) {
  settings.accepted.casesensitive = settings.checkcasesensitive;
  std::string line;
  std::string problem;
  while (file.readline(line)) {
    const BodyLine kind = classify(line);
    if (kind == BodyLine::end) break;
    if (kind == BodyLine::skip) continue;
    AcceptedFinding accepted;
    if (parseacceptedline(line, accepted, problem)) {
      settings.accepted.lines.push_back(std::move(accepted));
    } else {
      noteproblem(check, file.linenumber(), problem);
    }
  }
}

}  // namespace

std::int64_t findsection(TextReader& file, std::string_view header) {
  file.rewind();
  std::string line;
  while (file.readline(line)) {
    lowercase(line);
    if (skipwhite(line).starts_with(header)) {
      // A header on the last line without a line end opens nothing.
      if (!file.lastlinehadend()) return sectionmissing;
      return file.tell();
    }
  }
  return sectionmissing;
}

KeyValue splitkeyvalue(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && !iswhite(line[end])) ++end;
  KeyValue kv{line.substr(0, end), std::nullopt};
  if (end < line.size()) kv.value = skipwhite(line.substr(end + 1));
  return kv;
}

void applygeneralkey(Settings& settings, std::string_view key, std::optional<std::string_view> value) {
  for (const NamedField& n : generalnumbers) {
    if (key == n.key) {
      // Trailing blanks alone are no value.
      if (value && !value->empty()) settings.*n.field = readinteger(*value);
      return;
    }
  }
  if (key == "keepresult") {
    settings.keepresult = true;
  } else if (key == "splitnets") {
    settings.splitnets = true;
  } else if (key == "keepholddownbackup") {
    settings.keepholddownbackup = true;
  } else if (key == "resultrange") {
    if (value) applyresultrange(settings, *value);
  }
}

void setreportrange(Settings& settings, std::string_view value) {
  settings.resultzone = settings.resultregion = settings.resulthost = settings.resulthub = -1;
  applyresultrange(settings, value);
}

void applycheckskey(Settings& settings, std::string_view key, std::optional<std::string_view> value) {
  for (const CheckKey& k : checkkeys()) {
    if (k.plain && key == k.key) {
      settings.*k.field = true;
      return;
    }
  }
  if (key == "stripuserflags") {
    settings.stripuserflags = true;
    settings.checkuseofuserflag = true;
  } else if (key == "checkredundanthub") {
    settings.checkredundanthub = true;
    bool any = false;
    for (const NamedSwitch& n : hubcompares) {
      if (value && value->find(n.key) != std::string_view::npos) settings.*n.field = true;
      if (settings.*n.field) any = true;
    }
    if (!value || !any) settings.hubcomparesysop = true;
  }
}

std::string_view checkskey(bool Settings::*field) {
  for (const CheckKey& k : checkkeys()) {
    if (k.field == field) return k.key;
  }
  return {};
}

std::vector<std::string> onswitchkeys(const Settings& settings) {
  std::vector<std::string> on;
  if (settings.keepresult) on.emplace_back("keepresult");
  if (settings.keepholddownbackup) on.emplace_back("keepholddownbackup");
  if (settings.splitnets) on.emplace_back("splitnets");
  for (const CheckKey& k : checkkeys()) {
    if (k.plain && settings.*k.field) on.emplace_back(k.key);
  }
  if (settings.stripuserflags) on.emplace_back("stripuserflags");
  if (settings.checkredundanthub) {
    std::string fields;
    for (const NamedSwitch& n : hubcompares) {
      if (settings.*n.field) fields += (fields.empty() ? "" : ",") + std::string(n.key);
    }
    on.push_back("checkredundanthub " + fields);
  }
  return on;
}

int addlistitems(std::string_view line, ConfigList& list) {
  int added = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    const std::string_view item =
        line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (list.add(item)) ++added;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return added;
}

int readlistsection(TextReader& file, ConfigList& list, const Settings& settings, std::string_view header,
                    ConfigCheck* check) {
  std::string line;
  while (file.readline(line)) {
    const BodyLine kind = classify(line);
    if (kind == BodyLine::end) break;
    if (kind == BodyLine::skip) continue;
    std::string items(skipwhite(line));
    stripcomma(items);
    if (!settings.checkcasesensitive) lowercase(items);
    addlistitems(items, list);
    checklistitems(check, file.linenumber(), header, items);
  }
  return list.count();
}

int readconfiguration(TextReader& file, Settings& settings, Log& log, ConfigCheck* check) {
  setdefaults(settings);

  if (findsection(file, "[general]") == sectionmissing) {
    logconfig(log, "[General] not configured. Using Defaults.");
    notesection(check, "[general]", 0, 0);
  } else {
    const std::int64_t header = file.linenumber();
    std::string numberfieldstext;  // the number as the last numberfields line wrote it
    std::int64_t numberfieldsline = 0;
    const int keys = readkeysection(file, [&](std::string_view key, std::optional<std::string_view> value,
                                              std::optional<std::string_view> written) {
      applygeneralkey(settings, key, value);
      if (check != nullptr) checkgeneralkey(*check, file.linenumber(), key, value);
      // A path keeps its case; blanks at its end are taken for none.
      if (key == "jsonfile" && written) settings.jsonfile = striptrailingwhite(*written);
      if (key == "htmlfile" && written) settings.htmlfile = striptrailingwhite(*written);
      if (key == "numberfields" && value && !value->empty()) {
        std::size_t used = 0;
        readinteger(*value, used);
        numberfieldstext = value->substr(0, used);
        numberfieldsline = file.linenumber();
      }
    });
    if (settings.numberfields > maxnumberfields) {
      settings.numberfields = maxnumberfields;
      writelog(log, markinfo, "numberfields held to " + std::to_string(maxnumberfields) + ".", numberfieldstext);
      noteproblem(check, numberfieldsline,
                  "numberfields: " + std::string(skipwhite(numberfieldstext)) + " is held to " +
                      std::to_string(maxnumberfields));
    }
    notesection(check, "[general]", header, keys);
  }
  if (findsection(file, "[checks]") == sectionmissing) {
    logconfig(log, "[Checks] not configured.");
    notesection(check, "[checks]", 0, 0);
  } else {
    const std::int64_t header = file.linenumber();
    const int keys = readkeysection(
        file, [&](std::string_view key, std::optional<std::string_view> value, std::optional<std::string_view>) {
          applycheckskey(settings, key, value);
          if (check != nullptr) checkcheckskey(*check, file.linenumber(), key, value);
        });
    notesection(check, "[checks]", header, keys);
  }
  for (const ListSection& section : listsections) {
    if (findsection(file, section.header) == sectionmissing) {
      logconfig(log, section.missing);
      notesection(check, section.header, 0, 0);
      continue;
    }
    const std::int64_t header = file.linenumber();
    const int items = readlistsection(file, settings.*section.list, settings, section.header, check);
    if (items == 0) logconfig(log, section.empty);
    notesection(check, section.header, header, items);
  }
  indexflaglists(settings);
  if (findsection(file, phoneplaceholdersheader) == sectionmissing) {
    notesection(check, phoneplaceholdersheader, 0, 0);
  } else {
    const std::int64_t header = file.linenumber();
    const int items = readlistsection(file, settings.phoneplaceholders, settings, phoneplaceholdersheader, check);
    notesection(check, phoneplaceholdersheader, header, items);
  }
  if (findsection(file, acceptedheader) == sectionmissing) {
    notesection(check, acceptedheader, 0, 0);
  } else {
    const std::int64_t header = file.linenumber();
    readaccepted(file, settings, check);
    notesection(check, acceptedheader, header, static_cast<int>(settings.accepted.lines.size()));
  }
  int incorrectrules = 0;
  if (findsection(file, "[rules]") == sectionmissing) {
    logconfig(log, "[rules] not configured.");
    notesection(check, "[rules]", 0, 0);
  } else {
    const std::int64_t header = file.linenumber();
    incorrectrules = readrules(file, settings, log, check);
    notesection(check, "[rules]", header, static_cast<int>(settings.rules.size()));
  }
  if (check != nullptr) {
    checksections(file, *check);
    sortproblems(*check);
  }
  return incorrectrules;
}
