#include "config/configreader.h"

#include <array>
#include <string>

#include "common/text.h"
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

constexpr std::array<NamedField, 8> generalnumbers{{
    {"numberfields", &Settings::numberfields},
    {"numberfieldmin", &Settings::numberfieldmin},
    {"numberfieldmax", &Settings::numberfieldmax},
    {"numberphonesubfields", &Settings::numberphonesubfields},
    {"userflagmaxlength", &Settings::userflagmaxlength},
    {"maxweekhold", &Settings::maxweekhold},
    {"maxweekdown", &Settings::maxweekdown},
    {"normalflagmaxlength", &Settings::normalflagmaxlength},
}};

// Plain switches of [checks]; stripuserflags and checkredundanthub do more
// and are handled on their own.
constexpr std::array<NamedSwitch, 33> checkswitches{{
    {"checkcasesensitive", &Settings::checkcasesensitive},
    {"cutinternetflags", &Settings::cutinternetflags},
    {"splitmailperiodflags", &Settings::splitmailperiodflags},
    {"reportnoflags", &Settings::reportnoflags},
    {"checkholddown", &Settings::checkholddown},
    {"checkascii", &Settings::checkascii},
    {"checknumberfield", &Settings::checknumberfield},
    {"checkduplicateaka", &Settings::checkduplicateaka},
    {"checknodefieldempty", &Settings::checknodefieldempty},
    {"checklocationfieldempty", &Settings::checklocationfieldempty},
    {"checksysopfieldempty", &Settings::checksysopfieldempty},
    {"checksysopversusnet", &Settings::checksysopversusnet},
    {"checkphonefieldempty", &Settings::checkphonefieldempty},
    {"checkphonesubfields", &Settings::checkphonesubfields},
    {"checkphoneascii", &Settings::checkphoneascii},
    {"checkphoneversusnet", &Settings::checkphoneversusnet},
    {"checkbaudfieldempty", &Settings::checkbaudfieldempty},
    {"checkbaudrates", &Settings::checkbaudrates},
    {"checknormalflags", &Settings::checknormalflags},
    {"checkmodemflags", &Settings::checkmodemflags},
    {"checkisdnflags", &Settings::checkisdnflags},
    {"checkinternetflags", &Settings::checkinternetflags},
    {"checkotherflags", &Settings::checkotherflags},
    {"checkuserflags", &Settings::checkuserflags},
    {"checkmodemuserflags", &Settings::checkmodemuserflags},
    {"checkisdnuserflags", &Settings::checkisdnuserflags},
    {"checkinternetuserflags", &Settings::checkinternetuserflags},
    {"checkotheruserflags", &Settings::checkotheruserflags},
    {"checkuseofuserflag", &Settings::checkuseofuserflag},
    {"checknormalflaglength", &Settings::checknormalflaglength},
    {"checkemailaddressinflag", &Settings::checkemailaddressinflag},
    {"checkncflag", &Settings::checkncflag},
    {"checkrules", &Settings::checkrules},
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
template <typename Apply>
void readkeysection(TextReader& file, Apply apply) {
  std::string line;
  std::string written;
  while (file.readline(line)) {
    written = line;
    // Keys and values of the key sections never depend on case.
    lowercase(line);
    const BodyLine kind = classify(line);
    if (kind == BodyLine::end) break;
    if (kind == BodyLine::skip) continue;
    const KeyValue kv = splitkeyvalue(line);
    // Lower-casing keeps every character where it was.
    const std::optional<std::string_view> writtenvalue =
        kv.value ? std::optional<std::string_view>(
                       std::string_view(written).substr(static_cast<std::size_t>(kv.value->data() - line.data())))
                 : std::nullopt;
    apply(kv.key, kv.value, writtenvalue);
  }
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
  } else if (key == "resultrange") {
    if (value) applyresultrange(settings, *value);
  }
}

void setreportrange(Settings& settings, std::string_view value) {
  settings.resultzone = settings.resultregion = settings.resulthost = settings.resulthub = -1;
  applyresultrange(settings, value);
}

void applycheckskey(Settings& settings, std::string_view key, std::optional<std::string_view> value) {
  for (const NamedSwitch& n : checkswitches) {
    if (key == n.key) {
      settings.*n.field = true;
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
  for (const NamedSwitch& n : checkswitches) {
    if (n.field == field) return n.key;
  }
  if (field == &Settings::stripuserflags) return "stripuserflags";
  if (field == &Settings::checkredundanthub) return "checkredundanthub";
  return {};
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

int readlistsection(TextReader& file, std::int64_t position, ConfigList& list, const Settings& settings) {
  file.seek(position);
  std::string line;
  while (file.readline(line)) {
    const BodyLine kind = classify(line);
    if (kind == BodyLine::end) break;
    if (kind == BodyLine::skip) continue;
    std::string items(skipwhite(line));
    stripcomma(items);
    if (!settings.checkcasesensitive) lowercase(items);
    addlistitems(items, list);
  }
  return list.count();
}

void readconfiguration(TextReader& file, Settings& settings, Log& log) {
  setdefaults(settings);

  if (findsection(file, "[general]") == sectionmissing) {
    logconfig(log, "[General] not configured. Using Defaults.");
  } else {
    std::string numberfieldstext;  // the number as the last numberfields line wrote it
    readkeysection(file, [&](std::string_view key, std::optional<std::string_view> value,
                             std::optional<std::string_view> written) {
      applygeneralkey(settings, key, value);
      // A path keeps its case; blanks at its end are taken for none.
      if (key == "jsonfile" && written) settings.jsonfile = striptrailingwhite(*written);
      if (key == "numberfields" && value && !value->empty()) {
        std::size_t used = 0;
        readinteger(*value, used);
        numberfieldstext = value->substr(0, used);
      }
    });
    if (settings.numberfields > maxnumberfields) {
      settings.numberfields = maxnumberfields;
      writelog(log, markinfo, "numberfields held to " + std::to_string(maxnumberfields) + ".", numberfieldstext);
    }
  }
  if (findsection(file, "[checks]") == sectionmissing) {
    logconfig(log, "[Checks] not configured.");
  } else {
    readkeysection(file, [&](std::string_view key, std::optional<std::string_view> value,
                             std::optional<std::string_view>) { applycheckskey(settings, key, value); });
  }
  for (const ListSection& section : listsections) {
    const std::int64_t position = findsection(file, section.header);
    if (position == sectionmissing) {
      logconfig(log, section.missing);
    } else if (readlistsection(file, position, settings.*section.list, settings) == 0) {
      logconfig(log, section.empty);
    }
  }
  indexflaglists(settings);
  if (findsection(file, "[rules]") == sectionmissing) {
    logconfig(log, "[rules] not configured.");
  } else {
    readrules(file, settings, log);
  }
}
