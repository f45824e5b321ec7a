// NodelistEntry: the current nodelist line split in place into its fields
// and flags, with the position (zone, region, host, hub, net, node) that
// carries over from one entry to the next.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum Keyword : std::int32_t {
  keywordzone = 1,
  keywordregion = 2,
  keywordhost = 3,
  keywordhub = 4,
  keywordnode = 5,  // empty keyword field
  keywordhold = 6,
  keyworddown = 7,
  keywordpvt = 8,
  keywordpoint = 9,
};

// The position of one entry; the leading part of every binary record.
struct EntryPosition {
  std::int32_t level = 0;
  std::int32_t keyword = 0;
  std::int32_t zone = 0;
  std::int32_t region = 0;
  std::int32_t host = 0;
  std::int32_t hub = 0;
  std::int32_t net = 0;
  std::int32_t node = 0;
};

struct NodelistEntry {
  std::int64_t fileposition = 0;  // start of the line after the last checked entry
  // The edited line: field and flag texts, each ended by a NUL where its
  // separating comma stood. All views below point into it.
  std::string line;
  std::int32_t length = 0;
  std::int32_t number = 0;
  std::int32_t keyword = 0;
  std::int32_t level = 0;
  std::int32_t zone = 0;
  std::int32_t region = 0;
  std::int32_t host = 0;
  std::int32_t hub = 0;
  std::int32_t net = 0;
  std::int32_t node = 0;
  std::string tflag;  // three characters in the nodelist's case, or empty
  std::string_view keywordfield;
  std::string_view numberfield;
  std::string_view nodefield;
  std::string_view locationfield;
  std::string_view sysopfield;
  std::string_view phonefield;
  std::string_view baudfield;
  std::string hostsysop;
  std::vector<std::string_view> normalflags;
  std::int32_t normalflagcount = 0;
  std::vector<std::string_view> userflags;  // the first is the U marker
  std::int32_t userflagcount = 0;
  std::int32_t ucommainserted = 0;
  std::int32_t userflagsstripped = 0;
  std::int32_t connectanalog = 0;
  std::int32_t connectisdn = 0;
  std::int32_t connectinternet = 0;
  std::int32_t hasat = 0;
  std::int32_t hasnc = 0;
  std::vector<std::size_t> commas;  // the parser's scratch: comma positions of the line
  // One bit per flag (normal and user), by flagbit: a flag whose bit is
  // clear is not among the entry's flags, which the rules ask often.
  std::uint64_t flagbits = 0;
};

inline std::uint64_t flagbit(std::string_view flag) {
  const std::size_t first = flag.empty() ? 0 : static_cast<unsigned char>(flag.front());
  const std::size_t last = flag.empty() ? 0 : static_cast<unsigned char>(flag.back());
  return std::uint64_t{1} << ((flag.size() * 31 + first * 7 + last) & 63);
}

inline EntryPosition positionof(const NodelistEntry& e) {
  return EntryPosition{e.level, e.keyword, e.zone, e.region, e.host, e.hub, e.net, e.node};
}
