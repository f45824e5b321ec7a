// A quick hash of a short text (a flag, a list item, a phone), for the
// tables looked up for every entry. A text of up to 16 bytes is read in at
// most two overlapping words (`ShortKey`), which with its size tell it
// from every other text, mixed with one wide multiplication; a longer one
// is hashed with XXH3. Only for tables in memory: it is no part of any
// file format.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/xxh3.h"

constexpr std::size_t shortkeymax = 16;

// The first and the last eight bytes (four, or three single bytes, for a
// shorter text): the whole text when it has at most 16 bytes.
struct ShortKey {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
};

namespace texthashdetail {

__extension__ using Wide = unsigned __int128;

inline std::uint64_t load32(const void* p) {
  std::uint32_t x;
  std::memcpy(&x, p, 4);
  return x;
}

inline std::uint64_t load64(const void* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

}  // namespace texthashdetail

inline ShortKey shortkey(std::string_view text) {
  using namespace texthashdetail;
  const char* p = text.data();
  const std::size_t n = text.size();
  if (n >= 8) return {load64(p), load64(p + n - 8)};
  if (n >= 4) return {load32(p) | (load32(p + n - 4) << 32), 0};
  if (n == 0) return {};
  const auto byte = [p](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])); };
  return {(byte(0) << 16) | (byte(n / 2) << 8) | byte(n - 1), 0};
}

inline std::uint64_t texthash(std::string_view text, const ShortKey& key) {
  if (text.size() > shortkeymax) return xxh3(text);
  const texthashdetail::Wide product =
      static_cast<texthashdetail::Wide>(key.first ^ text.size() ^ 0x9e3779b97f4a7c15u) *
      (key.last ^ 0xd6e8feb86659fd93u);
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

inline std::uint64_t texthash(std::string_view text) { return texthash(text, shortkey(text)); }
