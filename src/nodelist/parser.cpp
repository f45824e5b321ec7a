#include "nodelist/parser.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <string>

#include "common/bytes.h"
#include "common/text.h"
#include "nodelist/flagedits.h"
#include "nodelist/keywords.h"
#include "output/fatal.h"

namespace {

std::string tflagat(std::string_view line, std::size_t at) {
  if (at + 2 < line.size() && (at + 3 == line.size() || line[at + 3] == ',')) return std::string(line.substr(at, 3));
  return {};
}

// The first ",T" (or, only when there is none, ",t") from the comma that
// ends the baud field on starts the T flag when it is exactly three
// characters long. commas are the line's comma positions.
std::string findtflag(std::string_view line, const std::vector<std::size_t>& commas) {
  if (commas.size() < 7) return {};
  std::size_t lower = std::string_view::npos;  // the first ",t"
  for (std::size_t k = 6; k < commas.size(); ++k) {
    const std::size_t at = commas[k] + 1;
    if (at >= line.size()) continue;
    if (line[at] == 't' && lower == std::string_view::npos) lower = at;
    if (line[at] == 'T') return tflagat(line, at);
  }
  return lower == std::string_view::npos ? std::string{} : tflagat(line, lower);
}

// Sixteen bytes at a time where SSE2 is there (every x86-64), else eight.
void findcommas(std::string_view line, std::size_t from, std::vector<std::size_t>& commas) {
  const char* d = line.data();
  std::size_t i = from;
  const auto take = [&commas](std::size_t at, auto mask, unsigned step) {
    for (; mask != 0; mask &= mask - 1) commas.push_back(at + static_cast<std::size_t>(__builtin_ctzll(mask)) / step);
  };
#if defined(__SSE2__)
  const __m128i comma = _mm_set1_epi8(',');
  const auto commasat = [&](std::size_t at) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
    return static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, comma)));
  };
  if (line.size() - i >= 16) {
    for (; i + 16 <= line.size(); i += 16) take(i, commasat(i), 1);
    // The rest as the block that ends with the line, without the bytes
    // already looked at.
    if (i < line.size()) {
      const std::size_t at = line.size() - 16;
      take(at, commasat(at) >> (i - at) << (i - at), 1);
    }
    return;
  }
#endif
  for (; i + 8 <= line.size(); i += 8) take(i, equalbytes(loadword(d + i), ','), 8);
  for (; i < line.size(); ++i) {
    if (d[i] == ',') commas.push_back(i);
  }
}

// The field as the console shows it, in the log too: a list's bytes never
// steer a terminal or a mail, and a field of megabytes is cut.
[[noreturn]] void fatalentry(const char* message, std::string_view field) {
  throw FatalError{.message = message,
                   .text = showabletext(field),
                   .form = ConsoleForm::messagewithtext,
                   .detail = {},
                   .logtext = {},
                   .entryfault = true};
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

void decodekeyword(const Settings& settings, NodelistEntry& entry) {
  const std::string_view field = entry.keywordfield;
  if (field.empty()) {
    entry.position.keyword = Keyword::node;
    return;
  }
  // Without case sensitivity the line is already lower-cased.
  const std::optional<Keyword> keyword = keywordnamed(field, settings.checkcasesensitive);
  if (!keyword) fatalentry("Entry has illegal keyword", field);
  entry.position.keyword = *keyword;
  if (const Level level = levelof(*keyword); level != Level::none) entry.position.level = level;
}

void decodenumber(NodelistEntry& entry) {
  // A number beyond 32 bits is shown as written, never as its clamp.
  const std::optional<std::int32_t> read = readexactinteger(entry.numberfield);
  if (!read || *read == 0) fatalentry("Entry has illegal number", entry.numberfield);
  const std::int32_t n = *read;
  entry.number = n;
  EntryPosition& p = entry.position;
  switch (p.keyword) {
    case Keyword::zone:
      p.zone = n;
      p.region = p.host = p.hub = p.node = 0;
      p.net = n;
      break;
    case Keyword::region:
      p.region = n;
      p.host = p.hub = p.node = 0;
      p.net = n;
      break;
    case Keyword::host:
      p.host = n;
      p.hub = p.node = 0;
      p.net = n;
      break;
    case Keyword::hub:
      p.hub = n;
      p.node = n;
      break;
    default: p.node = n; break;
  }
}

namespace {

// The views of fields 1 to 7 of line, cut at its commas (each replaced by
// a NUL); those missing from a short line stay empty. Returns where the
// field after them starts.
std::size_t takefields(std::string& line, const std::vector<std::size_t>& commas, std::string_view (&fields)[7]) {
  std::size_t start = 0;
  for (std::size_t k = 0; k < 7; ++k) {
    if (start > line.size()) break;
    const std::size_t end = k < commas.size() ? commas[k] : line.size();
    fields[k] = std::string_view(line.data() + start, end - start);
    if (k < commas.size()) line[end] = '\0';
    start = end + 1;
  }
  return start;
}

// A line of too few fields completed with commas; returns whether it had
// too few.
bool completefields(const Settings& settings, std::string& line, std::vector<std::size_t>& commas) {
  if (static_cast<std::int64_t>(commas.size()) >= static_cast<std::int64_t>(settings.numberfields) - 1) return false;
  const auto missing = static_cast<std::size_t>(settings.numberfields - 1) - commas.size();
  for (std::size_t i = 0; i < missing; ++i) commas.push_back(line.size() + i);
  line.append(missing, ',');
  return true;
}

// The host's sysop follows every Host line and is forgotten at every Zone
// or Region line, with or without flags.
void keephostsysop(NodelistEntry& entry) {
  const Keyword keyword = entry.position.keyword;
  if (keyword == Keyword::host)
    entry.hostsysop.assign(entry.sysopfield);
  else if (keyword == Keyword::zone || keyword == Keyword::region)
    entry.hostsysop.clear();
}

void clearflags(NodelistEntry& entry) {
  entry.normalflags.clear();
  entry.userflags.clear();
  entry.ucommainserted = entry.userflagsstripped = false;
  entry.connectanalog = entry.connectisdn = entry.connectinternet = false;
  entry.hasat = entry.hasnc = false;
  entry.flagbits = 0;
  entry.flagtable = nullptr;
  entry.flaglists.clear();
  entry.flagnumbers = {};
}

// Every flag looked up once in the settings' table: the lists that know
// it, and its number.
void lookupflags(NodelistEntry& entry, const FlagTable& table) {
  entry.flagtable = &table;
  for (const std::vector<std::string_view>* flags : {&entry.normalflags, &entry.userflags}) {
    for (const std::string_view flag : *flags) {
      const FlagSlot* slot = findflagslot(table, flag);
      if (slot == nullptr) {
        entry.flaglists.push_back(patternlists(table, flag));
        continue;
      }
      entry.flaglists.push_back(slot->lists);
      const std::uint32_t number = slot->number - 1;
      if (number < NodelistEntry::numberedflags) entry.flagnumbers[number / 64] |= std::uint64_t{1} << (number % 64);
    }
  }
}

// After an edit of the flags moved the text: the views of the seven fields
// taken again, and the commas of the flags found again.
void retakefields(NodelistEntry& entry, std::size_t flagstart) {
  std::string& line = entry.line;
  std::size_t start = 0;
  for (std::string_view* f : {&entry.keywordfield, &entry.numberfield, &entry.nodefield, &entry.locationfield,
                              &entry.sysopfield, &entry.phonefield, &entry.baudfield}) {
    *f = std::string_view(line.data() + start, f->size());
    start += f->size() + 1;
  }
  entry.commas.resize(7);
  findcommas(line, flagstart, entry.commas);
}

// The characters of the flags that ask for a finding or an edit.
struct FlagMarks {
  bool at = false;      // "@": an e-mail address
  bool colon = false;   // ":": an internet flag's value
  bool period = false;  // "!" or "#": a mail period
};

// The flags' marks in one pass, sixteen bytes at a time where SSE2 is
// there.
FlagMarks findmarks(std::string_view flags) {
  FlagMarks marks;
  std::size_t i = 0;
#if defined(__SSE2__)
  if (flags.size() >= 16) {
    const __m128i at = _mm_set1_epi8('@');
    const __m128i colon = _mm_set1_epi8(':');
    const __m128i bang = _mm_set1_epi8('!');
    const __m128i hash = _mm_set1_epi8('#');
    __m128i seenat = _mm_setzero_si128();
    __m128i seencolon = _mm_setzero_si128();
    __m128i seenperiod = _mm_setzero_si128();
    const auto look = [&](std::size_t from) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags.data() + from));
      seenat = _mm_or_si128(seenat, _mm_cmpeq_epi8(x, at));
      seencolon = _mm_or_si128(seencolon, _mm_cmpeq_epi8(x, colon));
      seenperiod = _mm_or_si128(seenperiod, _mm_or_si128(_mm_cmpeq_epi8(x, bang), _mm_cmpeq_epi8(x, hash)));
    };
    for (; i + 16 <= flags.size(); i += 16) look(i);
    if (i < flags.size()) look(flags.size() - 16);  // the rest, in the block that ends the text
    marks.at = _mm_movemask_epi8(seenat) != 0;
    marks.colon = _mm_movemask_epi8(seencolon) != 0;
    marks.period = _mm_movemask_epi8(seenperiod) != 0;
    return marks;
  }
#endif
  for (; i < flags.size(); ++i) {
    const char c = flags[i];
    marks.at = marks.at || c == '@';
    marks.colon = marks.colon || c == ':';
    marks.period = marks.period || c == '!' || c == '#';
  }
  return marks;
}

// Where the first flag that starts with the U starts (npos: none), the
// flags from flagstart on cut at commas.
std::size_t firstuserflag(std::string_view line, std::size_t flagstart, const std::vector<std::size_t>& commas,
                          bool casesensitive) {
  const char u = casesensitive ? 'U' : 'u';
  if (line[flagstart] == u) return flagstart;
  for (std::size_t k = 7; k < commas.size(); ++k) {
    const std::size_t at = commas[k] + 1;
    if (at < line.size() && line[at] == u) return at;
  }
  return std::string::npos;
}

// The flags from flagstart: the normal flags, then the user flags from
// their U on (userstart; npos: none), with the bits and the NC they hold.
void splitentryflags(NodelistEntry& entry, std::size_t flagstart, std::size_t userstart, const Settings& settings) {
  std::string& line = entry.line;
  const std::vector<std::size_t>& commas = entry.commas;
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
  for (const std::string_view flag : entry.normalflags) entry.flagbits |= flagbit(flag);
  for (const std::string_view flag : entry.userflags) entry.flagbits |= flagbit(flag);

  if (settings.flaglistsindexed) lookupflags(entry, settings.flagtable);

  const bool casesensitive = settings.checkcasesensitive;
  const std::string_view nc = casesensitive ? "NC" : "nc";
  const std::string_view unc = casesensitive ? "UNC" : "unc";
  for (const std::string_view flag : entry.userflags) {
    if (flag == nc || flag == unc) entry.hasnc = true;
  }
  entry.length = line.size();
}

}  // namespace

void parseentry(const Settings& settings, NodelistEntry& entry, Findings& findings) {
  std::string& line = entry.line;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  std::vector<std::size_t>& commas = entry.commas;
  commas.clear();
  findcommas(line, 0, commas);
  entry.hasallfields = commas.size() >= 7;

  // Too few fields: reported once the position is known.
  const bool toolessfields = completefields(settings, line, commas);

  entry.tflag = findtflag(line, commas);
  const bool casesensitive = settings.checkcasesensitive;
  if (!casesensitive) lowercase(line);

  // Fields 1 to 7; fields missing from a short line read as empty.
  std::string_view fields[7];
  const std::size_t start = takefields(line, commas, fields);
  entry.keywordfield = fields[0];
  decodekeyword(settings, entry);
  entry.numberfield = fields[1];
  decodenumber(entry);
  if (toolessfields) {
    findings.check = "numberfields";
    writeerror(findings, entry.position, "Too less fields", "");
  }
  entry.nodefield = fields[2];
  entry.locationfield = fields[3];
  entry.sysopfield = fields[4];
  entry.phonefield = fields[5];
  entry.baudfield = fields[6];
  const std::size_t flagstart = std::min(start, line.size());

  clearflags(entry);

  if (settings.checkncflag) keephostsysop(entry);

  if (commas.size() < 7 || flagstart >= line.size()) {
    entry.length = line.size();
    if (settings.reportnoflags) {
      findings.check = "reportnoflags";
      writeerror(findings, entry.position, "No flags.", "");
    }
    return;
  }

  const FlagMarks marks = findmarks(std::string_view(line).substr(flagstart));
  entry.hasat = marks.at;
  const bool cut = settings.cutinternetflags && marks.colon;
  const bool split = settings.splitmailperiodflags && marks.period;
  // The user flags begin at the first flag that starts with the U: before
  // an edit, the commas say where the flags start.
  std::size_t userstart = firstuserflag(line, flagstart, commas, casesensitive);
  const auto finduser = [&] {
    const std::size_t at = finduserflags(std::string_view(line).substr(flagstart), casesensitive);
    return at == std::string::npos ? at : flagstart + at;
  };
  const bool strip = settings.stripuserflags && userstart != std::string::npos;
  if (cut || split || strip) {
    // The edits move text: the views are taken again afterwards.
    if (cut) cutinternetflags(line, flagstart);
    if (split) splitmailperiodflags(line, flagstart);
    if (cut || split) userstart = finduser();
    if (strip && userstart != std::string::npos) {
      entry.userflagsstripped = true;
      if (stripuserflags(line, userstart)) entry.ucommainserted = true;
    }
    retakefields(entry, flagstart);
  }

  splitentryflags(entry, flagstart, userstart, settings);
}
