// NodelistEntry: the current nodelist line split in place into its fields
// and flags, with the position (zone, region, host, hub, net, node) that
// carries over from one entry to the next.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/flagtable.h"
#include "output/position.h"

struct NodelistEntry {
  // The edited line: field and flag texts, each ended by a NUL where its
  // separating comma stood. All views below point into it.
  std::string line;
  std::size_t length = 0;       // of the edited line
  std::int64_t linenumber = 0;  // in the nodelist, set by the nodelist loop; 0: none
  std::int32_t number = 0;
  EntryPosition position;
  std::string tflag;  // three characters in the nodelist's case, or empty
  std::string_view keywordfield;
  std::string_view numberfield;
  std::string_view nodefield;
  std::string_view locationfield;
  std::string_view sysopfield;
  std::string_view phonefield;
  std::string_view baudfield;
  // The line itself had the seven commas of its fields: the parser did not
  // have to complete it.
  bool hasallfields = false;
  std::string hostsysop;
  std::vector<std::string_view> normalflags;
  std::vector<std::string_view> userflags;  // the first is the U marker
  bool ucommainserted = false;
  bool userflagsstripped = false;
  bool connectanalog = false;
  bool connectisdn = false;
  bool connectinternet = false;
  bool hasat = false;
  bool hasnc = false;
  std::vector<std::size_t> commas;  // the parser's scratch: comma positions of the line
  // One bit per flag (normal and user), by flagbit: a flag whose bit is
  // clear is not among the entry's flags, which the rules ask often.
  std::uint64_t flagbits = 0;
  // With the settings' flag table (flagtable; null: none was built): per
  // flag, normal ones first, the lists that know it (FlagText::lists), and
  // the numbers of the table's texts among the flags as bits, those below
  // numberedflags.
  const FlagTable* flagtable = nullptr;
  std::vector<std::uint8_t> flaglists;
  static constexpr std::uint32_t numberedflags = 256;
  std::array<std::uint64_t, numberedflags / 64> flagnumbers{};
};

inline bool hasflagnumber(const NodelistEntry& entry, std::uint32_t number) {
  return number < NodelistEntry::numberedflags && ((entry.flagnumbers[number / 64] >> (number % 64)) & 1) != 0;
}

inline std::uint64_t flagbit(std::string_view flag) {
  const std::size_t first = flag.empty() ? 0 : static_cast<unsigned char>(flag.front());
  const std::size_t last = flag.empty() ? 0 : static_cast<unsigned char>(flag.back());
  return std::uint64_t{1} << ((flag.size() * 31 + first * 7 + last) & 63);
}
