// Eight bytes at a time: the per-entry scans (commas, bad characters) look
// at every byte of every line, so they test a 64-bit word at once.
#pragma once

#include <cstdint>
#include <cstring>

constexpr std::uint64_t byteones = 0x0101010101010101u;
constexpr std::uint64_t bytehighs = 0x8080808080808080u;

inline std::uint64_t loadword(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

// The high bit of every byte of x that is zero, exactly.
inline std::uint64_t zerobytes(std::uint64_t x) { return ~(((x & ~bytehighs) + ~bytehighs) | x | ~bytehighs); }

// The high bit of every byte of x that equals c, exactly.
inline std::uint64_t equalbytes(std::uint64_t x, char c) {
  return zerobytes(x ^ (byteones * static_cast<unsigned char>(c)));
}

// Index of the byte whose high bit is the lowest set bit of mask.
inline unsigned firstbyte(std::uint64_t mask) { return static_cast<unsigned>(__builtin_ctzll(mask)) / 8; }
