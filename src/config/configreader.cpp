#include "config/configreader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string>

#include "common/text.h"
#include "config/accepted.h"
#include "config/checkkeys.h"
#include "config/configdiagnostics.h"
#include "config/generalkeys.h"
#include "config/rulereader.h"

namespace {

using ListField = ConfigList Settings::*;

// One comma-separated list: its lower-case header, the log notices for a missing and for an empty
// section, and the member it fills.
struct ListSection {
  std::string_view header;
  std::string_view missing;
  std::string_view empty;
  ListField list;
};

// The order here is the order of reading, and so that of the log notices and of the sections in a
// ConfigCheck.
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
// Together with listsections these are all the headers checksections knows; one left out here
// would be reported as an unknown section.
constexpr std::array<std::string_view, 5> othersections{
    "[general]", "[checks]", phoneplaceholdersheader, acceptedheader, "[rules]",
};

// The list sections first, then the others: the order in which the
// configuration check matches a header.
constexpr auto allsections = [] {
  std::array<std::string_view, listsections.size() + othersections.size()> all{};
  std::size_t i = 0;
  for (const ListSection& section : listsections) all[i++] = section.header;
  for (const std::string_view header : othersections) all[i++] = header;
  return all;
}();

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
    const BodyLine kind = classifyline(line);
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

// Sets the zone and then as many of region, host and hub as the value has parts; the members for
// parts left out keep what they had. An empty value changes nothing.
void applyresultrange(Settings& settings, std::string_view value) {
  if (value.empty()) return;
  // Reading stops at the first character that is no part of the number, so the whole value can be
  // passed: "2:24:0" gives 2.
  settings.resultzone = readinteger(value);
  std::int32_t* const rest[] = {&settings.resultregion, &settings.resulthost, &settings.resulthub};
  std::string_view part = value;
  for (std::int32_t* field : rest) {
    const std::size_t colon = part.find(':');
    if (colon == std::string_view::npos) return;
    part = part.substr(colon + 1);
    // A part of 0, or one without a number, becomes -1, the value setreportrange also starts from.
    // "2:24:0" sets region 24 and host -1 and returns before the hub, as no colon follows. The
    // zone has no such rule and is stored as read.
    const std::int32_t number = readinteger(part);
    *field = number == 0 ? -1 : number;
  }
}

void logconfig(Log& log, std::string_view message) { writelog(log, markinfo, message, ""); }

void readaccepted(TextReader& file, Settings& settings, ConfigCheck* check) {
  settings.accepted.casesensitive = settings.checkcasesensitive;
  std::string line;
  std::string problem;
  while (file.readline(line)) {
    const BodyLine kind = classifyline(line);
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

BodyLine classifyline(std::string_view line) {
  const std::string_view rest = skipwhite(line);
  if (rest.empty() || rest.front() == ';') return BodyLine::skip;
  if (rest.front() == '[') return BodyLine::end;
  return BodyLine::use;
}

std::span<const std::string_view> sectionheaders() { return allsections; }

std::int64_t findsection(TextReader& file, std::string_view header) {
  file.rewind();
  std::string line;
  while (file.readline(line)) {
    // Only the line's start is compared, not the whole line lower-cased:
    // every section's search reads the file from its start.
    if (startswithnocase(skipwhite(line), header)) {
      // A header on the last line without a line end opens nothing.
      if (!file.lastlinehadend()) return sectionmissing;
      return file.tell();
    }
  }
  return sectionmissing;
}

// Splits at the first blank and returns views into line. "keepresult" has no value at all,
// "keepresult " has an empty one, and a line that starts with a blank has an empty key.
KeyValue splitkeyvalue(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && !iswhite(line[end])) ++end;
  KeyValue kv{line.substr(0, end), std::nullopt};
  if (end < line.size()) kv.value = skipwhite(line.substr(end + 1));
  return kv;
}

void applygeneralkey(Settings& settings, std::string_view key, std::optional<std::string_view> value) {
  const GeneralKey* const known = findgeneralkey(key);
  if (known == nullptr) return;
  switch (known->kind) {
    case GeneralKind::number:
      // Trailing blanks alone are no value.
      if (value && !value->empty()) settings.*known->number = readinteger(*value);
      break;
    case GeneralKind::onswitch: settings.*known->onswitch = true; break;
    case GeneralKind::range:
      if (value) applyresultrange(settings, *value);
      break;
    case GeneralKind::path: break;  // read with its case, by readconfiguration
  }
}

// Replaces the whole range: the four members are cleared first, so that no part of an earlier
// range remains. "2:24" leaves host and hub at -1, and an empty value leaves all four there.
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
    for (const HubCompareField& n : hubcomparefields()) {
      if (value && value->find(n.key) != std::string_view::npos) settings.*n.field = true;
      if (settings.*n.field) any = true;
    }
    if (!value || !any) settings.hubcomparesysop = true;
  }
}

// Passes each piece between commas to the list as it stands, blanks included, and counts those
// that add accepted. A line without a comma is a single item.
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
    const BodyLine kind = classifyline(line);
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

namespace {

// Where the line after each header of allsections stands, as findsection
// finds it, and that line's number less one: found in one reading of the
// file rather than one from its start per section (15 readings: about
// 50 us of a run on a small list, perf record of 30 runs).
struct SectionPlace {
  std::int64_t offset = sectionmissing;
  std::int64_t linesbefore = 0;
};
using SectionPlaces = std::array<SectionPlace, allsections.size()>;

SectionPlaces findsections(TextReader& file) {
  SectionPlaces places;
  std::array<bool, allsections.size()> seen{};
  file.rewind();
  std::string line;
  while (file.readline(line)) {
    const std::string_view start = skipwhite(line);
    if (start.empty() || start.front() != '[') continue;
    for (std::size_t i = 0; i < allsections.size(); ++i) {
      if (seen[i] || !startswithnocase(start, allsections[i])) continue;
      seen[i] = true;
      // A header on the last line without a line end opens nothing.
      if (file.lastlinehadend()) places[i] = {file.tell(), file.linenumber()};
    }
  }
  return places;
}

// findsection's answer from the places: the file stands after header's
// line, unless it is missing.
std::int64_t findsection(TextReader& file, const SectionPlaces& places, std::string_view header) {
  const auto known = std::find(allsections.begin(), allsections.end(), header);
  if (known == allsections.end()) return findsection(file, header);
  const SectionPlace& place = places[static_cast<std::size_t>(known - allsections.begin())];
  if (place.offset != sectionmissing) file.seek(place.offset, place.linesbefore);
  return place.offset;
}

void readgeneralsection(TextReader& file, const SectionPlaces& places, Settings& settings, Log& log,
                        ConfigCheck* check) {
  if (findsection(file, places, "[general]") == sectionmissing) {
    logconfig(log, "[General] not configured. Using Defaults.");
    notesection(check, "[general]", 0, 0);
    return;
  }
  const std::int64_t header = file.linenumber();
  std::string numberfieldstext;  // the number as the last numberfields line wrote it
  std::int64_t numberfieldsline = 0;
  const int keys = readkeysection(
      file, [&](std::string_view key, std::optional<std::string_view> value, std::optional<std::string_view> written) {
        applygeneralkey(settings, key, value);
        if (check != nullptr) checkgeneralkey(*check, file.linenumber(), key, value);
        // A path keeps its case; blanks at its end are taken for none.
        const GeneralKey* const known = findgeneralkey(key);
        if (known != nullptr && known->kind == GeneralKind::path && written)
          settings.*known->path = striptrailingwhite(*written);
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
    noteproblem(
        check, numberfieldsline,
        "numberfields: " + std::string(skipwhite(numberfieldstext)) + " is held to " + std::to_string(maxnumberfields));
  }
  notesection(check, "[general]", header, keys);
}

void readcheckssection(TextReader& file, const SectionPlaces& places, Settings& settings, Log& log,
                       ConfigCheck* check) {
  if (findsection(file, places, "[checks]") == sectionmissing) {
    logconfig(log, "[Checks] not configured.");
    notesection(check, "[checks]", 0, 0);
    return;
  }
  const std::int64_t header = file.linenumber();
  const int keys = readkeysection(
      file, [&](std::string_view key, std::optional<std::string_view> value, std::optional<std::string_view>) {
        applycheckskey(settings, key, value);
        if (check != nullptr) checkcheckskey(*check, file.linenumber(), key, value);
      });
  notesection(check, "[checks]", header, keys);
}

// The flag, rate and phone lists, [accepted] and [rules]; returns the
// number of rule lines that could not be read.
int readlistsections(TextReader& file, const SectionPlaces& places, Settings& settings, Log& log, ConfigCheck* check) {
  for (const ListSection& section : listsections) {
    if (findsection(file, places, section.header) == sectionmissing) {
      logconfig(log, section.missing);
      notesection(check, section.header, 0, 0);
      continue;
    }
    const std::int64_t header = file.linenumber();
    const int items = readlistsection(file, settings.*section.list, settings, section.header, check);
    if (items == 0) logconfig(log, section.empty);
    notesection(check, section.header, header, items);
  }
  if (findsection(file, places, phoneplaceholdersheader) == sectionmissing) {
    notesection(check, phoneplaceholdersheader, 0, 0);
  } else {
    const std::int64_t header = file.linenumber();
    const int items = readlistsection(file, settings.phoneplaceholders, settings, phoneplaceholdersheader, check);
    notesection(check, phoneplaceholdersheader, header, items);
  }
  if (findsection(file, places, acceptedheader) == sectionmissing) {
    notesection(check, acceptedheader, 0, 0);
  } else {
    const std::int64_t header = file.linenumber();
    readaccepted(file, settings, check);
    notesection(check, acceptedheader, header, static_cast<int>(settings.accepted.lines.size()));
  }
  if (findsection(file, places, "[rules]") == sectionmissing) {
    logconfig(log, "[rules] not configured.");
    notesection(check, "[rules]", 0, 0);
    return 0;
  }
  const std::int64_t header = file.linenumber();
  const int incorrectrules = readrules(file, settings, log, check);
  notesection(check, "[rules]", header, static_cast<int>(settings.rules.size()));
  return incorrectrules;
}

}  // namespace

int readconfiguration(TextReader& file, Settings& settings, Log& log, ConfigCheck* check) {
  setdefaults(settings);
  const SectionPlaces places = findsections(file);
  readgeneralsection(file, places, settings, log, check);
  readcheckssection(file, places, settings, log, check);
  const int incorrectrules = readlistsections(file, places, settings, log, check);
  // The rules' flag values too: read last.
  indexflaglists(settings);
  if (check != nullptr) {
    checksections(file, *check);
    sortproblems(*check);
  }
  return incorrectrules;
}
