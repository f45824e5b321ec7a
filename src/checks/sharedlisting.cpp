#include "checks/sharedlisting.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ListingRecord: text (64 characters and a zero) at 0, unused 65..67,
// the position at 68.
constexpr std::size_t listingsize = 100;
constexpr std::size_t textmax = 64;
constexpr std::size_t positionat = 68;

// The phone and the sysop instance differ in their record file and in
// the message of their findings.
constexpr const char* phonemessage = "Phone also listed in net";
constexpr const char* sysopmessage = "Sysop also listed in net";

// The record holds a zero-ended text: it stops at a stray NUL and after
// 64 characters.
std::string_view recordedtext(std::string_view field) {
  field = field.substr(0, field.find('\0'));
  return field.substr(0, textmax);
}

void recordlisting(std::string_view field, const NodelistEntry& entry, RecordFile& records) {
  const std::string_view text = recordedtext(field);
  if (text.empty()) return;
  std::array<unsigned char, listingsize> record{};
  std::memcpy(record.data(), text.data(), text.size());
  putposition(record.data() + positionat, entry.position);
  appendrecord(records, record.data(), record.size());
}

std::string_view textof(const unsigned char* record) {
  const char* text = reinterpret_cast<const char*>(record);
  return std::string_view(text, static_cast<std::size_t>(std::find(text, text + textmax, '\0') - text));
}

// Hosts and hubs of one zone are nets of their own; region- and zone-level
// entries share their texts with the nets below them.
bool sharedacrossnets(const EntryPosition& a, const EntryPosition& b) {
  if (a.zone != b.zone) return true;
  const auto innet = [](const EntryPosition& p) { return p.level == Level::host || p.level == Level::hub; };
  return innet(a) && innet(b) && a.net != b.net;
}

std::string alsolisted(const char* message, const EntryPosition& other) {
  const char* format = "%s %i:%i (/%i)";
  const int length = std::snprintf(nullptr, 0, format, message, other.zone, other.net, other.node);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, message, other.zone, other.net, other.node);
  text.pop_back();
  return text;
}

void findshared(const char* message, RecordFile& records, Findings& findings) {
  const std::vector<unsigned char> raw = readallrecords(records, listingsize);
  const std::size_t count = raw.size() / listingsize;
  const auto record = [&](std::size_t i) { return raw.data() + i * listingsize; };

  // Sorting the record numbers keeps the 100-byte records where they are.
  // The first sixteen text bytes, as big-endian numbers, order the records
  // as the bytes do and decide most comparisons without memcmp; the record
  // number breaks ties, so equal texts stay in nodelist order.
  struct Key {
    std::uint64_t head;
    std::uint64_t next;
    std::uint32_t index;
  };
  const auto bigendian = [](const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
  };
  std::vector<Key> keys(count);
  for (std::size_t i = 0; i < count; ++i)
    keys[i] = Key{bigendian(record(i)), bigendian(record(i) + 8), static_cast<std::uint32_t>(i)};
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    const int rest = std::memcmp(record(a.index) + 16, record(b.index) + 16, textmax - 16);
    return rest != 0 ? rest < 0 : a.index < b.index;
  });
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = keys[i].index;
  keys = std::vector<Key>();

  std::size_t groupstart = 0;
  while (groupstart < count) {
    const std::string_view text = textof(record(order[groupstart]));
    std::size_t groupend = groupstart + 1;
    while (groupend < count && textof(record(order[groupend])) == text) ++groupend;

    for (std::size_t i = groupstart; i < groupend; ++i) {
      const EntryPosition current = getposition(record(order[i]) + positionat);
      const auto compare = [&](std::size_t j) {
        const EntryPosition other = getposition(record(order[j]) + positionat);
        if (sharedacrossnets(current, other)) writeerror(findings, current, alsolisted(message, other), "");
      };
      // The nearest records first, those before, then those after.
      for (std::size_t j = i; j-- > groupstart;) compare(j);
      for (std::size_t j = i + 1; j < groupend; ++j) compare(j);
    }
    groupstart = groupend;
  }
}

}  // namespace

void recordphone(const NodelistEntry& entry, const Settings& settings, RecordFile& phones) {
  // Without case sensitivity the parser has lower-cased the line already.
  const std::string_view unpublished = settings.checkcasesensitive ? "-Unpublished-" : "-unpublished-";
  if (entry.phonefield == unpublished) return;
  recordlisting(entry.phonefield, entry, phones);
}

void recordsysop(const NodelistEntry& entry, const Settings&, RecordFile& sysops) {
  recordlisting(entry.sysopfield, entry, sysops);
}

void findsharedsysops(RecordFile& sysops, Findings& findings) { findshared(sysopmessage, sysops, findings); }

void findsharedphones(RecordFile& phones, Findings& findings) { findshared(phonemessage, phones, findings); }
