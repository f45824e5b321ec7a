#include "nodelist/parser.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <string>

#include "common/bytes.h"
#include "common/text.h"
#include "nodelist/flagedits.h"
#include "nodelist/keywords.h"
#include "output/fatal.h"

void CommaPositions::grow(std::size_t more) {
  const std::size_t capacity = std::max(capacity_ * 2, size_ + more + 64);
  std::unique_ptr<std::size_t[]> at(new std::size_t[capacity]);
  if (size_ > 0) std::memcpy(at.get(), at_.get(), size_ * sizeof(std::size_t));
  at_ = std::move(at);
  capacity_ = capacity;
}

CommaPositions& CommaPositions::operator=(const CommaPositions& other) {
  if (this == &other) return *this;
  clear();
  if (other.size_ > 0) std::memcpy(room(other.size_), other.at_.get(), other.size_ * sizeof(std::size_t));
  size_ = other.size_;
  return *this;
}

namespace {

std::string tflagat(std::string_view line, std::size_t at) {
  if (at + 2 < line.size() && (at + 3 == line.size() || line[at + 3] == ',')) return std::string(line.substr(at, 3));
  return {};
}

// The first ",T" (or, only when there is none, ",t") from the comma that
// ends the baud field on starts the T flag when it is exactly three
// characters long. commas are the line's comma positions.
std::string findtflag(std::string_view line, const CommaPositions& commas) {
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
// Room is made for a comma at every byte; a block's first four commas are
// written whether it has them or not (the count moves on by those it
// has), so that the usual block takes no branch on how many it holds.
// printable (if given) tells whether every byte is a NUL or 33 to 126.
void findcommas(std::string_view line, std::size_t from, CommaPositions& commas, bool* printable = nullptr) {
  const char* d = line.data();
  std::size_t i = from;
  std::size_t* const first = commas.room((line.size() > from ? line.size() - from : 0) + 4);
  std::size_t* out = first;
  // count: the mask's bits (no popcount instruction is taken for granted).
  const auto take = [&out](std::size_t at, std::uint64_t mask, std::size_t count, unsigned step) {
    // A set bit past the block's stands in for the missing commas.
    std::uint64_t m = mask | (std::uint64_t{1} << 63);
    for (int k = 0; k < 4; ++k) {
      out[k] = at + static_cast<std::size_t>(__builtin_ctzll(m)) / step;
      m &= m - 1;
      m |= std::uint64_t{1} << 63;
    }
    for (std::size_t k = 4; k < count; ++k) {
      out[k] = at + static_cast<std::size_t>(__builtin_ctzll(m)) / step;
      m &= m - 1;
    }
    out += count;
  };
#if defined(__SSE2__)
  const auto bits16 = [](std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555);
    x = (x & 0x3333) + ((x >> 2) & 0x3333);
    x = (x + (x >> 4)) & 0x0f0f;
    return static_cast<std::size_t>((x + (x >> 8)) & 0x1f);
  };
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i below = _mm_set1_epi8(33 - 1);
  const __m128i above = _mm_set1_epi8(126 + 1);
  __m128i good = _mm_set1_epi8(-1);
  const auto commasat = [&](std::size_t at) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
    // Signed: the bytes above 127 are below 33.
    good = _mm_and_si128(good, _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(block, below), _mm_cmplt_epi8(block, above)),
                                            _mm_cmpeq_epi8(block, _mm_setzero_si128())));
    return static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, comma)));
  };
  if (line.size() - i >= 16) {
    for (; i + 16 <= line.size(); i += 16) {
      const std::uint64_t mask = commasat(i);
      take(i, mask, bits16(mask), 1);
    }
    // The rest as the block that ends with the line, without the bytes
    // already looked at.
    if (i < line.size()) {
      const std::size_t at = line.size() - 16;
      const std::uint64_t mask = commasat(at) >> (i - at) << (i - at);
      take(at, mask, bits16(mask), 1);
    }
    commas.added(static_cast<std::size_t>(out - first));
    if (printable != nullptr) *printable = from == 0 && _mm_movemask_epi8(good) == 0xffff;
    return;
  }
#endif
  for (; i + 8 <= line.size(); i += 8) {
    const std::uint64_t mask = equalbytes(loadword(d + i), ',');
    // One bit at the top of each byte.
    take(i, mask, static_cast<std::size_t>(((mask >> 7) * 0x0101010101010101u) >> 56), 8);
  }
  for (; i < line.size(); ++i) {
    if (d[i] == ',') *out++ = i;
  }
  commas.added(static_cast<std::size_t>(out - first));
  if (printable != nullptr) *printable = false;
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

}  // namespace

bool phoneisplaceholder(const NodelistEntry& entry, const Settings& settings) {
  const std::string_view phone = entry.phonefield;
  if (phone.data() == entry.placeholderof.data() && phone.size() == entry.placeholderof.size())
    return entry.phoneplaceholder;
  return isphoneplaceholder(phone, settings);
}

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
std::size_t takefields(std::string& line, const CommaPositions& commas, std::string_view (&fields)[7]) {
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
bool completefields(const Settings& settings, std::string& line, CommaPositions& commas) {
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

// A flag's key (flagkey) read from the line it lies in, without a branch
// on its size or place: the sixteen bytes from its start, or, near the
// end of the line, the last sixteen shifted down to it.
ShortKey flagkeyinline(std::string_view flag, const std::string& line) {
  if (line.size() < 16) return flagkey(flag);
  const std::size_t at = static_cast<std::size_t>(flag.data() - line.data());
  const std::size_t from = std::min(at, line.size() - 16);
  // An empty flag behind the line's last comma starts past the sixteen.
  if (at - from >= 16) return flagkey(flag);
  __extension__ using Wide = unsigned __int128;
  std::uint64_t low;
  std::uint64_t high;
  std::memcpy(&low, line.data() + from, 8);
  std::memcpy(&high, line.data() + from + 8, 8);
  const Wide bytes = ((static_cast<Wide>(high) << 64) | low) >> (8 * (at - from));
  const std::size_t n = std::min<std::size_t>(flag.size(), 16);
  std::uint64_t lowmask;
  std::uint64_t highmask;
  std::memcpy(&lowmask, flagkeydetail::keymask + 16 - n, 8);
  std::memcpy(&highmask, flagkeydetail::keymask + 24 - n, 8);
  return {static_cast<std::uint64_t>(bytes) & lowmask, static_cast<std::uint64_t>(bytes >> 64) & highmask};
}

// A flag looked up once in the settings' table: the lists that know it,
// and its number.
// numbers: the entry's flag numbers, kept in registers while the flags are
// taken (each flag's bit put in its word without a branch and without
// waiting for the word in memory).
[[gnu::always_inline]] inline void lookupflag(NodelistEntry& entry, const FlagTable& table, std::string_view flag,
                                              const std::string& line, std::uint64_t (&numbers)[4]) {
  static_assert(NodelistEntry::numberedflags == 256);
  const FlagSlot* slot = findflagslot(table, flag, flagkeyinline(flag, line));
  if (slot == nullptr) {
    entry.flaglists.push_back(patternlists(table, flag));
    return;
  }
  entry.flaglists.push_back(slot->lists);
  const std::uint32_t number = slot->number - 1;
  const std::uint64_t bit = number < NodelistEntry::numberedflags ? std::uint64_t{1} << (number % 64) : 0;
  for (std::uint32_t word = 0; word < 4; ++word) numbers[word] |= number / 64 == word ? bit : 0;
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
  // The phone's text is the same: what the parser told of it still holds.
  if (entry.placeholderof.data() != nullptr) entry.placeholderof = entry.phonefield;
  entry.commas.shrink(7);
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
std::size_t firstuserflag(std::string_view line, std::size_t flagstart, const CommaPositions& commas,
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
// their U on (userstart; npos: none), each cut at its comma (a NUL then)
// and taken in one pass: its view, its bit and its lookup in the table;
// and the NC the user flags hold.
void splitentryflags(NodelistEntry& entry, std::size_t flagstart, std::size_t userstart, const Settings& settings) {
  std::string& line = entry.line;
  const CommaPositions& commas = entry.commas;
  const std::size_t* comma = commas.data() + 7;
  const std::size_t* commaend = commas.data() + commas.size();
  const FlagTable* table = settings.flaglistsindexed ? &settings.flagtable : nullptr;
  if (table != nullptr) entry.flagtable = table;
  std::uint64_t bits = 0;
  std::uint64_t numbers[4] = {};
  // The normal flags up to the comma before the U, then the user flags,
  // each group cut at the commas in it; the comma between the groups goes
  // too.
  const std::size_t normalend = userstart == std::string::npos ? line.size() : userstart - 1;
  const struct {
    std::size_t start, end;
    std::vector<std::string_view>* flags;
  } groups[] = {{flagstart, userstart == flagstart ? flagstart : normalend, &entry.normalflags},
                {userstart, line.size(), &entry.userflags}};
  for (const auto& group : groups) {
    if (group.start == std::string::npos || (&group == &groups[0] && userstart == flagstart)) continue;
    if (&group == &groups[1]) {
      line[normalend] = '\0';
      if (userstart != flagstart) ++comma;
    }
    for (std::size_t start = group.start;;) {
      const bool last = comma == commaend || *comma >= group.end;
      const std::size_t end = last ? group.end : *comma;
      const std::string_view flag(line.data() + start, end - start);
      group.flags->push_back(flag);
      bits |= flagbit(flag);
      if (table != nullptr) lookupflag(entry, *table, flag, line, numbers);
      if (last) break;
      line[end] = '\0';
      start = end + 1;
      ++comma;
    }
  }
  for (std::size_t word = 0; word < 4; ++word) entry.flagnumbers[word] = numbers[word];
  entry.flagbits = bits;

  const bool casesensitive = settings.checkcasesensitive;
  const std::string_view nc = casesensitive ? "NC" : "nc";
  const std::string_view unc = casesensitive ? "UNC" : "unc";
  for (const std::string_view flag : entry.userflags) {
    if (flag == nc || flag == unc) entry.hasnc = true;
  }
  entry.length = line.size();
}

// Whether stripuserflags would change the flags from the U at userstart
// on, told from the commas of the line as it is: a comma to put in after
// the U, a U to take out after a comma past the one after the U, or a
// comma that ends the line.
bool stripchanges(std::string_view line, std::size_t userstart, const CommaPositions& commas) {
  if ((userstart + 1 < line.size() && line[userstart + 1] != ',') || line.back() == ',') return true;
  for (std::size_t k = 7; k < commas.size(); ++k) {
    const std::size_t at = commas[k];
    if (at >= userstart + 2 && at + 1 < line.size() && (line[at + 1] == 'U' || line[at + 1] == 'u')) return true;
  }
  return false;
}

// Asked by three steps, told once when one of them is on.
void notephoneplaceholder(const Settings& settings, NodelistEntry& entry) {
  const bool phonesasked = settings.checkphonesubfields || settings.checkphoneascii || settings.checkphoneversusnet;
  entry.placeholderof = phonesasked ? entry.phonefield : std::string_view();
  entry.phoneplaceholder = phonesasked && isphoneplaceholder(entry.phonefield, settings);
}

}  // namespace

void parseentry(const Settings& settings, NodelistEntry& entry, Findings& findings) {
  std::string& line = entry.line;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  CommaPositions& commas = entry.commas;
  commas.clear();
  findcommas(line, 0, commas, &entry.printable);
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
  notephoneplaceholder(settings, entry);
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
  // The edits move text: the views are taken again afterwards, if one of
  // them changed it.
  bool edited = false;
  if (cut) {
    cutinternetflags(line, flagstart);
    edited = true;
  }
  if (split && splitmailperiodflags(line, flagstart)) edited = true;
  if (edited) userstart = finduser();
  if (strip && userstart != std::string::npos) {
    entry.userflagsstripped = true;
    // Until an edit, the commas are the line's.
    if (edited || stripchanges(line, userstart, commas)) {
      if (stripuserflags(line, userstart)) entry.ucommainserted = true;
      edited = true;
    }
  }
  if (edited) retakefields(entry, flagstart);

  splitentryflags(entry, flagstart, userstart, settings);
}
