// FlagTable: every flag text the configuration names (the flag lists'
// exact items and the texts before a "*", the flag values of the rules), in
// one open-addressed table built once the settings are read, each with its
// number and the flag lists that know it. A flag of an entry is looked up
// once: a text of the table answers at once, any other is tried against
// the lists' "*", "?" and "tflag" items.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "common/texthash.h"

// One slot of the table: the text's key (the whole text up to 16 bytes,
// so that a lookup of a short flag reads nothing else) and what is known of it.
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
  std::vector<SizedFlagItem> sized;      // in list order
  std::size_t longest = 0;               // of the texts
  std::uint8_t tflaglists = 0;           // the lists with the "tflag" item
  bool casesensitive = false;            // a T flag begins with "T", else with "t"
};

// The slot of text, or null.
inline const FlagSlot* findflagslot(const FlagTable& table, std::string_view text) {
  // A flag longer than every text (an INA with its host) is hashed for nothing.
  if (text.size() > table.longest || table.slots.empty()) return nullptr;
  const ShortKey key = shortkey(text);
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t at = texthash(text, key) & mask;; at = (at + 1) & mask) {
    const FlagSlot& slot = table.slots[at];
    if (slot.number == 0) return nullptr;
    if (slot.size == text.size() && slot.key.first == key.first && slot.key.last == key.last &&
        (text.size() <= shortkeymax || sametext(table.texts[slot.number - 1], text)))
      return &slot;
  }
}

// The slot of text, added (knowing no list) when it is new; valid until
// the next text is added.
FlagSlot& addflagtext(FlagTable& table, std::string_view text);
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
