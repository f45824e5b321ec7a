#include "config/flagtable.h"

#include <algorithm>
#include <utility>

namespace {

FlagSlot& place(std::vector<FlagSlot>& slots, std::string_view text, const FlagSlot& slot) {
  const std::size_t mask = slots.size() - 1;
  std::size_t at = flaghash(slot.key, text.size()) & mask;
  while (slots[at].number != 0) at = (at + 1) & mask;
  return slots[at] = slot;
}

// At most half the slots taken, so that a miss ends after a probe or two.
void grow(FlagTable& table) {
  std::size_t size = 16;
  while (size < (table.texts.size() + 1) * 2) size *= 2;
  if (size <= table.slots.size()) return;
  std::vector<FlagSlot> slots(size);
  for (const FlagSlot& slot : table.slots) {
    if (slot.number != 0) place(slots, table.texts[slot.number - 1], slot);
  }
  table.slots = std::move(slots);
}

// A T flag: T and two characters, neither of them Y or Z.
bool istflag(std::string_view flag, bool casesensitive) {
  if (flag.size() != 3 || flag[0] != (casesensitive ? 'T' : 't')) return false;
  auto allowed = [](char c) { return c != 'Y' && c != 'y' && c != 'Z' && c != 'z'; };
  return allowed(flag[1]) && allowed(flag[2]);
}

}  // namespace

FlagSlot& addflagtext(FlagTable& table, std::string_view text) {
  if (const FlagSlot* known = findflagslot(table, text); known != nullptr)
    return table.slots[known - table.slots.data()];
  grow(table);
  table.texts.emplace_back(text);
  table.longest = std::max(table.longest, text.size());
  FlagSlot slot;
  slot.key = flagkey(text);
  slot.size = static_cast<std::uint32_t>(text.size());
  slot.number = static_cast<std::uint32_t>(table.texts.size());
  return place(table.slots, text, slot);
}

void addstarprefix(FlagTable& table, std::string_view prefix, std::uint8_t lists) {
  addflagtext(table, prefix).starlists |= lists;
  table.starlengths.push_back(prefix.size());
  if (prefix.empty()) return;
  const auto last = static_cast<unsigned char>(prefix.back());
  table.starends[last / 64] |= std::uint64_t{1} << (last % 64);
}

std::uint8_t patternlists(const FlagTable& table, std::string_view flag) {
  std::uint8_t lists = 0;
  if (table.tflaglists != 0 && istflag(flag, table.casesensitive)) lists |= table.tflaglists;
  for (const std::size_t length : table.starlengths) {
    if (length > flag.size()) break;
    // Most lengths end at a byte no such text ends with ("ibn:" at 3 of
    // "ibn:24555"): no lookup then.
    if (length > 0) {
      const auto end = static_cast<unsigned char>(flag[length - 1]);
      if (((table.starends[end / 64] >> (end % 64)) & 1) == 0) continue;
    }
    if (const FlagSlot* prefix = findflagslot(table, flag.substr(0, length)); prefix != nullptr)
      lists |= prefix->starlists;
  }
  for (const SizedFlagItem& item : table.sized) {
    if (flag.size() == item.length && flag.starts_with(item.prefix)) lists |= item.lists;
  }
  return lists;
}

void addpatternlists(FlagTable& table) {
  for (FlagSlot& slot : table.slots) {
    if (slot.number != 0) slot.lists |= patternlists(table, table.texts[slot.number - 1]);
  }
}
