// Benchmark nodelist generator: a realistic distribution nodelist with a
// given number of entries, byte for byte the same for the same seed, count
// and date. Zones, regions and nets with hubs; internet, analog and ISDN
// nodes with 5 to 12 flags each; a few unknown flags, shared phones and
// sysops, duplicate addresses and Hold/Down nodes; CR LF and a final
// Ctrl-Z; a CRC-16 in the identification line.
//
// A list made with --weeks-before 1 is the same net a week earlier: the
// same entries, only the identification line and some Hold/Down keywords
// differ, as between two real issues.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "flagregistry.h"

namespace {

// splitmix64: a fixed, portable stream (std distributions differ between
// library versions, which would change the lists).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // The state only ever steps by an odd constant, so it passes through all 2^64 values before it
    // repeats; the lines below mix a copy and do not feed back into it.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>((next() >> 32) * n >> 32); }
  // Uniform in [lo, hi].
  int between(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::uint32_t>(hi - lo + 1))); }
  // True with a probability of permille / 1000.
  bool chance(int permille) { return below(1000) < static_cast<std::uint32_t>(permille); }
  // Takes exactly one draw from the stream. The array must not be empty: below(0) gives 0, and
  // items[0] would then lie outside it.
  template <typename Array>
  std::string_view pick(const Array& items) {
    return items[below(static_cast<std::uint32_t>(items.size()))];
  }

 private:
  std::uint64_t state_;
};

// Stateless hash for decisions that must not move the main stream.
std::uint64_t hash(std::uint64_t a, std::uint64_t b, std::uint64_t c = 0) {
  // The products are formed before the XOR, so each argument is spread by its own multiplier. The
  // generator is a local one, which is why calling hash() leaves the Generator's stream where it
  // was.
  Random r(a * 0x100000001B3ULL ^ b * 0x9E3779B97F4A7C15ULL ^ c * 0xC2B2AE3D27D4EB4FULL);
  r.next();
  return r.next();
}

// ---- Dates -----------------------------------------------------------------

struct Date {
  int year = 2026;
  int month = 12;
  int day = 18;
};

// Days since 1970-01-01 (proleptic Gregorian).
long daysfromcivil(Date d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end of its year.
  const int y = d.year - (d.month <= 2 ? 1 : 0);
  // The 400-year block, rounded down for negative years as well, since plain division would round
  // towards zero.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // March becomes 0 and February 11. The next line needs that numbering: for April, mp is 1 and
  // (153 + 2) / 5 gives the 31 days of March.
  const int mp = (d.month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + d.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, and 719468 moves day 0 to 1970-01-01. For that date
  // era is 4 and doe 135080, so 584388 + 135080 - 719468 gives 0.
  return static_cast<long>(era) * 146097 + doe - 719468;
}

// The inverse of daysfromcivil(), working on the same years that start in March. The two must keep
// the same offsets, because main() goes through both to step back by weeks.
Date civilfromdays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Takes the leap days out of the day count before dividing by 365, so that the last day of a
  // leap year does not spill into the next; the result is 0 to 399.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  Date d;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Months 0 to 9 are March to December; 10 and 11 are January and February, for which the next
  // line adds the year that daysfromcivil() took off.
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
  return d;
}

// Counts from 1: January 1 gives 1, and 2026-12-18 gives 352.
int dayofyear(Date d) { return static_cast<int>(daysfromcivil(d) - daysfromcivil(Date{d.year, 1, 1})) + 1; }

const char* weekdayname(Date d) {
  // The table starts with Thursday because day 0, 1970-01-01, was one.
  static const char* const names[] = {"Thursday", "Friday", "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday"};
  const long days = daysfromcivil(d);
  // The second modulo keeps the index in range before 1970: day -1 gives -1, then 6, which is
  // Wednesday.
  return names[((days % 7) + 7) % 7];
}

// The month must be 1 to 12, as civilfromdays() returns it; there is no check here.
const char* monthname(int month) {
  static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
  return names[month - 1];
}

// ---- Output with the nodelist CRC ----------------------------------------

// CRC-16/XMODEM over everything after the identification line, as the
// nodelist's own CRC is computed.
class NodelistWriter {
 public:
  // Prepares the CRC step for each possible byte, so that addcrc() needs one lookup instead of
  // eight shifts. The file is only borrowed: the caller opens it and closes it after finish().
  explicit NodelistWriter(std::FILE* file) : file_(file) {
    for (unsigned i = 0; i < 256; ++i) {
      unsigned crc = i << 8;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
      // Bits shifted out above the sixteenth are still in the wider variable here; the cast drops
      // them.
      table_[i] = static_cast<std::uint16_t>(crc);
    }
  }
  // The identification line; its CRC is filled in by finish().
  void idline(const std::string& head) {
    // Has to be the first call. It replaces the buffer, and the buffer's size is the offset in the
    // file only while nothing has been written before it.
    buffer_ = head + " : ";
    crcoffset_ = static_cast<long>(buffer_.size());
    // Five places are enough for any 16-bit CRC, whose highest value is 65535, so finish() can
    // overwrite them without moving a byte.
    buffer_ += "00000\r\n";
  }
  // The CRC takes in the same bytes that go into the buffer, line end included. A change to one of
  // the two has to be made to the other.
  void line(std::string_view text) {
    for (const char c : text) crc_ = addcrc(crc_, c);
    crc_ = addcrc(addcrc(crc_, '\r'), '\n');
    buffer_.append(text);
    buffer_ += "\r\n";
    // Writes out in pieces of about 1 MiB, so memory use does not grow with the list.
    if (buffer_.size() > (1u << 20)) flush();
  }
  // To be called once, after the last line. The Ctrl-Z is added without going through the CRC, and
  // the buffer has to be flushed before the seek, or the placeholder might not be in the file yet.
  bool finish() {
    buffer_ += '\x1a';
    flush();
    char digits[8];
    // Padded with zeros to exactly the five characters reserved by idline(): a CRC of 42 becomes
    // 00042.
    std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(crc_));
    return std::fseek(file_, crcoffset_, SEEK_SET) == 0 && std::fwrite(digits, 1, 5, file_) == 5 &&
           std::fflush(file_) == 0 && !failed_;
  }

 private:
  // One table step: the high byte of the CRC, XORed with the character, selects the entry. The
  // cast to unsigned char keeps characters above 127 from turning into negative values.
  std::uint16_t addcrc(std::uint16_t crc, char c) const {
    return static_cast<std::uint16_t>((crc << 8) ^ table_[((crc >> 8) ^ static_cast<unsigned char>(c)) & 0xff]);
  }
  void flush() {
    // A failure is remembered and not reported at once; generation goes on, and finish() returns
    // false at the end.
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }

  std::FILE* file_;
  std::array<std::uint16_t, 256> table_{};
  std::string buffer_;
  std::uint16_t crc_ = 0;
  long crcoffset_ = 0;
  bool failed_ = false;
};

// ---- Names -------------------------------------------------------------------

constexpr std::string_view consonants = "bdfghklmnprstvwz";
constexpr std::string_view vowels = "aeiou";
// 16 consonants times 5 vowels. word() divides by 5 to pick the consonant, so this value has to
// follow any change to the two strings.
constexpr std::uint32_t syllablecount = 80;  // consonant-vowel pairs

// A word of the given number of syllables spelling x in base 80; distinct
// x below 80^syllables give distinct words.
std::string word(std::uint64_t x, int syllables, bool capital) {
  std::string w;
  for (int i = 0; i < syllables; ++i) {
    // The lowest base-80 digit comes first. A digit of 7 gives consonants[1] and vowels[2], so
    // "di".
    const std::uint32_t s = static_cast<std::uint32_t>(x % syllablecount);
    x /= syllablecount;
    w += consonants[s / 5];
    w += vowels[s % 5];
  }
  // Needs at least one syllable, since it changes the first letter in place.
  if (capital) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
  return w;
}

constexpr std::array<std::string_view, 32> firstnames = {
    "Anna",  "Ben",  "Carl", "Dora", "Erik",  "Frida", "Gus",  "Hanna", "Ivan",  "Jana", "Karl",
    "Lena",  "Mark", "Nina", "Otto", "Paula", "Rolf",  "Sara", "Tom",   "Uta",   "Vera", "Walt",
    "Xenia", "Yuri", "Zoe",  "Alex", "Bruno", "Clara", "Dirk", "Eva",   "Felix", "Greta"};
constexpr std::array<std::string_view, 8> surnamesuffixes = {"", "s", "er", "ov", "sen", "mann", "ez", "i"};
constexpr std::array<std::string_view, 8> citysuffixes = {"burg", "ville", "ton", "stadt", "holm", "by", "field", ""};

// Unique for every entry index below 80^4 (a bijection scrambles the
// order so that neighbours do not look alike).
std::string sysopname(std::uint64_t index) {
  constexpr std::uint64_t space = 80ULL * 80 * 80 * 80;
  // The multiplier shares no factor with 80^4, which is what makes this a bijection. Index 0
  // becomes 9113, whose base-80 digits 73, 33, 1 and 0 spell "Wolobeba".
  const std::uint64_t scrambled = (index * 2654435761ULL + 9113) % space;
  std::string name(firstnames[hash(index, 1) % firstnames.size()]);
  name += '_';
  name += word(scrambled, 4, true);
  name += surnamesuffixes[index % surnamesuffixes.size()];
  return name;
}

std::string cityname(int zone, int net) {
  // Depends on zone and net alone, so all entries built under the same two numbers share a city.
  // Different bits of the hash choose the length (bit 0), the suffix (from bit 4) and the word
  // (from bit 8).
  const std::uint64_t h = hash(static_cast<std::uint64_t>(zone), static_cast<std::uint64_t>(net), 7);
  return word(h >> 8, 2 + static_cast<int>(h & 1), true) + std::string(citysuffixes[(h >> 4) % citysuffixes.size()]);
}

// ---- Phones ----------------------------------------------------------------

const std::vector<std::string_view>& countrycodes(int zone) {
  static const std::vector<std::string_view> codes[] = {
      {"1"},         {"49", "44", "31", "33", "39", "46", "7", "420", "358", "41"},
      {"61", "64"},  {"55", "54", "56"},
      {"27", "254"}, {"81", "886", "852", "65"},
  };
  // Zones count from 1. The modulo would start the six lists over at zone 7, though run() makes no
  // more than six zones.
  return codes[(zone - 1) % 6];
}

// country-area-subscriber, unique per entry index below ten million.
std::string dialphone(int zone, int net, std::uint64_t index) {
  const auto& codes = countrycodes(zone);
  // Hashed from zone and net only, so the entries of a net get the same country code and area
  // code; the index enters through the subscriber number alone.
  const std::uint64_t h = hash(static_cast<std::uint64_t>(zone), static_cast<std::uint64_t>(net), 3);
  std::string phone(codes[h % codes.size()]);
  phone += '-';
  phone += std::to_string(20 + (h >> 16) % 880);
  phone += '-';
  const std::uint64_t subscriber = (index * 7919 + 1234567) % 10000000;
  // Brings the number into 1000000 to 9999999, so it has seven digits and no leading zero. Index 0
  // gives 1234567 and then 2234567.
  phone += std::to_string(1000000 + subscriber % 9000000);
  return phone;
}

// The IP-address-as-phone form of internet-only nodes, unique per index.
std::string ipphone(std::uint64_t index) {
  // Starts the addresses at 4096 and spreads the number over three bytes: index 0 gives
  // 000-10-0-16-0.
  const std::uint64_t a = index + 4096;
  return "000-10-" + std::to_string((a >> 16) & 255) + "-" + std::to_string((a >> 8) & 255) + "-" +
         std::to_string(a & 255);
}

// ---- Entries -----------------------------------------------------------------

enum class Kind { internet, analog, isdn };

struct Node {
  // Stays empty for an ordinary node; render() then starts the line with a comma.
  std::string keyword;
  int number = 0;
  std::string system;
  std::string location;
  std::string sysop;
  std::string phone;
  std::string baud;
  std::vector<std::string> flags;  // normal flags, then the user group
};

// Joins the fields without any quoting, so no field and no single flag may contain a comma. That
// is why flags() splits its modem chains before adding them.
std::string render(const Node& n) {
  std::string line = n.keyword;
  line += ',';
  line += std::to_string(n.number);
  for (const std::string* field : {&n.system, &n.location, &n.sysop, &n.phone, &n.baud}) {
    line += ',';
    line += *field;
  }
  for (const std::string& flag : n.flags) {
    line += ',';
    line += flag;
  }
  return line;
}

// Works from the top down: run() shares the entries out among the zones, and zone(), region() and
// net() pass their shares on until emit() writes each line. Every draw from rng_ shifts the ones
// after it, so adding or removing one changes the rest of the list for a given seed. Whatever
// depends on the week therefore has to come from hash() and not from rng_.
class Generator {
 public:
  Generator(std::uint64_t seed, long entries, long week, NodelistWriter& out)
      : seed_(seed), rng_(seed), target_(entries), week_(week), out_(out) {}

  void run() {
    static constexpr int zoneweights[] = {3, 8, 2, 1, 1, 2};
    // Small lists get two zones, then one more for each 250000 entries: 250000 gives 3, and
    // 1000000 reaches the limit of 6.
    const int zones = target_ < 200000 ? 2 : static_cast<int>(std::min<long>(6, 2 + target_ / 250000));
    int weightsum = 0;
    for (int z = 0; z < zones; ++z) weightsum += zoneweights[z];
    long left = target_;
    for (int z = 1; z <= zones && left > 0; ++z) {
      // The last zone takes whatever is left, so rounding loses no entries. With 1000 entries the
      // weights are 3 and 8 of 11: zone 1 gets 272 and zone 2 the other 728.
      long budget = z == zones ? left : target_ * zoneweights[z - 1] / weightsum;
      // At least one entry, for the zone's own line, and never more than remain.
      budget = std::max(1L, std::min(budget, left));
      left -= budget;
      zone(z, budget);
    }
  }

 private:
  void zone(int z, long budget) {
    // Has to be set before the coordinator is built, because basenode() takes the city and the
    // phone from zone_ and net_.
    zone_ = z;
    out_.line(";S");
    out_.line(";S Zone " + std::to_string(z));
    out_.line(";S");
    emit(coordinator("Zone", z, Kind::internet));
    --budget;
    // One region for each 8000 entries, but no more than 9: the numbers are the zone times ten
    // plus 1 to 9, so a tenth would run into the next zone's range.
    const int regions = static_cast<int>(std::max(1L, std::min(9L, budget / 8000)));
    net_ = 100 + rng_.between(0, 50);
    for (int r = 0; r < regions && budget > 0; ++r) {
      // An equal part of what is still left; the last region takes the remainder.
      long share = r == regions - 1 ? budget : budget / (regions - r);
      budget -= share;
      region(z * 10 + r + 1, share);
    }
  }

  // The budget counts the region's own line as well, so it must be at least 1.
  void region(int number, long budget) {
    emit(coordinator("Region", number, Kind::internet));
    --budget;
    while (budget > 0) {
      // Between 10 and 300 entries including the Host line; as a sum of two draws, middle sizes
      // come up more often than the extremes.
      long size = std::min<long>(budget, rng_.between(10, 150) + rng_.between(0, 150));
      // With 105 entries left and a size of 100, only 5 would remain, so this net takes all 105.
      if (budget - size < 10) size = budget;  // no stub nets at the end
      size = std::min<long>(size, 3000);
      budget -= size;
      // Closer numbers once they run high, to stay below 32767.
      net_ += net_ < 20000 ? rng_.between(1, 6) : 1;
      net(net_, size);
    }
  }

  void net(int number, long size) {
    emit(coordinator("Host", number, Kind::internet));
    long left = size - 1;
    int nodenumber = 0;
    // At most 12 nodes sit directly under the host. With steps of no more than 4 they reach 48 at
    // most, below the first hub's number 100.
    const long direct = std::min<long>(left, rng_.between(0, 12));
    for (long i = 0; i < direct; ++i) {
      nodenumber = nextnumber(nodenumber);
      node(nodenumber, nullptr);
    }
    left -= direct;
    // Each pass uses up at least the hub's own entry, so the loop ends even when no members are
    // left for the hub.
    for (int hub = 1; left > 0; ++hub) {
      const int hubnumber = hub * 100;
      const Node hubentry = coordinator("Hub", hubnumber, pickkind());
      emit(hubentry);
      --left;
      const long members = std::min<long>(left, rng_.between(5, 60));
      // Most hubs are listed again as a node of their own hub.
      const long repeat =
          rng_.chance(900) && members > 0 ? rng_.between(0, static_cast<int>(std::min(members - 1, 3L))) : -1;
      int j = 0;
      // Stopping at 95 keeps the numbers within the hub's hundred: from 94 the largest step leads
      // to 98. Entries not placed by then are still counted in left and go to the next hub. A
      // repeat of -1 matches no i.
      for (long i = 0; i < members && j < 95; ++i) {
        j = nextnumber(j);
        node(hubnumber + j, i == repeat ? &hubentry : nullptr);
        --left;
      }
    }
  }

  // Numbers rise by one, now and then by more; one in a thousand repeats
  // the number before (a duplicate address).
  int nextnumber(int previous) {
    // The first number is never a repeat, since 0 stands for the host or, added to the hub's
    // number, for the hub itself.
    if (previous > 0 && rng_.chance(1)) return previous;
    return previous + (rng_.chance(850) ? 1 : rng_.between(2, 4));
  }

  Kind pickkind() {
    // 58 percent internet, 30 percent analog and 12 percent ISDN.
    const std::uint32_t r = rng_.below(100);
    return r < 58 ? Kind::internet : r < 88 ? Kind::analog : Kind::isdn;
  }

  Node coordinator(const char* keyword, int number, Kind kind) {
    // All kinds of coordinator start as an ordinary entry; Host and Hub keep that name and sysop,
    // while Zone and Region replace them below.
    Node n = basenode(number, kind);
    n.keyword = keyword;
    if (std::strcmp(keyword, "Zone") == 0) {
      n.system = word(hash(seed_, static_cast<std::uint64_t>(number), 11), 3, true) + "_Zone";
      n.sysop = "Zone_" + std::to_string(number) + "_Coordinator";
    } else if (std::strcmp(keyword, "Region") == 0) {
      n.system = word(hash(seed_, static_cast<std::uint64_t>(number), 12), 3, true) + "_Region";
      // Sets the entry's own sysop again, in case basenode() took one from an earlier entry.
      n.sysop = sysopname(index_);
    }
    return n;
  }

  // An ordinary node; with repeat, it lists the hub again.
  void node(int number, const Node* repeat) {
    Node n = basenode(number, pickkind());
    if (repeat != nullptr) {
      n.sysop = repeat->sysop;
      n.system = repeat->system;
      n.phone = repeat->phone;
    }
    // Hold and Down: most for weeks, a few only this week.
    const std::uint64_t stable = hash(seed_, index_) % 1000;
    // The added 1 keeps week 0 apart from the hash above, whose third argument is 0.
    const std::uint64_t weekly = hash(seed_, index_, static_cast<std::uint64_t>(week_) + 1) % 1000;
    // Drawn whatever the keyword, so that both weeks' streams stay in step.
    const bool pvt = rng_.chance(20);
    // The order decides when both hashes apply: with stable 10 and weekly 1 the node is Hold this
    // week, and Down in weeks whose own hash is 5 or more.
    if (stable < 7 || weekly < 3) {
      n.keyword = "Hold";
    } else if (stable < 15 || (weekly >= 3 && weekly < 5)) {
      n.keyword = "Down";
    } else if (pvt) {
      n.keyword = "Pvt";
      n.phone = "-Unpublished-";
    }
    emit(n);
  }

  // Fills in everything but the keyword. It uses index_ for the sysop and the phone, so each entry
  // has to be emitted before the next one is built.
  Node basenode(int number, Kind kind) {
    Node n;
    n.number = number;
    const std::string w = word(rng_.next() >> 16, rng_.between(2, 3), true);
    switch (rng_.below(6)) {
      case 0: n.system = w + "_BBS"; break;
      case 1: n.system = "The_" + w + "_Board"; break;
      case 2: n.system = w + "_Point"; break;
      case 3: n.system = w + "_Online"; break;
      case 4: n.system = w + "'s_Place"; break;
      default: n.system = w; break;
    }
    n.location = cityname(zone_, net_);
    n.sysop = sysopname(index_);
    if (kind == Kind::internet) {
      n.phone = rng_.chance(600) ? "-Unpublished-" : ipphone(index_);
      n.baud = "300";
    } else {
      n.phone = dialphone(zone_, net_, index_);
      // Values listed twice are picked twice as often: 9600 and 33600 a third of the time each,
      // the others a sixth.
      static constexpr std::array<std::string_view, 6> bauds = {"9600", "9600", "33600", "33600", "14400", "2400"};
      n.baud = std::string(kind == Kind::isdn && rng_.chance(500) ? "300" : rng_.pick(bauds));
    }
    // Some sysops run nodes in more than one net, some share a phone.
    if (!recent_.empty()) {
      if (rng_.chance(30)) n.sysop = recent_[0].sysop;  // the entry before: same net
      if (rng_.chance(6)) n.sysop = recent_[rng_.below(static_cast<std::uint32_t>(recent_.size()))].sysop;
      // The chance is drawn first, so the draw is made whether or not the phone is published. The
      // phone taken over may itself be -Unpublished-.
      if (rng_.chance(4) && n.phone != "-Unpublished-")
        n.phone = recent_[rng_.below(static_cast<std::uint32_t>(recent_.size()))].phone;
    }
    n.flags = flags(kind, w);
    return n;
  }

  std::vector<std::string> flags(Kind kind, const std::string& systemword) {
    std::vector<std::string> normal;
    std::vector<std::string> user;
    // Compares whole strings, so IBN and IBN:24555 count as different flags and can both appear on
    // one node.
    auto add = [&normal](std::string flag) {
      for (const std::string& f : normal)
        if (f == flag) return;
      normal.push_back(std::move(flag));
    };
    std::string host = systemword;
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    host += rng_.chance(500) ? ".example.org" : ".example.net";

    const bool cm = rng_.chance(kind == Kind::internet ? 750 : 450);
    if (cm) add("CM");
    if (rng_.chance(150)) add("MO");
    if (!cm && rng_.chance(400)) add(tflag());
    if (rng_.chance(700)) add(std::string(rng_.pick(registry::filerequestflags)));

    if (kind == Kind::analog) {
      static constexpr std::array<std::string_view, 5> modems = {"V34,V42b", "V32b,V42b", "V34,V32b,V42b",
                                                                 "H16,V34,V42b", "V90C,V42b"};
      std::string_view chain = rng_.pick(modems);
      // Adds the flags of the chain one by one. Without a further comma, substr() takes the whole
      // rest and the chain becomes empty, which ends the loop.
      while (!chain.empty()) {
        const std::size_t comma = chain.find(',');
        add(std::string(chain.substr(0, comma)));
        chain = comma == std::string_view::npos ? std::string_view() : chain.substr(comma + 1);
      }
      if (!cm && rng_.chance(200)) add(rng_.chance(800) ? std::string(rng_.pick(registry::mailperiodflags)) : "#02#09");
    } else if (kind == Kind::isdn) {
      add("X75");
      if (rng_.chance(600)) add("V110L");
      if (rng_.chance(400)) add("V120H");
      if (rng_.chance(300)) add("V34");
    }
    if (kind == Kind::internet || rng_.chance(300)) internetflags(add, host);

    // Pad to the drawn count with further registered flags, now and then an
    // unknown one.
    const int wanted = rng_.between(5, 12);
    int userwanted = rng_.chance(250) ? rng_.between(1, 3) : 0;
    // Gives up the user flags when they and their U marker no longer fit: with 5 normal flags, 2
    // user flags and 6 wanted, 8 would be too many.
    if (normal.size() + static_cast<std::size_t>(userwanted) + (userwanted ? 1 : 0) > static_cast<std::size_t>(wanted))
      userwanted = 0;
    // A wanted count of 8 with 2 user flags leaves 5 normal ones beside the U. The check above
    // keeps the difference from going negative before the cast to an unsigned type.
    const std::size_t normalwanted = static_cast<std::size_t>(wanted - (userwanted ? userwanted + 1 : 0));
    // A try adds nothing when the flag is already there, so the number of tries is limited, and a
    // node may end up with fewer flags than wanted.
    for (int tries = 0; normal.size() < normalwanted && tries < 40; ++tries) {
      switch (rng_.below(8)) {
        case 0: add(std::string(rng_.pick(registry::operatingflags))); break;
        case 1: add(std::string(rng_.pick(registry::modemflags))); break;
        case 2: add(std::string(rng_.pick(registry::isdnflags))); break;
        case 3: add(std::string(rng_.pick(registry::emailflags))); break;
        case 4: add(std::string(rng_.pick(registry::otherflags))); break;
        case 5: {
          const std::string_view flag = rng_.pick(registry::internetotherflags);
          // These two need a value, so they are built with the host name; the others in the group
          // are added bare.
          add(flag == "INA" ? "INA:" + host : flag == "IEM" ? "IEM:sysop@" + host : std::string(flag));
          break;
        }
        // Covers both 6 and 7, so internet protocol flags come up twice as often as each other
        // group.
        default: add(std::string(rng_.pick(registry::internetprotocolflags))); break;
      }
    }
    // Replaces flags in place after the padding, so the count stays the same, and before the user
    // group is appended, so the U marker cannot be hit.
    for (std::string& flag : normal)
      if (rng_.chance(12)) flag = std::string(rng_.pick(registry::unknownflags));

    for (int i = 0; i < userwanted; ++i) {
      std::string flag(rng_.chance(980) ? rng_.pick(registry::userflags) : rng_.pick(registry::unknownflags));
      bool seen = false;
      for (const std::string& f : user) seen = seen || f == flag;
      // A repeated draw is dropped and not made up for, so there may be fewer user flags than
      // planned.
      if (!seen) user.push_back(std::move(flag));
    }
    if (!user.empty()) {
      if (rng_.chance(40)) {
        // The old form: every user flag with its own U.
        for (std::string& f : user) normal.push_back("U" + f);
      } else {
        normal.emplace_back("U");
        for (std::string& f : user) normal.push_back(std::move(f));
      }
    }
    return normal;
  }

  template <typename Add>
  void internetflags(Add& add, const std::string& host) {
    const bool ina = rng_.chance(650);
    if (ina) add("INA:" + host);
    if (rng_.chance(900)) {
      const std::uint32_t form = rng_.below(10);
      // 60 percent plain, 20 percent with another port; in the rest the host name goes into IBN
      // itself unless an INA flag already gives it.
      add(form < 6 ? std::string("IBN") : form < 8 ? "IBN:24555" : ina ? "IBN:24554" : "IBN:" + host);
    }
    if (rng_.chance(350)) add(rng_.chance(700) ? "ITN" : "ITN:60177");
    if (rng_.chance(150)) add(ina ? "IFC" : "IFC:" + host);
    if (rng_.chance(40)) add("IVM");
    if (rng_.chance(80)) add("IEM:sysop@" + host);
    if (rng_.chance(50)) add("INO4");
    if (rng_.chance(80)) add("PING");
  }

  std::string tflag() {
    // A to X, or a to x, for the hours 0 to 23: hour 20 gives U or u. The two letters are added in
    // separate statements, which fixes the order of their draws.
    auto letter = [this] {
      const int hour = rng_.between(0, 23);
      return static_cast<char>(rng_.chance(500) ? 'A' + hour : 'a' + hour);
    };
    std::string t = "T";
    t += letter();
    t += letter();
    return t;
  }

  // All entries pass through here, while comment lines go straight to the writer and so are not
  // counted. The newest listing goes to the front, where basenode() expects the entry before; 64
  // are kept.
  void emit(const Node& n) {
    out_.line(render(n));
    ++index_;
    recent_.push_front(Listing{n.sysop, n.phone});
    if (recent_.size() > 64) recent_.pop_back();
  }

  std::uint64_t seed_;
  Random rng_;
  long target_;
  long week_;
  NodelistWriter& out_;
  // Entries written so far, which is also the index of the entry being built.
  std::uint64_t index_ = 0;
  int zone_ = 0;
  int net_ = 0;
  // Sysops and phones of the last entries, to be used again elsewhere.
  struct Listing {
    std::string sysop;
    std::string phone;
  };
  std::deque<Listing> recent_;
};

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: gen_nodelist [--seed S] [--date YYYY-MM-DD] [--weeks-before K] ENTRIES FILE\n"
               "  Writes a nodelist of ENTRIES entries (comment lines not counted) to FILE.\n"
               "  --date          issue date of the list (default 2026-12-18)\n"
               "  --weeks-before  the issue K weeks before --date: the same nodes, an older date\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  Date date;
  long weeksbefore = 0;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last without its value fails the tests below and ends in usage() through the
    // leading dash.
    const bool hasvalue = i + 1 < argc;
    if (arg == "--seed" && hasvalue) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--date" && hasvalue) {
      if (std::sscanf(argv[++i], "%d-%d-%d", &date.year, &date.month, &date.day) != 3 || date.month < 1 ||
          date.month > 12 || date.day < 1 || date.day > 31)
        usage();
    } else if (arg == "--weeks-before" && hasvalue) {
      weeksbefore = std::strtol(argv[++i], nullptr, 10);
    } else if (!arg.empty() && arg[0] == '-') {
      usage();
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) usage();
  const long entries = std::strtol(positional[0].c_str(), nullptr, 10);
  // run() relies on at least one entry.
  if (entries < 1) usage();

  const long issue = daysfromcivil(date) - 7 * weeksbefore;
  // Going through the day count also puts right a day its month does not have: 2026-02-31 becomes
  // March 3.
  const Date d = civilfromdays(issue);
  // Binary mode, because the writer adds CR LF itself and counts bytes for the CRC's offset; a
  // translated line end would upset both.
  std::FILE* file = std::fopen(positional[1].c_str(), "wb");
  if (file == nullptr) {
    std::perror(positional[1].c_str());
    return 1;
  }
  NodelistWriter out(file);
  char head[160];
  std::snprintf(head, sizeof head, ";A FidoNet Nodelist for %s, %s %d, %d -- Day number %03d", weekdayname(d),
                monthname(d.month), d.day, d.year, dayofyear(d));
  out.idline(head);
  out.line(";S");
  out.line(";S Benchmark nodelist, seed " + std::to_string(seed) + ", " + std::to_string(entries) + " entries.");
  out.line(";S All names, phones and addresses are made up.");

  // The week number only varies the short Hold/Down spells.
  Generator(seed, entries, issue / 7, out).run();
  const bool ok = out.finish();
  // fclose() stands first so that the file is closed even when finish() failed; an error on
  // closing counts as a failed write too.
  if (std::fclose(file) != 0 || !ok) {
    std::fprintf(stderr, "gen_nodelist: writing %s failed\n", positional[1].c_str());
    return 1;
  }
  return 0;
}
