// FlagTable: every flag text the configuration names (the flag lists'
// exact items and the texts before a "*", the flag values of the rules), in
// one open-addressed table built once the settings are read, each with its
// number and the flag lists that know it. A flag of an entry is looked up
// once: a text of the table answers at once, any other is tried against
// the lists' "*", "?" and "tflag" items.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "common/texthash.h"

// One slot of the table: the text's key (flagkey: the whole text up to 16
// bytes, so that a lookup of a short flag reads nothing else) and what is
// known of it.
struct FlagSlot {
  ShortKey key;
  std::uint32_t size = 0;
  std::uint32_t number = 0;    // the text's number + 1; 0: an empty slot
  std::uint8_t lists = 0;      // one bit per flag list (flaglistbit) that knows the text
  std::uint8_t starlists = 0;  // the lists with a "*" item whose text before the "*" is this
};

// A "?" item: the text before the first "?" begins the flag, the lengths
// are equal.
struct SizedFlagItem {
  std::string prefix;
  std::size_t length = 0;
  std::uint8_t lists = 0;
};

struct FlagTable {
  std::vector<std::string> texts;        // by number
  std::vector<FlagSlot> slots;           // a power of two of them, at most half taken
  std::vector<std::size_t> starlengths;  // the lengths of the texts before a "*", rising
  // The last bytes of those texts, one bit each: a flag whose byte at a
  // length's end is none of them has no such text of that length.
  std::array<std::uint64_t, 4> starends{};
  std::vector<SizedFlagItem> sized;  // in list order
  std::size_t longest = 0;           // of the texts
  std::uint8_t tflaglists = 0;       // the lists with the "tflag" item
  bool casesensitive = false;        // a T flag begins with "T", else with "t"
};

// A flag text's key: its first 16 bytes, zeros behind its end, so that
// a text of up to 16 bytes is told apart from every other by its key and
// size alone.
namespace flagkeydetail {
// 0xff sixteen times, then zeros: from 16 - n on, n bytes of 0xff.
inline constexpr unsigned char keymask[32] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                              0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
using texthashdetail::load32;
using texthashdetail::load64;
}  // namespace flagkeydetail

// The key of a text whose first 16 bytes may be read, whatever its size:
// without a branch on the size.
inline ShortKey flagkeyat(const char* text, std::size_t size) {
  using namespace flagkeydetail;
  const std::size_t n = size < 16 ? size : 16;
  return {load64(text) & load64(keymask + 16 - n), load64(text + 8) & load64(keymask + 24 - n)};
}

// The same from the text alone, reading nothing past its end: in words
// from the text itself, not copied into a buffer first (reading that back
// would wait for the bytes' stores).
inline ShortKey flagkey(std::string_view text) {
  using namespace flagkeydetail;
  const char* p = text.data();
  const std::size_t n = text.size();
  if (n >= 16) return {load64(p), load64(p + 8)};
  if (n > 8) return {load64(p), load64(p + n - 8) >> (8 * (16 - n))};
  if (n >= 4) return {load32(p) | ((load32(p + n - 4) >> (8 * (8 - n))) << 32), 0};
  std::uint64_t first = 0;
  for (std::size_t i = 0; i < n; ++i) first |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return {first, 0};
}

// Where a text's search starts: its key and size mixed by one wide
// multiplication.
inline std::uint64_t flaghash(const ShortKey& key, std::size_t size) {
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(key.first ^ size ^ 0x9e3779b97f4a7c15u) * (key.last ^ 0xd6e8feb86659fd93u);
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// The slot of text with its key (flagkey), or null.
inline const FlagSlot* findflagslot(const FlagTable& table, std::string_view text, const ShortKey& key) {
  // A flag longer than every text (an INA with its host) is looked up for nothing.
  if (text.size() > table.longest || table.slots.empty()) return nullptr;
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t at = flaghash(key, text.size()) & mask;; at = (at + 1) & mask) {
    const FlagSlot& slot = table.slots[at];
    if (slot.number == 0) return nullptr;
    if (slot.size == text.size() && slot.key.first == key.first && slot.key.last == key.last &&
        (text.size() <= 16 || sametext(table.texts[slot.number - 1], text)))
      return &slot;
  }
}

// The slot of text, or null.
inline const FlagSlot* findflagslot(const FlagTable& table, std::string_view text) {
  return findflagslot(table, text, flagkey(text));
}

// The slot of text, added (knowing no list) when it is new; valid until
// the next text is added.
FlagSlot& addflagtext(FlagTable& table, std::string_view text);
// A "*" item of the lists: prefix, the text before its "*".
void addstarprefix(FlagTable& table, std::string_view prefix, std::uint8_t lists);
// The lists whose "*", "?" or "tflag" items know flag.
std::uint8_t patternlists(const FlagTable& table, std::string_view flag);
// The lists that know flag: those of its text in the table, else those of
// the patterns.
inline std::uint8_t flaglistsof(const FlagTable& table, std::string_view flag) {
  const FlagSlot* slot = findflagslot(table, flag);
  return slot != nullptr ? slot->lists : patternlists(table, flag);
}
// The lists of every text of the table completed with those of the patterns
// that know it, once every list is in.
void addpatternlists(FlagTable& table);
