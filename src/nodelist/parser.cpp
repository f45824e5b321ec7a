#include "nodelist/parser.h"

#include <algorithm>
#include <cstdio>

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

// Position of the n-th comma (1-based) of text, or npos.
std::size_t nthcomma(std::string_view text, int n) {
  std::size_t at = std::string_view::npos;
  for (std::size_t i = 0; i < text.size() && n > 0; ++i) {
    if (text[i] == ',') {
      at = i;
      --n;
    }
  }
  return n == 0 ? at : std::string_view::npos;
}

// The first ",T" (or, only when there is none, ",t") after the baud field
// starts the T flag when it is exactly three characters long.
std::string findtflag(std::string_view line) {
  const std::size_t baudend = nthcomma(line, 7);
  if (baudend == std::string_view::npos) return {};
  for (const char* mark : {",T", ",t"}) {
    const std::size_t at = line.find(mark, baudend);
    if (at == std::string_view::npos) continue;
    const std::size_t t = at + 1;
    if (t + 2 < line.size() && (t + 3 == line.size() || line[t + 3] == ',')) return std::string(line.substr(t, 3));
    return {};
  }
  return {};
}

void fatalentry(ProgramFiles& files, const char* message, std::string_view field) {
  std::printf(" %s (%.*s)\n", message, static_cast<int>(field.size()), field.data());
  writelog(files.logfile.get(), "!", message, field);
}

// Cuts the text at the next comma from `pos` (or the end): the comma becomes
// a NUL. Returns the field; pos moves past the separator.
std::string_view takefield(std::string& line, std::size_t& pos) {
  if (pos >= line.size()) {
    pos = line.size() + 1;
    return {};
  }
  const std::size_t comma = line.find(',', pos);
  const std::size_t end = comma == std::string::npos ? line.size() : comma;
  std::string_view field(line.data() + pos, end - pos);
  if (comma != std::string::npos) line[comma] = '\0';
  pos = end + 1;
  return field;
}

// Splits the comma-separated texts of line[from, to) into views, commas
// turned into NULs.
void splitflags(std::string& line, std::size_t from, std::size_t to, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t start = from;
  for (std::size_t i = from; i <= to; ++i) {
    if (i == to || line[i] == ',') {
      out.emplace_back(line.data() + start, i - start);
      if (i < to) line[i] = '\0';
      start = i + 1;
    }
  }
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
    default:
      entry.node = n;
      break;
  }
  return 0;
}

int parseentry(const Settings& settings, NodelistEntry& entry, RunState& state, ProgramFiles& files) {
  std::string& line = entry.line;
  if (!line.empty() && line.back() == '\n') line.pop_back();

  // Too few fields: complete the line with commas, report once the
  // position is known.
  const auto commas = static_cast<std::int32_t>(std::count(line.begin(), line.end(), ','));
  bool toolessfields = false;
  if (commas < settings.numberfields - 1) {
    ++state.errors;
    line.append(static_cast<std::size_t>(settings.numberfields - 1 - commas), ',');
    toolessfields = true;
  }

  entry.tflag = findtflag(line);
  const bool casesensitive = settings.checkcasesensitive != 0;
  if (!casesensitive) lowercase(line);

  std::size_t pos = 0;
  entry.keywordfield = takefield(line, pos);
  if (decodekeyword(settings, entry, files) != 0) return -1;
  entry.numberfield = takefield(line, pos);
  if (decodenumber(entry, files) != 0) return -1;
  if (toolessfields) writeerror(files, entry, "Too less fields", "");

  entry.nodefield = takefield(line, pos);
  entry.locationfield = takefield(line, pos);
  entry.sysopfield = takefield(line, pos);
  entry.phonefield = takefield(line, pos);
  entry.baudfield = takefield(line, pos);
  const std::size_t flagstart = std::min(pos, line.size());

  entry.normalflags.clear();
  entry.normalflagcount = 0;
  entry.userflags.clear();
  entry.userflagcount = 0;
  entry.ucommainserted = entry.userflagsstripped = 0;
  entry.connectanalog = entry.connectisdn = entry.connectinternet = 0;
  entry.hasat = entry.hasnc = 0;

  // The host's sysop follows every Host line and is forgotten at every Zone
  // or Region line, with or without flags.
  if (settings.checkncflag) {
    if (entry.keyword == keywordhost) entry.hostsysop.assign(entry.sysopfield);
    else if (entry.keyword == keywordzone || entry.keyword == keywordregion) entry.hostsysop.clear();
  }

  if (flagstart >= line.size()) {
    entry.length = static_cast<std::int32_t>(line.size());
    if (settings.reportnoflags) {
      writeerror(files, entry, "No flags.", "");
      ++state.errors;
    }
    return 0;
  }

  if (line.find('@', flagstart) != std::string::npos) entry.hasat = 1;
  // The edits may move the flag text; the field views before it stay valid
  // only if the buffer does not move, so they are taken again afterwards.
  const std::size_t before = line.capacity();
  if (settings.cutinternetflags) cutinternetflags(line, flagstart);
  if (settings.splitmailperiodflags) splitmailperiodflags(line, flagstart);

  const std::size_t user = finduserflags(std::string_view(line).substr(flagstart), casesensitive);
  const std::size_t userstart = user == std::string::npos ? std::string::npos : flagstart + user;
  if (userstart != std::string::npos && settings.stripuserflags) {
    entry.userflagsstripped = 1;
    if (stripuserflags(line, userstart)) entry.ucommainserted = 1;
  }
  if (line.capacity() != before) {
    // Re-point the field views at the (moved) buffer.
    std::size_t p = 0;
    entry.keywordfield = std::string_view(line.data() + p, entry.keywordfield.size());
    p += entry.keywordfield.size() + 1;
    for (std::string_view* f : {&entry.numberfield, &entry.nodefield, &entry.locationfield, &entry.sysopfield,
                                &entry.phonefield, &entry.baudfield}) {
      *f = std::string_view(line.data() + p, f->size());
      p += f->size() + 1;
    }
  }

  if (userstart != flagstart) {
    const std::size_t normalend = userstart == std::string::npos ? line.size() : userstart - 1;
    splitflags(line, flagstart, normalend, entry.normalflags);
    if (userstart != std::string::npos) line[normalend] = '\0';
  }
  if (userstart != std::string::npos) splitflags(line, userstart, line.size(), entry.userflags);
  entry.normalflagcount = static_cast<std::int32_t>(entry.normalflags.size());
  entry.userflagcount = static_cast<std::int32_t>(entry.userflags.size());

  const std::string_view nc = casesensitive ? "NC" : "nc";
  const std::string_view unc = casesensitive ? "UNC" : "unc";
  for (const std::string_view flag : entry.userflags) {
    if (flag == nc || flag == unc) entry.hasnc = 1;
  }
  entry.length = static_cast<std::int32_t>(line.size());
  return 0;
}
