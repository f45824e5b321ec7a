#include "nodelist/parser.h"

#include <algorithm>
#include <cstdio>

#include "common/bytes.h"
#include "common/text.h"
#include "nodelist/flagedits.h"
#include "report/errorrecord.h"
#include "run/log.h"

namespace {

struct KeywordName {
  const char* text;
  std::int32_t code;
};
constexpr KeywordName keywordnames[] = {
    {"Zone", keywordzone}, {"Region", keywordregion}, {"Host", keywordhost}, {"Hub", keywordhub},
    {"Hold", keywordhold}, {"Down", keyworddown},     {"Pvt", keywordpvt},   {"Point", keywordpoint},
};

// The first ",T" (or, only when there is none, ",t") from the comma that
// ends the baud field on starts the T flag when it is exactly three
// characters long. commas are the line's comma positions.
std::string findtflag(std::string_view line, const std::vector<std::size_t>& commas) {
  if (commas.size() < 7) return {};
  for (const char t : {'T', 't'}) {
    for (std::size_t k = 6; k < commas.size(); ++k) {
      const std::size_t at = commas[k] + 1;
      if (at >= line.size() || line[at] != t) continue;
      if (at + 2 < line.size() && (at + 3 == line.size() || line[at + 3] == ','))
        return std::string(line.substr(at, 3));
      return {};
    }
  }
  return {};
}

void findcommas(std::string_view line, std::size_t from, std::vector<std::size_t>& commas) {
  const char* d = line.data();
  std::size_t i = from;
  for (; i + 8 <= line.size(); i += 8) {
    for (std::uint64_t m = equalbytes(loadword(d + i), ','); m != 0; m &= m - 1) commas.push_back(i + firstbyte(m));
  }
  for (; i < line.size(); ++i) {
    if (d[i] == ',') commas.push_back(i);
  }
}

void fatalentry(ProgramFiles& files, const char* message, std::string_view field) {
  std::printf(" %s (%.*s)\n", message, static_cast<int>(field.size()), field.data());
  writelog(files.logfile.get(), "!", message, field);
}

// Splits the comma-separated texts of line[from, to) into views, commas
// (at the given positions) turned into NULs.
void splitflags(std::string& line, std::size_t from, std::size_t to, const std::size_t* comma,
                const std::size_t* commaend, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t start = from;
  for (; comma != commaend && *comma < to; ++comma) {
    out.emplace_back(line.data() + start, *comma - start);
    line[*comma] = '\0';
    start = *comma + 1;
  }
  out.emplace_back(line.data() + start, to - start);
}

}  // namespace

int decodekeyword(const Settings& settings, NodelistEntry& entry, ProgramFiles& files) {
  const std::string_view field = entry.keywordfield;
  if (field.empty()) {
    entry.keyword = keywordnode;
    return 0;
  }
  for (const auto& k : keywordnames) {
    // Without case sensitivity the line is already lower-cased.
    const bool same = settings.checkcasesensitive ? field == k.text : equalsnocase(field, k.text);
    if (same) {
      entry.keyword = k.code;
      if (k.code <= keywordhub) entry.level = k.code;
      return 0;
    }
  }
  fatalentry(files, "Entry has illegal keyword", field);
  return -1;
}

int decodenumber(NodelistEntry& entry, ProgramFiles& files) {
  const std::int32_t n = readinteger(entry.numberfield);
  if (n == 0) {
    fatalentry(files, "Entry has illegal number", entry.numberfield);
    return -1;
  }
  entry.number = n;
  switch (entry.keyword) {
    case keywordzone:
      entry.zone = n;
      entry.region = entry.host = entry.hub = entry.node = 0;
      entry.net = n;
      break;
    case keywordregion:
      entry.region = n;
      entry.host = entry.hub = entry.node = 0;
      entry.net = n;
      break;
    case keywordhost:
      entry.host = n;
      entry.hub = entry.node = 0;
      entry.net = n;
      break;
    case keywordhub:
      entry.hub = n;
      entry.node = n;
      break;
    default: entry.node = n; break;
  }
  return 0;
}

int parseentry(const Settings& settings, NodelistEntry& entry, RunState& state, ProgramFiles& files) {
  std::string& line = entry.line;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  std::vector<std::size_t>& commas = entry.commas;
  commas.clear();
  findcommas(line, 0, commas);

  // Too few fields: complete the line with commas, report once the
  // position is known.
  bool toolessfields = false;
  if (static_cast<std::int64_t>(commas.size()) < static_cast<std::int64_t>(settings.numberfields) - 1) {
    ++state.errors;
    const auto missing = static_cast<std::size_t>(settings.numberfields - 1) - commas.size();
    for (std::size_t i = 0; i < missing; ++i) commas.push_back(line.size() + i);
    line.append(missing, ',');
    toolessfields = true;
  }

  entry.tflag = findtflag(line, commas);
  const bool casesensitive = settings.checkcasesensitive != 0;
  if (!casesensitive) lowercase(line);

  // Fields 1 to 7; fields missing from a short line read as empty.
  std::string_view fields[7];
  std::size_t start = 0;
  for (std::size_t k = 0; k < 7; ++k) {
    if (start > line.size()) break;
    const std::size_t end = k < commas.size() ? commas[k] : line.size();
    fields[k] = std::string_view(line.data() + start, end - start);
    if (k < commas.size()) line[end] = '\0';
    start = end + 1;
  }
  entry.keywordfield = fields[0];
  if (decodekeyword(settings, entry, files) != 0) return -1;
  entry.numberfield = fields[1];
  if (decodenumber(entry, files) != 0) return -1;
  if (toolessfields) writeerror(files, entry, "Too less fields", "");
  entry.nodefield = fields[2];
  entry.locationfield = fields[3];
  entry.sysopfield = fields[4];
  entry.phonefield = fields[5];
  entry.baudfield = fields[6];
  const std::size_t flagstart = std::min(start, line.size());

  entry.normalflags.clear();
  entry.normalflagcount = 0;
  entry.userflags.clear();
  entry.userflagcount = 0;
  entry.ucommainserted = entry.userflagsstripped = 0;
  entry.connectanalog = entry.connectisdn = entry.connectinternet = 0;
  entry.hasat = entry.hasnc = 0;
  entry.flagbits = 0;

  // The host's sysop follows every Host line and is forgotten at every Zone
  // or Region line, with or without flags.
  if (settings.checkncflag) {
    if (entry.keyword == keywordhost)
      entry.hostsysop.assign(entry.sysopfield);
    else if (entry.keyword == keywordzone || entry.keyword == keywordregion)
      entry.hostsysop.clear();
  }

  if (commas.size() < 7 || flagstart >= line.size()) {
    entry.length = static_cast<std::int32_t>(line.size());
    if (settings.reportnoflags) {
      writeerror(files, entry, "No flags.", "");
      ++state.errors;
    }
    return 0;
  }

  const std::string_view flagtext = std::string_view(line).substr(flagstart);
  if (flagtext.find('@') != std::string_view::npos) entry.hasat = 1;
  const bool cut = settings.cutinternetflags && flagtext.find(':') != std::string_view::npos;
  const bool split = settings.splitmailperiodflags &&
                     (flagtext.find('!') != std::string_view::npos || flagtext.find('#') != std::string_view::npos);
  // The user flags begin at the first flag that starts with the U.
  const auto finduser = [&] {
    const std::size_t at = finduserflags(std::string_view(line).substr(flagstart), casesensitive);
    return at == std::string::npos ? at : flagstart + at;
  };
  std::size_t userstart = finduser();
  const bool strip = settings.stripuserflags && userstart != std::string::npos;
  if (cut || split || strip) {
    // The edits move text: the views are taken again afterwards.
    if (cut) cutinternetflags(line, flagstart);
    if (split) splitmailperiodflags(line, flagstart);
    if (cut || split) userstart = finduser();
    if (strip && userstart != std::string::npos) {
      entry.userflagsstripped = 1;
      if (stripuserflags(line, userstart)) entry.ucommainserted = 1;
    }
    start = 0;
    for (std::string_view* f : {&entry.keywordfield, &entry.numberfield, &entry.nodefield, &entry.locationfield,
                                &entry.sysopfield, &entry.phonefield, &entry.baudfield}) {
      *f = std::string_view(line.data() + start, f->size());
      start += f->size() + 1;
    }
    commas.resize(7);
    findcommas(line, flagstart, commas);
  }

  // Normal flags, then the user flags from their U on.
  const std::size_t* comma = commas.data() + 7;
  const std::size_t* commaend = commas.data() + commas.size();
  if (userstart != flagstart) {
    const std::size_t normalend = userstart == std::string::npos ? line.size() : userstart - 1;
    splitflags(line, flagstart, normalend, comma, commaend, entry.normalflags);
    while (comma != commaend && *comma < normalend) ++comma;
    if (userstart != std::string::npos) {
      line[normalend] = '\0';
      ++comma;
    }
  }
  if (userstart != std::string::npos) splitflags(line, userstart, line.size(), comma, commaend, entry.userflags);
  entry.normalflagcount = static_cast<std::int32_t>(entry.normalflags.size());
  entry.userflagcount = static_cast<std::int32_t>(entry.userflags.size());
  for (const std::string_view flag : entry.normalflags) entry.flagbits |= flagbit(flag);
  for (const std::string_view flag : entry.userflags) entry.flagbits |= flagbit(flag);

  const std::string_view nc = casesensitive ? "NC" : "nc";
  const std::string_view unc = casesensitive ? "UNC" : "unc";
  for (const std::string_view flag : entry.userflags) {
    if (flag == nc || flag == unc) entry.hasnc = 1;
  }
  entry.length = static_cast<std::int32_t>(line.size());
  return 0;
}
