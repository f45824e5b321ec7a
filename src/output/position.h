// The position of an entry in the nodelist: its coordinator level, its
// keyword and its zone, region, host, hub, net and node. Every finding and
// every record of the cross-entry checks carries one.
#pragma once

#include <cstdint>

// The coordinator level of the entry's part of the list.
enum class Level : std::int32_t { none = 0, zone = 1, region = 2, host = 3, hub = 4 };

// The codes are those of the records of the findings and of HoldDown.dat.
enum class Keyword : std::int32_t {
  none = 0,
  zone = 1,
  region = 2,
  host = 3,
  hub = 4,
  node = 5,  // empty keyword field
  hold = 6,
  down = 7,
  pvt = 8,
  point = 9,
};

struct EntryPosition {
  Level level = Level::none;
  Keyword keyword = Keyword::none;
  std::int32_t zone = 0;
  std::int32_t region = 0;
  std::int32_t host = 0;
  std::int32_t hub = 0;
  std::int32_t net = 0;
  std::int32_t node = 0;
};

inline std::int32_t codeof(Level level) { return static_cast<std::int32_t>(level); }
inline std::int32_t codeof(Keyword keyword) { return static_cast<std::int32_t>(keyword); }
